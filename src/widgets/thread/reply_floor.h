#pragma once

#include "models/author_identity.h"
#include "models/thread/single_reply_floor.h"
#include "utils/compact_count.h"

#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <limits>
#include <optional>

class AppContext;
class PelorandHtmlWidget;
class ReplyActionRow;
class ReplyHeaderActions;
class ReplyQuoteView;
class ThreadCardFrame;

// One key per reply for a column of reply cards: the pid, with "#2", "#3"... after a pid the
// forum has already listed, so a repeated reply still gets its own card.
QStringList replyCardKeys(const QList<SingleReplyFloor>& replies);

// Everything a reply card shows and does. Changing values (lit, in flight, counts, gift total)
// come in here; every effect goes out through a callback. A missing callback is empty.
struct ReplyFloorConfig {
    SingleReplyFloor reply;
    bool isLighted = false;
    bool isLightPending = false;
    // None: the reply's own server floor number.
    std::optional<int> floorNumber;
    // None: the reply's own light count.
    std::optional<int> lightCount;
    std::optional<QString> giftTotalText;
    bool isGiftTotalRefreshing = false;
    std::function<void()> onGiftTotalRefreshTap;
    // Infinite: no limit.
    double maxContentWidth = std::numeric_limits<double>::infinity();
    // None: "thread-reply:" and the pid.
    std::optional<QString> heroTagNamespace;
    QString cardKeyPrefix = QStringLiteral("reply-floor-card");
    std::function<void()> onLightTap;
    std::function<void()> onReplyTap;
    std::function<void()> onViewRepliesTap;
    std::function<void()> onGiftTap;
    std::function<void()> onOnlyThisAuthorTap;
    std::function<void()> onUnlightTap;
    std::function<void()> onReportTap;
    bool showActionRow = true;
    std::optional<QString> currentUserPuid;
    std::optional<QString> hiddenQuotePid;
};

// The card of one reply: author header with the header actions, quote, visibility banner,
// post body, inline video and action row. Its object name is the key prefix, "-" and the pid.
// It never navigates: taps in the post bodies and on the author leave as signals.
class ReplyFloor final : public QWidget {
    Q_OBJECT

public:
    // A floor takes a few milliseconds to make: a column of floors spends at most this long of
    // a turn of the event loop making them, and a screenful of heavy ones arrives over a few.
    static constexpr int kColumnTurnBudgetMs = 8;

    ReplyFloor(AppContext& context, ReplyFloorConfig config, QWidget* parent = nullptr);
    ~ReplyFloor() override;

    const ReplyFloorConfig& config() const { return m_config; }
    // Shows a new configuration. When the reply's content is unchanged the post body is kept
    // and only the changed parts (lit, counts, gift total, callbacks) update in place.
    void setConfig(ReplyFloorConfig config);

    // The values the card shows: the given floor number or the reply's own (0 for none), the
    // given light count or the reply's own, the image tag namespace.
    int shownFloorNumber() const;
    int shownLightCount() const;
    QString heroTagNamespace() const;
    // The signed-in user wrote this reply.
    bool isOwnReply() const;

    // The parts of the card; the quote and the action row may be absent.
    PelorandHtmlWidget* postBody() const { return m_postBody; }
    ReplyQuoteView* quoteView() const { return m_quote; }
    ReplyActionRow* actionRow() const { return m_actionRow; }

    // Opens the more-actions sheet, as the header's button does.
    void openOverflowActions();

Q_SIGNALS:
    // From the post bodies of the reply and of its quote.
    void linkTapped(const QString& href);
    void openPhotoGalleryRequested(const QStringList& imageUrls, int index,
                                   const QStringList& saveImageUrls, const QVariantList& heroTags);
    // The author's avatar or name was tapped (only for an author with an identity).
    void userHomeRequested(const AuthorIdentity& identity);

private:
    // Builds the card's content anew for the current configuration.
    void rebuild();
    // Brings the values that change without a rebuild to the views.
    void applyLiveState();
    void runCallback(std::function<void()> ReplyFloorConfig::*callback) const;

    AppContext& m_context;
    ReplyFloorConfig m_config;
    ThreadCardFrame* m_card;
    QWidget* m_content = nullptr;
    ReplyHeaderActions* m_headerActions = nullptr;
    ReplyQuoteView* m_quote = nullptr;
    PelorandHtmlWidget* m_postBody = nullptr;
    ReplyActionRow* m_actionRow = nullptr;
};
