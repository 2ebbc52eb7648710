#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPropertyAnimation;
class QScrollArea;
class QWidget;

// The scroll position of the page, in pixels of its content.
struct ThreadScrollPosition {
    double offset = 0;
    double minExtent = 0;
    double maxExtent = 0;
    double viewportHeight = 0;
};

struct QuickScrollFlags {
    bool top = false;
    bool repliesStart = false;
    bool bottom = false;

    bool operator==(const QuickScrollFlags&) const = default;
};

// The rules of the page's scrolling aids, without widgets.
namespace threadScrollAids {

inline constexpr double flagSlack = 6;
inline constexpr double edgeSlack = 0.5;
inline constexpr int maxLocateAttempts = 5;
// A locate attempt waits a frame after the last: the card column builds what a jump brought
// into view over a few turns.
inline constexpr int locateAttemptDelayMs = 16;
inline constexpr int maxEdgeSettleAttempts = 8;
// Where a target reply's top lands, as a share of the viewport height.
inline constexpr double targetAlignment = 0.04;
inline constexpr int scrollAnimationMs = 260;

// The three buttons: top past 6 from the top, replies more than 6 from the replies' start,
// bottom more than 6 before the end. Nothing without a position.
QuickScrollFlags quickScrollFlags(const std::optional<ThreadScrollPosition>& position,
                                  std::optional<double> repliesStartOffset);
// The offset that puts an item whose top is at itemTop at the alignment of the viewport.
double revealOffset(double itemTop, const ThreadScrollPosition& position,
                    double alignment = targetAlignment);
// A guess of where the reply at index of count is: its share of the maximum extent; none
// without replies or extent.
std::optional<double> nearOffset(int index, int count, const ThreadScrollPosition& position);

enum class LocateAction {
    // The page is not loaded yet: try again when the page changes, without counting.
    wait,
    // The reply cannot be shown: tell the reader and stop.
    tip,
    // Its card is there: bring it into view and stop.
    reveal,
    // Count an attempt, jump near the reply and try again.
    jumpNear,
    // Count an attempt and try again (no scroll position yet).
    retry,
};

struct LocateInput {
    bool pageLoaded = false;
    // The reply's index among the page's replies; none when it is not one of them.
    std::optional<int> replyIndex;
    bool hasPosition = false;
    bool cardFound = false;
    int attempts = 0;
};

LocateAction nextLocateAction(const LocateInput& input);

} // namespace threadScrollAids

// The thread page's quick-scroll buttons, edge jumps and target reply, on the page's scroll
// area. Every queued step runs after the current frame and only while this object lives. A
// target whose page is not loaded yet queues nothing: it waits for pageChanged().
class ThreadPageScrollAids final : public QObject {
    Q_OBJECT

public:
    static inline const QString tipText = QStringLiteral("未找到目标回复，已停留在当前页。");

    struct Hooks {
        // The view model is loaded and has a page.
        std::function<bool()> pageLoaded;
        // The pids of the page's replies, in order (lighted replies do not count).
        std::function<QStringList()> replyPids;
        // The built card of the reply, or none.
        std::function<QWidget*(const QString& pid)> findCard;
        // Where the reply at this index of the page's replies starts in the scroll content,
        // built or not (then where its card will stand), or none.
        std::function<std::optional<double>(int index)> replyTop;
        // The replies' start anchor when it is on the page.
        std::function<QWidget*()> repliesAnchor;
        std::function<void(const QString& message)> showMessage;
    };

    ThreadPageScrollAids(QScrollArea* area, Hooks hooks, QObject* parent = nullptr);
    ~ThreadPageScrollAids() override;

    std::optional<ThreadScrollPosition> position() const;
    std::optional<double> repliesStartOffset() const;
    QuickScrollFlags flags() const { return m_flags; }

    // At most one re-check of the buttons queued after the frame.
    void scheduleQuickActionSync();
    void syncQuickActionsVisibility();

    void scrollToTopIfNeeded();
    void scrollToBottomIfNeeded();
    void scrollToRepliesStartIfNeeded();
    // An animated scroll to the top (paging).
    void animateToTop();
    void stopAnimation();

    // Takes a target once: a non-empty pid becomes pending and an attempt is queued.
    void takeTarget(const std::optional<QString>& pid);
    // The page's data changed: a target that waits for its page gets an attempt queued.
    void pageChanged();
    const std::optional<QString>& pendingTarget() const { return m_pendingTarget; }
    int targetAttempts() const { return m_attempts; }
    void clearPendingTarget();

Q_SIGNALS:
    void flagsChanged(QuickScrollFlags flags);

private:
    void jumpToEdgeIfNeeded(bool toTop);
    void settleJumpToEdge(bool toTop, int attempt);
    bool awayFromEdge(bool toTop) const;
    void jumpTo(double offset);
    void animateTo(double offset);
    void scheduleTargetLocate();
    void tryLocateTargetReply();
    QWidget* content() const;

    QPointer<QScrollArea> m_area;
    Hooks m_hooks;
    QPropertyAnimation* m_animation;
    QuickScrollFlags m_flags;
    bool m_quickSyncScheduled = false;
    std::optional<QString> m_pendingTarget;
    bool m_locateScheduled = false;
    bool m_waitingForPage = false;
    int m_attempts = 0;
};
