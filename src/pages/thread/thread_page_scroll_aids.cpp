/*
 * Turns the thread page's scroll bar state into button flags, edge jumps and the search for a
 * target reply. The free functions at the top decide on plain numbers, and the class feeds them
 * from the scroll area and the page's hooks, then acts on the scroll bar. Cards may be built only
 * as they come into view, so one jump is not enough: edge jumps and target searches repeat through
 * single-shot timers, under attempt limits, until the layout agrees. position() is the gate in
 * front of this, giving nothing while the area cannot be measured.
 */
#include "pages/thread/thread_page_scroll_aids.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace threadScrollAids {

// The comparisons are strict: with maxExtent 1000, offset 6 leaves top off and 7 turns it on,
// while 993 keeps bottom on and 994 turns it off.
QuickScrollFlags quickScrollFlags(const std::optional<ThreadScrollPosition>& position,
                                  std::optional<double> repliesStartOffset)
{
    if (!position) {
        return {};
    }
    QuickScrollFlags flags;
    flags.top = position->offset > flagSlack;
    flags.repliesStart =
        repliesStartOffset && std::abs(position->offset - *repliesStartOffset) > flagSlack;
    flags.bottom = position->offset < position->maxExtent - flagSlack;
    return flags;
}

// With itemTop 1000, a viewport of 800 and alignment 0.04 the result is 1000 - 32 = 968, so a
// small strip stays visible above the item. An item too near the end to get there yields maxExtent
// instead.
double revealOffset(double itemTop, const ThreadScrollPosition& position, double alignment)
{
    const double offset = itemTop - alignment * position.viewportHeight;
    // std::clamp is undefined when its lower bound exceeds the upper one, so the upper bound is
    // raised to at least minExtent.
    return std::clamp(offset, position.minExtent, std::max(position.minExtent, position.maxExtent));
}

// Index 3 of 10 with maxExtent 5000 gives a share of 3.2 / 10 = 0.32 and so offset 1600. Replies
// count as equally tall here, which makes the result only a starting point for the next attempt.
std::optional<double> nearOffset(int index, int count, const ThreadScrollPosition& position)
{
    if (count <= 0 || position.maxExtent <= 0) {
        return std::nullopt;
    }
    const double share = std::clamp((index + 0.2) / count, 0.0, 1.0);
    return std::clamp(position.maxExtent * share, position.minExtent, position.maxExtent);
}

// The order of the checks matters. A found card is tested before the attempt limit, so a card that
// appears after the fifth jump is still revealed. Attempts 0 to 4 may jump or retry; at 5 the
// search ends with the tip.
LocateAction nextLocateAction(const LocateInput& input)
{
    if (!input.pageLoaded) {
        return LocateAction::wait;
    }
    if (!input.replyIndex) {
        return LocateAction::tip;
    }
    if (input.hasPosition) {
        if (input.cardFound) {
            return LocateAction::reveal;
        }
        return input.attempts < maxLocateAttempts ? LocateAction::jumpNear : LocateAction::tip;
    }
    return input.attempts < maxLocateAttempts ? LocateAction::retry : LocateAction::tip;
}

} // namespace threadScrollAids

using namespace threadScrollAids;

// The area must not be null here, as its scroll bar is used at once; later calls go through the
// guarded pointer.
ThreadPageScrollAids::ThreadPageScrollAids(QScrollArea* area, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_area(area)
    , m_hooks(std::move(hooks))
    , m_animation(new QPropertyAnimation(area->verticalScrollBar(), "value", this))
{
    m_animation->setDuration(scrollAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    QScrollBar* bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this,
            &ThreadPageScrollAids::syncQuickActionsVisibility);
    // Content that grows or shrinks changes the distance to the end without moving the value, so
    // the range needs its own connection.
    connect(bar, &QScrollBar::rangeChanged, this,
            &ThreadPageScrollAids::syncQuickActionsVisibility);
    // Deferred so that the owner can connect to flagsChanged first; an area that is not visible
    // yet would give no position anyway.
    scheduleQuickActionSync();
}

ThreadPageScrollAids::~ThreadPageScrollAids()
{
    m_animation->stop();
}

QWidget* ThreadPageScrollAids::content() const
{
    return m_area ? m_area->widget() : nullptr;
}

// Nothing is returned until the area is visible, has content and has a viewport with height. A
// caller that gets a value may therefore use m_area and content() without its own check.
std::optional<ThreadScrollPosition> ThreadPageScrollAids::position() const
{
    if (!m_area || !content() || !m_area->isVisible() || m_area->viewport()->height() <= 0) {
        return std::nullopt;
    }
    const QScrollBar* bar = m_area->verticalScrollBar();
    return ThreadScrollPosition{double(bar->value()), double(bar->minimum()),
                                double(bar->maximum()), double(m_area->viewport()->height())};
}

std::optional<double> ThreadPageScrollAids::repliesStartOffset() const
{
    const auto now = position();
    QWidget* anchor = m_hooks.repliesAnchor ? m_hooks.repliesAnchor() : nullptr;
    // mapTo() needs a real ancestor, so an anchor outside the current content counts as missing.
    if (!now || !anchor || anchor->isHidden() || !content()->isAncestorOf(anchor)) {
        return std::nullopt;
    }
    const double top = anchor->mapTo(content(), QPoint(0, 0)).y();
    // The clamp keeps this offset reachable: an anchor at 900 with maxExtent 700 gives 700, so the
    // replies button goes off once the page is at its end.
    return revealOffset(top, *now, 0);
}

void ThreadPageScrollAids::scheduleQuickActionSync()
{
    if (m_quickSyncScheduled) {
        return;
    }
    m_quickSyncScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the sync, so that a request made by a flagsChanged listener queues a new
        // check instead of being dropped.
        m_quickSyncScheduled = false;
        syncQuickActionsVisibility();
    });
}

void ThreadPageScrollAids::syncQuickActionsVisibility()
{
    const QuickScrollFlags flags = quickScrollFlags(position(), repliesStartOffset());
    if (flags == m_flags) {
        return;
    }
    // Stored before the signal, so that listeners calling flags() read the new value.
    m_flags = flags;
    Q_EMIT flagsChanged(flags);
}

void ThreadPageScrollAids::scrollToTopIfNeeded()
{
    jumpToEdgeIfNeeded(true);
}

void ThreadPageScrollAids::scrollToBottomIfNeeded()
{
    jumpToEdgeIfNeeded(false);
}

// Without a position this answers false, which ends a running settle loop and lets callers
// dereference position() after a true result.
bool ThreadPageScrollAids::awayFromEdge(bool toTop) const
{
    const auto now = position();
    if (!now) {
        return false;
    }
    return toTop ? now->offset > now->minExtent + edgeSlack
                 : now->offset < now->maxExtent - edgeSlack;
}

void ThreadPageScrollAids::jumpToEdgeIfNeeded(bool toTop)
{
    if (!awayFromEdge(toTop)) {
        return;
    }
    const auto now = position();
    jumpTo(toTop ? now->minExtent : now->maxExtent);
    settleJumpToEdge(toTop, 0);
}

// The first call comes straight from jumpToEdgeIfNeeded(), later ones from a zero timer that gives
// the event loop a turn to lay out new cards. Attempts 0 to 7 may jump again; attempt 8 stops even
// if the edge still moves. Each ending refreshes the buttons.
void ThreadPageScrollAids::settleJumpToEdge(bool toTop, int attempt)
{
    // Cards built by the jump change the extent; follow the edge until it holds still.
    if (!awayFromEdge(toTop) || attempt >= maxEdgeSettleAttempts) {
        syncQuickActionsVisibility();
        return;
    }
    const auto now = position();
    jumpTo(toTop ? now->minExtent : now->maxExtent);
    QTimer::singleShot(0, this, [this, toTop, attempt] { settleJumpToEdge(toTop, attempt + 1); });
}

void ThreadPageScrollAids::scrollToRepliesStartIfNeeded()
{
    const auto now = position();
    const auto anchor = repliesStartOffset();
    if (!now || !anchor || std::abs(*anchor - now->offset) <= edgeSlack) {
        return;
    }
    animateTo(*anchor);
}

void ThreadPageScrollAids::animateToTop()
{
    // The position is used only as proof that the scroll area is there for animateTo().
    if (position()) {
        animateTo(0);
    }
}

void ThreadPageScrollAids::stopAnimation()
{
    m_animation->stop();
}

// A running animation is stopped first, because its next step would overwrite the value set here.
// The caller must have checked that the area exists.
void ThreadPageScrollAids::jumpTo(double offset)
{
    m_animation->stop();
    m_area->verticalScrollBar()->setValue(int(std::lround(offset)));
}

// Starts from the current value, so interrupting a scroll causes no leap. The end value is fixed
// at the start and does not follow later changes of the extent.
void ThreadPageScrollAids::animateTo(double offset)
{
    QScrollBar* bar = m_area->verticalScrollBar();
    m_animation->stop();
    m_animation->setStartValue(bar->value());
    m_animation->setEndValue(int(std::lround(offset)));
    m_animation->start();
}

// While one target is pending another pid is ignored; after it is revealed, given up or cleared, a
// new one can be taken.
void ThreadPageScrollAids::takeTarget(const std::optional<QString>& pid)
{
    if (m_pendingTarget || !pid || pid->isEmpty()) {
        return;
    }
    m_pendingTarget = pid;
    m_attempts = 0;
    scheduleTargetLocate();
}

void ThreadPageScrollAids::pageChanged()
{
    if (m_waitingForPage) {
        m_waitingForPage = false;
        scheduleTargetLocate();
    }
}

// An attempt already queued is not cancelled; it finds no pending target and returns.
void ThreadPageScrollAids::clearPendingTarget()
{
    m_pendingTarget.reset();
    m_waitingForPage = false;
    m_attempts = 0;
}

void ThreadPageScrollAids::scheduleTargetLocate()
{
    if (m_locateScheduled) {
        return;
    }
    m_locateScheduled = true;
    QTimer::singleShot(locateAttemptDelayMs, this, [this] {
        // Must be cleared before the attempt, since the attempt may schedule its successor, which
        // would otherwise be refused and end the search.
        m_locateScheduled = false;
        tryLocateTargetReply();
    });
}

void ThreadPageScrollAids::tryLocateTargetReply()
{
    if (!m_pendingTarget || !m_area) {
        return;
    }
    // A copy, as clearPendingTarget() resets the stored one.
    const QString pid = *m_pendingTarget;
    LocateInput input;
    input.pageLoaded = m_hooks.pageLoaded && m_hooks.pageLoaded();
    const QStringList pids = input.pageLoaded ? m_hooks.replyPids() : QStringList();
    if (const qsizetype index = pids.indexOf(pid); index >= 0) {
        input.replyIndex = int(index);
    }
    const auto now = position();
    input.hasPosition = now.has_value();
    // Looked up only with both an index and a position, so the reveal branch can rely on card and
    // now being set.
    QWidget* card = input.replyIndex && now ? m_hooks.findCard(pid) : nullptr;
    input.cardFound = card && content()->isAncestorOf(card);
    input.attempts = m_attempts;

    switch (nextLocateAction(input)) {
    case LocateAction::wait:
        // Polling would spin a core for as long as the page loads or shows its error.
        m_waitingForPage = true;
        return;
    case LocateAction::tip:
        m_hooks.showMessage(tipText);
        clearPendingTarget();
        return;
    case LocateAction::reveal:
        jumpTo(revealOffset(card->mapTo(content(), QPoint(0, 0)).y(), *now));
        clearPendingTarget();
        syncQuickActionsVisibility();
        return;
    case LocateAction::jumpNear:
        // Counted even when neither source below yields an offset, so the search still ends.
        ++m_attempts;
        // Where the reply's card stands when the page knows it; else a guess from the reply's
        // share of the page, which a tall main post puts far from the reply.
        if (const auto top =
                m_hooks.replyTop ? m_hooks.replyTop(*input.replyIndex) : std::optional<double>()) {
            jumpTo(revealOffset(*top, *now, targetAlignment));
        } else if (const auto near = nearOffset(*input.replyIndex, int(pids.size()), *now)) {
            jumpTo(*near);
        }
        scheduleTargetLocate();
        return;
    case LocateAction::retry:
        // Shares its counter with jumpNear: time spent without a position leaves fewer jumps for
        // later.
        ++m_attempts;
        scheduleTargetLocate();
        return;
    }
}
