#pragma once

#include "widgets/thread/reply_floor.h"

#include <QString>
#include <QWidget>

#include <functional>

class AppContext;
class InlineStateRow;
class LazyCardColumn;
class PagedListBody;
class QScrollArea;
class ReplyChainLevel;
class SourceReplySection;

// One level of the reply chain sheet as one scrolling list, on the kit's paged list body over
// the level: the source section and a divider on top, then a state view (loading, failed with
// "重新加载", empty) filling the rest, or the sub-replies with the load-more row under them.
// Only the cards near the visible part exist. Scrolling to within 240 of the end, or a page
// that ends that close, asks for the next page; a failed one shows "继续加载失败" with a retry.
// The reader's scroll keys work; there is no pull to refresh. The cards' configurations come
// from the sheet.
// Keys: the list "list-" + source pid; the state views thread-reply-sheet-loading,
// thread-reply-sheet-error and thread-reply-sheet-empty; the divider thread-reply-sheet-divider;
// the replies thread-reply-sheet-replies; the load-more row reply-list-footer with its spinner
// reply-list-footer-spinner, its failure reply-list-footer-error and its retry button
// reply-list-footer-retry.
class ReplyChainLevelView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLoadMoreDistance = 240;

    struct Delegate {
        // The card of the source reply and of a sub-reply of this level.
        std::function<ReplyFloorConfig(const ReplyChainLevel& level)> sourceConfig;
        std::function<ReplyFloorConfig(const ReplyChainLevel& level, const SingleReplyFloor& reply)>
            replyConfig;
        // Every card made, the source card included, for its signals.
        std::function<void(ReplyFloor* card)> cardMade;
    };

    // The level outlives the view.
    ReplyChainLevelView(AppContext& context, ReplyChainLevel& level, Delegate delegate,
                        QWidget* parent = nullptr);
    ~ReplyChainLevelView() override;

    const QString& pid() const;
    PagedListBody* list() const { return m_list; }
    QScrollArea* scrollArea() const;
    SourceReplySection* sourceSection() const { return m_source; }
    LazyCardColumn* cardColumn() const;
    InlineStateRow* footer() const;

    // Hands every sub-reply card that exists a new configuration (updated in place).
    void refreshCards();
    // The same for the source card.
    void refreshSource();

private:
    QWidget* makeHeader();
    QWidget* makeCard(qsizetype index, QWidget* column);
    void updateCard(QWidget* card, qsizetype index);

    AppContext& m_context;
    ReplyChainLevel& m_level;
    Delegate m_delegate;
    SourceReplySection* m_source = nullptr;
    // The replies drawn, by position: they are only ever appended.
    QList<SingleReplyFloor> m_shownReplies;
    // Last: it draws the level as it is made.
    PagedListBody* m_list;
};
