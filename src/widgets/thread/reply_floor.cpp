/*
 * Shows one reply as a card: author header, optional quote, visibility banner, post body, optional
 * video and optional action row. A new configuration either refreshes the live values in place or,
 * when the displayed content differs, replaces the whole content widget. Both paths end in the
 * same live-state step, so a fresh card and an updated one show the same values. Taps on links,
 * images and authors leave as signals, while the action row and the overflow sheet use callbacks
 * held in the configuration. A helper at the end derives unique keys for a list of replies.
 */
#include "widgets/thread/reply_floor.h"

#include "utils/app_context.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/thread/author_info_widget.h"
#include "widgets/thread/reply_action_row.h"
#include "widgets/thread/reply_header_actions.h"
#include "widgets/thread/reply_overflow_sheet.h"
#include "widgets/thread/reply_quote_view.h"
#include "widgets/thread/reply_visibility_banner.h"
#include "widgets/thread/thread_card_frame.h"
#include "widgets/thread/thread_inline_video_widget.h"
#include "widgets/thread/thread_post_body.h"

#include <QHBoxLayout>
#include <QSet>
#include <QVBoxLayout>

namespace {

constexpr double kBorderOpacity = 0.35;
constexpr int kHeaderActionsGap = 8;
constexpr int kHeaderGap = 12;
constexpr int kQuoteGap = 12;
constexpr int kBannerGap = 8;
constexpr int kBodyGap = 4;
constexpr int kVideoGap = 12;
constexpr int kActionRowGap = 12;
constexpr double kBodyLineHeight = 1.5;

// Two absent quotes count as equal, while one absent and one present differ. Both are dereferenced
// only after that check.
bool sameQuote(const std::optional<ReplyQuote>& a, const std::optional<ReplyQuote>& b)
{
    if (!a || !b) {
        return !a && !b;
    }
    return a->pid == b->pid && a->content == b->content && a->visibility == b->visibility &&
           a->isStarter == b->isStarter && a->meta == b->meta;
}

QString resolvedNamespace(const ReplyFloorConfig& config)
{
    // With no namespace given, pid 42 yields "thread-reply:42". Comparing the resolved text means
    // that passing this same string explicitly does not force a rebuild.
    return config.heroTagNamespace.value_or(QStringLiteral("thread-reply:") + config.reply.pid);
}

// Whether the card built for one configuration shows the other's content as it is: everything
// but the live values (lit, counts, gift total, floor number, callbacks, width) is the same.
bool sameCardContent(const ReplyFloorConfig& a, const ReplyFloorConfig& b)
{
    const SingleReplyFloor& x = a.reply;
    const SingleReplyFloor& y = b.reply;
    return x.pid == y.pid && x.content == y.content && x.video == y.video &&
           x.videoCover == y.videoCover && x.isStarter == y.isStarter &&
           x.visibility == y.visibility && x.meta == y.meta && sameQuote(x.quote, y.quote) &&
           resolvedNamespace(a) == resolvedNamespace(b) && a.hiddenQuotePid == b.hiddenQuotePid &&
           a.showActionRow == b.showActionRow;
}

} // namespace

ReplyFloor::ReplyFloor(AppContext& context, ReplyFloorConfig config, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_config(std::move(config))
    , m_card(new ThreadCardFrame(&ColorScheme::surface, kBorderOpacity, this))
{
    m_card->centreIn(this, m_config.maxContentWidth);
    rebuild();
}

ReplyFloor::~ReplyFloor() = default;

int ReplyFloor::shownFloorNumber() const
{
    // The configured number wins, then the server's, then 0. With none configured and 12 from the
    // server, the card shows 12.
    return m_config.floorNumber.value_or(m_config.reply.serverFloorNumber.value_or(0));
}

int ReplyFloor::shownLightCount() const
{
    // A configured count of 0 still wins over the reply's own count, because only an absent value
    // falls back.
    return m_config.lightCount.value_or(m_config.reply.count);
}

QString ReplyFloor::heroTagNamespace() const
{
    return resolvedNamespace(m_config);
}

bool ReplyFloor::isOwnReply() const
{
    // Without a current user the optional is empty, so the reply counts as someone else's.
    return m_config.currentUserPuid && *m_config.currentUserPuid == m_config.reply.meta.author.puid;
}

void ReplyFloor::setConfig(ReplyFloorConfig config)
{
    // The comparison must come before the move, which overwrites the old configuration it needs.
    const bool keepContent = sameCardContent(m_config, config);
    m_config = std::move(config);
    // The frame outlives a rebuild, so the width is passed on in both cases and is left out of the
    // content comparison.
    m_card->setMaxContentWidth(m_config.maxContentWidth);
    if (keepContent) {
        applyLiveState();
    } else {
        rebuild();
    }
}

void ReplyFloor::rebuild()
{
    if (m_content) {
        // Later: a tap inside the old content may be what asked for the new one.
        m_content->hide();
        m_content->deleteLater();
    }
    // The old children go away with the old content. The quote and action row are created only
    // under conditions, so without this reset their pointers could keep naming widgets due for
    // deletion, and the live-state step would use a stale action row.
    m_headerActions = nullptr;
    m_quote = nullptr;
    m_postBody = nullptr;
    m_actionRow = nullptr;

    const SingleReplyFloor& reply = m_config.reply;
    const QString pid = reply.pid;
    const QString heroTags = heroTagNamespace();
    // Everything below is parented to this one widget, so the next rebuild can discard it all at
    // once.
    m_content = new QWidget(m_card);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    auto* author = new AuthorInfoWidget(m_context, reply.meta, reply.isStarter, false, m_content);
    connect(author, &AuthorInfoWidget::userHomeRequested, this, &ReplyFloor::userHomeRequested);
    header->addWidget(author, 1, Qt::AlignTop);
    // A card always offers the more-actions button, so the header actions always show.
    header->addSpacing(kHeaderActionsGap);
    m_headerActions =
        new ReplyHeaderActions(reply.meta.client, shownFloorNumber(), true, m_content);
    connect(m_headerActions, &ReplyHeaderActions::moreActionsRequested, this,
            &ReplyFloor::openOverflowActions);
    header->addWidget(m_headerActions, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addSpacing(kHeaderGap);

    // The quote is left out only when its pid equals the hidden one; with no hidden pid set, a
    // present quote is shown.
    if (reply.quote && (!m_config.hiddenQuotePid || *m_config.hiddenQuotePid != reply.quote->pid)) {
        m_quote = new ReplyQuoteView(m_context, *reply.quote, heroTags + QStringLiteral(":quote"),
                                     m_content);
        connect(m_quote, &ReplyQuoteView::linkTapped, this, &ReplyFloor::linkTapped);
        connect(m_quote, &ReplyQuoteView::openPhotoGalleryRequested, this,
                &ReplyFloor::openPhotoGalleryRequested);
        connect(m_quote, &ReplyQuoteView::userHomeRequested, this, &ReplyFloor::userHomeRequested);
        column->addWidget(m_quote);
        column->addSpacing(kQuoteGap);
    }

    if (const auto banner = ReplyVisibilityBanner::bannerText(reply.visibility, false)) {
        column->addWidget(new ReplyVisibilityBanner(*banner, m_content));
        column->addSpacing(kBannerGap);
    }

    m_postBody = createThreadPostBody(m_context, reply.content, TextRole::bodyMedium,
                                      kBodyLineHeight, heroTags, m_content);
    m_postBody->setObjectName(QStringLiteral("reply-content-") + pid);
    connect(m_postBody, &PelorandHtmlWidget::linkTapped, this, &ReplyFloor::linkTapped);
    connect(m_postBody, &PelorandHtmlWidget::openPhotoGalleryRequested, this,
            &ReplyFloor::openPhotoGalleryRequested);
    column->addWidget(m_postBody);
    column->addSpacing(kBodyGap);

    if (reply.hasInlineVideo()) {
        // This adds to the gap already placed after the body, so the video starts 4 + 12 = 16
        // pixels below it.
        column->addSpacing(kVideoGap);
        column->addWidget(new ThreadInlineVideoWidget(
            m_context, reply.resolvedReplyVideoUrl(), reply.resolvedReplyVideoCover(),
            QStringLiteral("reply-floor-video-section-") + pid,
            QStringLiteral("reply-floor-video-play-") + pid, m_content));
    }

    if (m_config.showActionRow) {
        column->addSpacing(kActionRowGap);
        m_actionRow = new ReplyActionRow(pid, m_content);
        // The handlers name a configuration field rather than capture its function. The callback
        // is looked up at tap time, so a live update that swaps callbacks needs no reconnecting.
        connect(m_actionRow, &ReplyActionRow::lightTapped, this,
                [this] { runCallback(&ReplyFloorConfig::onLightTap); });
        connect(m_actionRow, &ReplyActionRow::viewRepliesTapped, this,
                [this] { runCallback(&ReplyFloorConfig::onViewRepliesTap); });
        connect(m_actionRow, &ReplyActionRow::giftTapped, this,
                [this] { runCallback(&ReplyFloorConfig::onGiftTap); });
        connect(m_actionRow, &ReplyActionRow::giftRefreshTapped, this,
                [this] { runCallback(&ReplyFloorConfig::onGiftTotalRefreshTap); });
        connect(m_actionRow, &ReplyActionRow::replyTapped, this,
                [this] { runCallback(&ReplyFloorConfig::onReplyTap); });
        column->addWidget(m_actionRow);
    }

    m_card->column()->addWidget(m_content);
    // Must come last: it writes to the header actions and action row created above, and the action
    // row has received no state until now.
    applyLiveState();
}

void ReplyFloor::applyLiveState()
{
    setObjectName(m_config.cardKeyPrefix + QLatin1Char('-') + m_config.reply.pid);
    m_headerActions->setFloorNumber(shownFloorNumber());
    // The row is null when the configuration hides it; the floor number above still updates.
    if (m_actionRow) {
        ReplyActionRowState state;
        state.isLighted = m_config.isLighted;
        state.isLightPending = m_config.isLightPending;
        state.lightCount = shownLightCount();
        state.replyNum = m_config.reply.replyNum;
        state.showViewReplies = bool(m_config.onViewRepliesTap);
        // The pill appears for a known total or for a refresh callback alone, so a total not yet
        // loaded can still be requested.
        state.showGiftPill =
            m_config.giftTotalText.has_value() || bool(m_config.onGiftTotalRefreshTap);
        state.giftTotalText = m_config.giftTotalText;
        state.isGiftTotalRefreshing = m_config.isGiftTotalRefreshing;
        m_actionRow->setState(state);
    }
}

void ReplyFloor::runCallback(std::function<void()> ReplyFloorConfig::*callback) const
{
    // A copy: the callback may hand the card a new configuration.
    const std::function<void()> run = m_config.*callback;
    // Calling an empty std::function would throw, so a missing callback makes the tap do nothing.
    if (run) {
        run();
    }
}

void ReplyFloor::openOverflowActions()
{
    // Filled at the moment of opening with copies of the callbacks, so a later configuration
    // change does not alter what was handed over.
    ReplyOverflowActions actions;
    actions.isOwnReply = isOwnReply();
    actions.onOnlyThisAuthorTap = m_config.onOnlyThisAuthorTap;
    actions.onReportTap = m_config.onReportTap;
    actions.onUnlightTap = m_config.onUnlightTap;
    showReplyOverflowActionsSheet(this, std::move(actions));
}

// Gives one key per reply in the same order, keeping the first use of a pid unchanged and
// numbering repeats from 2.
QStringList replyCardKeys(const QList<SingleReplyFloor>& replies)
{
    QStringList keys;
    QSet<QString> used;
    for (const SingleReplyFloor& reply : replies) {
        QString key = reply.pid;
        // Each candidate is checked against the keys already given, not just the pids. For pids a,
        // a#2, a the third tries a, then a#2, and settles on a#3.
        for (int n = 2; used.contains(key); ++n) {
            key = reply.pid + QLatin1Char('#') + QString::number(n);
        }
        used.insert(key);
        keys.append(key);
    }
    return keys;
}
