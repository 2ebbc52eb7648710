/*
 * Turns wheel travel at the top of a scroll area, or F5, into a refresh task and shows its state
 * in a small round chip. The event filter adds up upward wheel steps in m_pull and calls start()
 * once they reach the threshold. start() sets the busy flag, runs the callback and has the flag
 * cleared when the task ends. The flag changes only in setRefreshing(), which also switches the
 * chip; while it is set, wheel steps are not counted and another start() returns at once.
 */
#include "widgets/common/pull_to_refresh.h"

#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "widgets/common/circular_spinner.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Wheel travel past the top that starts a refresh: three notches of a mouse wheel.
constexpr double kPullDistance = 360;
// A pull that pauses this long starts again from nothing.
constexpr qint64 kPullResetMs = 600;
constexpr int kIndicatorSize = 36;
constexpr int kIndicatorTop = 8;

// A round chip with an arc: the pulled share while pulling, a turning arc while refreshing.
class RefreshIndicator final : public QWidget {
public:
    explicit RefreshIndicator(QWidget* parent)
        : QWidget(parent)
        , m_turn(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("pull-to-refresh-indicator"));
        // The chip lies over the viewport; letting mouse and wheel events through keeps a pull
        // working while the pointer is on it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(kIndicatorSize, kIndicatorSize);
        m_turn->setStartValue(0.0);
        m_turn->setEndValue(1.0);
        m_turn->setDuration(CircularSpinner::kPeriodMs);
        m_turn->setLoopCount(-1);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
        hide();
    }

    void setProgress(double progress)
    {
        m_progress = std::clamp(progress, 0.0, 1.0);
        update();
    }

    // The animation's state doubles as the drawing mode: paintEvent draws the turning arc while
    // m_turn runs and the pull arc otherwise.
    void setSpinning(bool spinning)
    {
        if (spinning) {
            m_turn->start();
        } else {
            m_turn->stop();
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(scheme.outlineVariant, 1));
        painter.setBrush(scheme.surfaceContainerHigh);
        // The inset of one pixel keeps the outline from being cut off at the widget's edge.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        const QRectF arc = QRectF(rect()).adjusted(10, 10, -10, -10);
        if (m_turn->state() == QAbstractAnimation::Running) {
            CircularSpinner::paintArc(painter, arc, m_turn->currentValue().toDouble(),
                                      scheme.primary, 3);
            return;
        }
        // While pulling, the arc grows clockwise from six o'clock with the pulled share.
        painter.setPen(QPen(scheme.primary, 3, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, and a negative span runs clockwise. Half a pull
        // spans 150 degrees, a full one 300, so the ring never closes.
        painter.drawArc(arc, -90 * 16, int(-300.0 * m_progress * 16));
    }

private:
    QVariantAnimation* m_turn;
    double m_progress = 0;
};

} // namespace

PullToRefresh::PullToRefresh(QAbstractScrollArea* area, Refresh refresh, Keys keys)
    : QObject(area)
    , m_area(area)
    , m_refresh(std::move(refresh))
    , m_indicator(new RefreshIndicator(area))
    , m_pullEnd(new QTimer(this))
{
    Q_ASSERT(m_refresh);
    // A pull that stops short fades away again.
    m_pullEnd->setSingleShot(true);
    m_pullEnd->setInterval(int(kPullResetMs));
    connect(m_pullEnd, &QTimer::timeout, this, [this] {
        m_pull = 0;
        // The pull that sets off a refresh has also started this timer, so it can fire while the
        // refresh runs; hiding the chip then would take the spinner away.
        if (!m_refreshing) {
            m_indicator->hide();
        }
    });
    // The wheel is followed on the viewport, while the chip is placed again when the area itself
    // is resized, so both are watched.
    area->viewport()->installEventFilter(this);
    area->installEventFilter(this);
    if (keys == Keys::f5) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F5), area);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &PullToRefresh::start);
    }
}

PullToRefresh::~PullToRefresh() = default;

QCoro::Task<> PullToRefresh::trigger()
{
    // If a refresh runs already, start() changes nothing and m_running still holds that refresh,
    // so the caller waits for it rather than for a new one.
    start();
    return m_running.get();
}

void PullToRefresh::start()
{
    if (m_refreshing) {
        return;
    }
    // The flag goes up before the callback is called, so a start() made from within the callback
    // returns at once instead of nesting.
    setRefreshing(true);
    m_running = SharedTask<void>(m_refresh());
    // This callback is what lowers the busy flag again; without it each later refresh would be
    // refused.
    detachFinally(m_running.get(), this, QStringLiteral("refresh"),
                  [this] { setRefreshing(false); });
}

void PullToRefresh::setRefreshing(bool refreshing)
{
    if (m_refreshing == refreshing) {
        return;
    }
    m_refreshing = refreshing;
    m_pull = 0;
    auto* indicator = static_cast<RefreshIndicator*>(m_indicator);
    indicator->setSpinning(refreshing);
    indicator->setVisible(refreshing);
    if (refreshing) {
        placeIndicator();
        indicator->raise();
    }
    // Emitted last, so that listeners find the flag, the pull and the chip already in the new
    // state.
    Q_EMIT refreshingChanged(refreshing);
}

void PullToRefresh::placeIndicator()
{
    // The viewport's geometry is in the area's coordinates, as is the chip's position, since the
    // area is the parent of both. A viewport 400 wide at the origin puts the chip at 182, 8.
    const QRect viewport = m_area->viewport()->geometry();
    m_indicator->move(viewport.x() + (viewport.width() - kIndicatorSize) / 2,
                      viewport.y() + kIndicatorTop);
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Resize && event->type() != QEvent::Wheel) {
        return QObject::eventFilter(watched, event);
    }
    if (watched == m_area && event->type() == QEvent::Resize) {
        placeIndicator();
    }
    if (watched != m_area->viewport() || event->type() != QEvent::Wheel || m_refreshing) {
        return QObject::eventFilter(watched, event);
    }
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const QScrollBar* bar = m_area->verticalScrollBar();
    // A mouse wheel reports 120 for a usual notch, so three notches make 360. Pixel deltas, where
    // given, count threefold: 120 pixels reach the same sum.
    const double delta =
        wheel->pixelDelta().isNull() ? wheel->angleDelta().y() : 3.0 * wheel->pixelDelta().y();
    // The clock is checked besides the timer, so a sum older than the pause is dropped even if the
    // timeout has not been delivered yet.
    const bool fresh = !m_lastPull.isValid() || m_lastPull.elapsed() > kPullResetMs;
    auto* indicator = static_cast<RefreshIndicator*>(m_indicator);
    // A step down or purely sideways, a held modifier or content that is not at its top ends the
    // pull and discards its sum.
    if (bar->value() > bar->minimum() || delta <= 0 || wheel->modifiers() != Qt::NoModifier) {
        m_pull = 0;
        indicator->hide();
        return QObject::eventFilter(watched, event);
    }
    m_pull = (fresh ? 0 : m_pull) + delta;
    m_lastPull.restart();
    m_pullEnd->start();
    // Three steps of 120 show a third, then two thirds, and the last one starts the refresh
    // instead of drawing a full arc.
    if (m_pull >= kPullDistance) {
        m_pull = 0;
        start();
    } else {
        placeIndicator();
        indicator->setProgress(m_pull / kPullDistance);
        indicator->show();
        indicator->raise();
    }
    // The wheel event is passed on even when it was counted, so the area still handles it.
    return QObject::eventFilter(watched, event);
}
