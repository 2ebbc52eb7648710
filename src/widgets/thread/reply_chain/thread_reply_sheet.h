#pragma once

#include "models/author_identity.h"
#include "models/thread/single_reply_floor.h"
#include "viewModels/thread/thread_reply_chain_view_model.h"
#include "widgets/thread/reply_chain/reply_chain_sheet_drag.h"
#include "widgets/thread/reply_floor.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <optional>

class AppContext;
class ChangeNotifier;
class ClampedLabel;
class QLabel;
class QToolButton;
class QVariantAnimation;
class ReplyChainDragHandle;
class ReplyChainLevelView;
class SheetHost;

// What the thread page hands the reply chain sheet: the reply to start from and functions over
// the page's own state and handlers, so that an action in the sheet changes the page and its
// floors at the same time. Every function takes the reply it concerns; a missing function
// counts as "no" (false, none, no action).
struct ThreadReplySheetInputs {
    // An action of a card; empty for none.
    using Action = std::function<void()>;

    QString tid;
    SingleReplyFloor sourceReply;
    std::optional<int> sourceFloorNumber;
    // Sub-replies show no quote of their level's source reply.
    bool hideSourceQuote = false;
    // Raised by the page after every change of a light state and of a gift total; the sheet's
    // cards update whenever either changes.
    QPointer<ChangeNotifier> lightRevision;
    QPointer<ChangeNotifier> giftTotalRevision;

    // recorded: the pids of the level that the local record of lit replies holds.
    std::function<bool(const SingleReplyFloor& reply, const QSet<QString>& recorded)> isLightedFor;
    std::function<bool(const SingleReplyFloor& reply)> isLightPendingFor;
    std::function<int(const SingleReplyFloor& reply)> lightCountFor;
    std::function<QString(const SingleReplyFloor& reply)> giftTotalTextFor;
    std::function<bool(const SingleReplyFloor& reply)> isGiftTotalRefreshingFor;
    std::function<Action(const SingleReplyFloor& reply, const QSet<QString>& recorded)> lightTapFor;
    std::function<Action(const SingleReplyFloor& reply)> unlightTapFor;
    std::function<Action(const SingleReplyFloor& reply)> giftTotalRefreshTapFor;
    ThreadReplyChainViewModel::LoadLightedPids loadLightedPids;
    // Opens the reply composer for the reply; the sheet has closed by then.
    std::function<void(const SingleReplyFloor& reply)> onReply;
    std::function<void(const SingleReplyFloor& reply)> onReport;

    // What the cards' post bodies and author headers ask for; the page navigates.
    std::function<void(const QString& href)> onLinkTapped;
    std::function<void(const QStringList& imageUrls, int index, const QStringList& saveImageUrls,
                       const QVariantList& heroTags)>
        onOpenPhotoGallery;
    std::function<void(const AuthorIdentity& identity)> onUserHome;
};

// The content of the reply chain sheet: the drag handle that resizes the panel, the header with
// back and close, and the level shown, one list per level (see ReplyChainLevelView). The levels
// and their paging live in ThreadReplyChainViewModel; the cards are built from the inputs and
// update in place when the page announces a change of lights or gift totals, or when the
// signed-in user changes. A card's gift button opens the gift sheet over this one, whose
// sentences show over this sheet.
// Keys: back thread-reply-sheet-back, close thread-reply-sheet-close, title
// thread-reply-sheet-title, subtitle thread-reply-sheet-subtitle; the panel itself (the sheet
// host's card) thread-reply-sheet.
class ThreadReplySheet final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeightAnimationMs = 220;
    static constexpr int kCrossFadeMs = 180;

    // Takes the view model over.
    ThreadReplySheet(AppContext& context, ThreadReplySheetInputs inputs,
                     ThreadReplyChainViewModel* model, SheetHost* host, QWidget* parent = nullptr);
    ~ThreadReplySheet() override;

    ThreadReplyChainViewModel& model() const { return *m_model; }
    ReplyChainLevelView* levelView() const { return m_levelView; }
    double heightFraction() const { return m_drag.heightFraction(); }
    ReplyChainDragHandle* dragHandle() const { return m_handle; }

    // "返回上一层": the level below; false on the first level (nothing happens then).
    bool stepBack();
    // Closes the sheet.
    void closeSheet();
    // Dropped results: after the sheet has closed nothing is applied.
    void dispose();

    // The header's subtitle for a level: "#12 · name · 3 条回复".
    static QString headerSubtitle(const ReplyChainLevel& level);

    // The sheet's own animations (height, cross-fade, source card); tests switch them off.
    static void setAnimationsEnabled(bool enabled);

private:
    ReplyFloorConfig sourceConfig(const ReplyChainLevel& level) const;
    ReplyFloorConfig replyConfig(const ReplyChainLevel& level, const SingleReplyFloor& reply);
    std::optional<QString> currentPuid() const;
    void connectCard(ReplyFloor* card);
    void showCurrentLevel(bool crossFade);
    void updateHeader();
    void refreshCards();
    void handleReplyTap(const SingleReplyFloor& reply);
    void openGiftSheet(const SingleReplyFloor& reply);
    void setHeightFraction(double fraction, bool animate);
    void applyHeightFraction(double fraction);
    void applyStyle();

    AppContext& m_context;
    ThreadReplySheetInputs m_inputs;
    QPointer<SheetHost> m_host;
    ThreadReplyChainViewModel* m_model;
    ReplyChainSheetDrag m_drag;
    ReplyChainDragHandle* m_handle;
    QToolButton* m_back;
    QWidget* m_backSpace;
    QLabel* m_title;
    ClampedLabel* m_subtitle;
    QToolButton* m_close;
    QWidget* m_body;
    ReplyChainLevelView* m_levelView = nullptr;
    QVariantAnimation* m_heightAnimation;
    bool m_closed = false;
};

namespace threadReplySheet {

// Opens the reply chain sheet over the context's window, its levels loaded by a
// ThreadReplyChainViewModel over the app context; without a reply service there nothing
// opens. Returns the opened sheet, which deletes itself once closed.
SheetHost* showThreadReplySheet(QWidget* context, AppContext& appContext,
                                ThreadReplySheetInputs inputs);

} // namespace threadReplySheet
