/*
 * Lays out a top strip, an empty slot as high as the header, and a container with the lazily built
 * reply cards. The real header is no layout item: placeHeader() floats it over the slot, or
 * further down over the cards while the page scrolls. The stored configuration and the collapsed
 * flag are the shared state; setConfig() and toggleCollapsed() change one of them and then run
 * syncCards(), which brings header, cards and geometry in line. The column calls back into the
 * section to make or refresh a card, and signals of the cards are passed on to the section's own.
 */
#include "widgets/thread/thread_lighted_replies_section.h"

#include "widgets/common/lazy_card_column.h"
#include "widgets/thread/reply_floor.h"
#include "widgets/thread/thread_lighted_replies_header.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kTopStrip = 8;
constexpr int kCardsTop = 8;
constexpr int kCardGap = 10;
// A reply card of a few lines, the author header and the action row.
constexpr int kEstimatedLightedCardHeight = 220;
// Every card of a page's lighted replies (a handful) stays once made.
constexpr int kKeptLightedCards = 50;

std::function<void()> actionFor(const ThreadLightedRepliesConfig::ActionFor& function,
                                const SingleReplyFloor& reply)
{
    // Calling an empty std::function throws, so a missing function gives an empty callback
    // instead.
    return function ? function(reply) : std::function<void()>();
}

ReplyFloorConfig floorConfig(const ThreadLightedRepliesConfig& config,
                             const SingleReplyFloor& reply)
{
    // Built from scratch for new cards and for updates alike, so a field added here reaches both.
    ReplyFloorConfig floor;
    floor.reply = reply;
    floor.isLighted = config.lightedPids.contains(reply.pid);
    floor.isLightPending = config.pendingLightPids.contains(reply.pid);
    // Looked up with constFind so that an override of 0 still counts, while a reply without one
    // keeps the floor's default light count.
    if (const auto it = config.lightCountOverrides.constFind(reply.pid);
        it != config.lightCountOverrides.constEnd()) {
        floor.lightCount = it.value();
    }
    if (config.giftTotalTextFor) {
        floor.giftTotalText = config.giftTotalTextFor(reply);
    }
    floor.isGiftTotalRefreshing =
        config.isGiftTotalRefreshingFor && config.isGiftTotalRefreshingFor(reply);
    floor.onGiftTotalRefreshTap = actionFor(config.onGiftTotalRefreshTapFor, reply);
    floor.maxContentWidth = config.maxContentWidth;
    floor.currentUserPuid = config.currentUserPuid;
    // The pid keeps the namespace distinct from one reply's card to the next.
    floor.heroTagNamespace = QStringLiteral("thread-lighted-reply:") + reply.pid;
    floor.cardKeyPrefix = QStringLiteral("lighted-reply-floor-card");
    floor.showActionRow = true;
    floor.onLightTap = actionFor(config.onLightTapFor, reply);
    floor.onUnlightTap = actionFor(config.onUnlightTapFor, reply);
    floor.onReportTap = actionFor(config.onReportTapFor, reply);
    floor.onGiftTap = actionFor(config.onGiftTapFor, reply);
    floor.onReplyTap = actionFor(config.onReplyTapFor, reply);
    floor.onViewRepliesTap = actionFor(config.onViewRepliesTapFor, reply);
    floor.onOnlyThisAuthorTap = actionFor(config.onOnlyThisAuthorTapFor, reply);
    return floor;
}

} // namespace

// m_collapsed is initialised from m_config, not from the moved-from parameter, and relies on being
// declared after it. The column's callbacks capture the section and read m_config when they run,
// so they see later configurations too.
ThreadLightedRepliesSection::ThreadLightedRepliesSection(AppContext& context,
                                                         ThreadLightedRepliesConfig config,
                                                         QScrollArea* area, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_config(std::move(config))
    , m_collapsed(m_config.initiallyCollapsed)
    , m_layout(new QVBoxLayout(this))
    , m_headerSlot(new QWidget(this))
    , m_cards(new QWidget(this))
    , m_cardsLayout(new QVBoxLayout(m_cards))
    , m_column(new LazyCardColumn(
          area,
          {[this](qsizetype index, QWidget* column) { return makeCard(index, column); },
           [this](QWidget* card, qsizetype index) {
               // The cast holds because makeCard(), the column's other callback, creates nothing
               // but ReplyFloor cards. floorFor() relies on the same.
               static_cast<ReplyFloor*>(card)->setConfig(
                   floorConfig(m_config, m_config.replies.at(index)));
           }},
          m_cards))
    , m_header(new ThreadLightedRepliesHeader(this))
{
    setObjectName(QStringLiteral("thread-lighted-replies"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_layout->setContentsMargins(0, kTopStrip, 0, 0);
    m_layout->setSpacing(0);
    // The slot reserves the header's room in the layout, so the cards keep their place when the
    // header moves.
    m_headerSlot->setFixedHeight(ThreadLightedRepliesHeader::kHeight);
    // Layouts around the section ask its layout for a height at a width; this makes it answer
    // (its minimum height) even while no card has a height of its own at a width.
    QSizePolicy slotPolicy = m_headerSlot->sizePolicy();
    slotPolicy.setHeightForWidth(true);
    m_headerSlot->setSizePolicy(slotPolicy);
    m_layout->addWidget(m_headerSlot);
    m_layout->addWidget(m_cards);
    m_cardsLayout->setContentsMargins(0, kCardsTop, 0, 0);
    m_cardsLayout->setSpacing(0);
    m_cardsLayout->addWidget(m_column);
    m_cards->setObjectName(QStringLiteral("thread-lighted-replies-cards"));
    m_column->setObjectName(QStringLiteral("thread-lighted-replies-column"));
    m_column->setSpacing(kCardGap);
    m_column->setEstimatedHeight(kEstimatedLightedCardHeight);
    m_column->setKeptCards(kKeptLightedCards);
    m_column->setTurnBudget(ReplyFloor::kColumnTurnBudgetMs);
    connect(m_header, &ThreadLightedRepliesHeader::toggled, this,
            &ThreadLightedRepliesSection::toggleCollapsed);
    // Comes last: it fills the column, which by now has its spacing, height estimate and limits.
    syncCards();
}

ThreadLightedRepliesSection::~ThreadLightedRepliesSection() = default;

void ThreadLightedRepliesSection::setConfig(ThreadLightedRepliesConfig config)
{
    // The new replies must be stored before syncCards(), since the column's callbacks index into
    // m_config.replies.
    m_config = std::move(config);
    syncCards();
}

void ThreadLightedRepliesSection::toggleCollapsed()
{
    m_collapsed = !m_collapsed;
    syncCards();
}

ReplyFloor* ThreadLightedRepliesSection::floorFor(const QString& pid) const
{
    // Searches the built cards alone, so the result is null for an unknown pid and also for a
    // reply whose card has not been made yet.
    for (QWidget* card : m_column->cards()) {
        auto* floor = static_cast<ReplyFloor*>(card);
        if (floor->config().reply.pid == pid) {
            return floor;
        }
    }
    return nullptr;
}

ReplyFloor* ThreadLightedRepliesSection::makeCard(qsizetype index, QWidget* column)
{
    auto* floor =
        new ReplyFloor(m_context, floorConfig(m_config, m_config.replies.at(index)), column);
    connect(floor, &ReplyFloor::linkTapped, this, &ThreadLightedRepliesSection::linkTapped);
    connect(floor, &ReplyFloor::openPhotoGalleryRequested, this,
            &ThreadLightedRepliesSection::openPhotoGalleryRequested);
    connect(floor, &ReplyFloor::userHomeRequested, this,
            &ThreadLightedRepliesSection::userHomeRequested);
    return floor;
}

void ThreadLightedRepliesSection::syncCards()
{
    m_header->setValues(int(m_config.replies.size()), m_collapsed);
    m_header->setMaxContentWidth(m_config.maxContentWidth);
    m_cards->setVisible(!m_collapsed);
    // A card of a reply that stays is kept and brought up to date; the column makes the cards
    // while it shows, as they come near the visible part.
    m_column->setItems(replyCardKeys(m_config.replies));
    // Collapsing or a new list changes the wanted height, which the surrounding layout has to ask
    // for again.
    updateGeometry();
    placeHeader();
}

void ThreadLightedRepliesSection::setViewportTop(int top)
{
    if (m_viewportTop == top) {
        return;
    }
    // Stored while collapsed as well, so that expanding puts the header at the right place
    // straight away.
    m_viewportTop = top;
    placeHeader();
}

void ThreadLightedRepliesSection::placeHeader()
{
    const int natural = kTopStrip;
    int y = natural;
    if (!m_collapsed) {
        // The lower bound on last keeps the clamp's range valid: a section 60 high would give 60 -
        // 68 = -8, below natural. At a height of 700 last is 632, so a viewport top of 300 puts
        // the header at 300, one of 650 leaves it at 632 to scroll away with the section, and a
        // negative one gives 8.
        const int last = std::max(natural, height() - ThreadLightedRepliesHeader::kHeight);
        y = std::clamp(m_viewportTop, natural, last);
    }
    m_header->setGeometry(0, y, width(), ThreadLightedRepliesHeader::kHeight);
    // Header and cards overlap while it is pinned, so it has to be on top of its siblings.
    m_header->raise();
}

int ThreadLightedRepliesSection::heightForWidth(int width) const
{
    // A layout without height-for-width items answers -1 there.
    return m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width)
                                         : m_layout->totalSizeHint().height();
}

QSize ThreadLightedRepliesSection::sizeHint() const
{
    return m_layout->totalSizeHint();
}

bool ThreadLightedRepliesSection::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Layout passes do not move the header, and the section's height may have changed, so it is
    // placed again here as after a resize.
    if (event->type() == QEvent::LayoutRequest) {
        placeHeader();
    }
    return handled;
}

void ThreadLightedRepliesSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHeader();
}
