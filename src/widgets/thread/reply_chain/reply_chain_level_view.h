#pragma once

#include "widgets/thread/reply_floor.h"

#include <QString>
#include <QWidget>

#include <functional>

class AppContext;
class LazyCardColumn;
class QScrollArea;
class ReplyListFooter;
class SourceReplySection;
class StatePanel;
class ThreadReplyChainViewModel;
class WeakSectionDivider;
struct ReplyChainLevel;

// One level of the reply chain sheet as one scrolling list: the source section, a divider, and
// then a state view (loading, failed, empty) filling the rest or the sub-replies followed by
// the list footer. Only the cards near the visible part exist. Scrolling to within 240 of the
// end asks for the next page. It reads the level from the view model and builds the cards'
// configurations through the sheet.
// Keys: the list "list-" + source pid; the state views thread-reply-sheet-loading,
// thread-reply-sheet-error and thread-reply-sheet-empty; the divider thread-reply-sheet-divider.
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

    ReplyChainLevelView(AppContext& context, const ThreadReplyChainViewModel& model, QString pid,
                        Delegate delegate, QWidget* parent = nullptr);
    ~ReplyChainLevelView() override;

    const QString& pid() const { return m_pid; }
    QScrollArea* scrollArea() const { return m_scroll; }
    SourceReplySection* sourceSection() const { return m_source; }
    LazyCardColumn* cardColumn() const { return m_cards; }
    ReplyListFooter* footer() const { return m_footer; }

    // Shows the level's state as the view model has it now.
    void refresh();
    // Hands every sub-reply card that exists a new configuration (updated in place).
    void refreshCards();
    // The same for the source card.
    void refreshSource();
    void scrollToTop();

Q_SIGNALS:
    // The first page again, after a failure.
    void reloadRequested();
    // The next page: near the end of the list or from the footer's retry.
    void loadMoreRequested();

private:
    const ReplyChainLevel* level() const;
    QWidget* makeCard(qsizetype index, QWidget* column);
    void updateCard(QWidget* card, qsizetype index);
    void checkNearEnd();

    AppContext& m_context;
    const ThreadReplyChainViewModel& m_model;
    QString m_pid;
    Delegate m_delegate;
    QScrollArea* m_scroll;
    QWidget* m_content;
    SourceReplySection* m_source;
    WeakSectionDivider* m_divider;
    StatePanel* m_loading;
    StatePanel* m_error;
    StatePanel* m_empty;
    QWidget* m_list;
    LazyCardColumn* m_cards;
    ReplyListFooter* m_footer;
    qsizetype m_shownCount = -1;
};
