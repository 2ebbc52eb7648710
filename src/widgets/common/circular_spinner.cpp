/*
 * Turns a looping phase from 0 to 1 into an arc that grows, shrinks and turns. The animation holds
 * the motion state: each step asks for a repaint, and paintEvent() hands the current value to
 * paintArc(), which works out the angles from the phase alone. Showing the widget starts the
 * animation and hiding it stops it.
 */
#include "widgets/common/circular_spinner.h"

#include "theme/pelorand_theme_context.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCycles = 4;
constexpr double kMaxSweep = 270;
constexpr double kMinSweep = 10;

// Material's standard curve: fast out, slow in.
double standardEase(double t)
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    // The clamp lets paintArc() pass values outside 0 to 1: the tail rests at 0 through the first
    // half of a cycle, the head at 1 through the second.
    return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

} // namespace

CircularSpinner::CircularSpinner(int diameter, QWidget* parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
    , m_strokeWidth(diameter >= 32 ? 4.0 : 3.0)
{
    setObjectName(QStringLiteral("circular-spinner"));
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kPeriodMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

bool CircularSpinner::isSpinning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void CircularSpinner::setStrokeWidth(double width)
{
    m_strokeWidth = width;
    update();
}

void CircularSpinner::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void CircularSpinner::paintArc(QPainter& painter, const QRectF& box, double phase,
                               const QColor& color, double strokeWidth)
{
    // In each cycle the head runs ahead in the first half and the tail catches up in the
    // second; the start carries on from cycle to cycle, so the arc never jumps.
    const double cycles = std::clamp(phase, 0.0, 1.0) * kCycles;
    const double cycle = std::floor(cycles);
    const double t = cycles - cycle;
    const double head = standardEase(t * 2);
    const double tail = standardEase(t * 2 - 1);
    // At phase 1 this is 4 x 270 + 360 = 1440 degrees, whole turns, so the loop back to phase 0
    // does not show. Changing the cycles or the sweep must keep that sum a multiple of 360.
    const double start = (cycle + tail) * kMaxSweep + phase * 360.0;
    // At t = 0.5 the head is at 1 and the tail at 0, which gives the full 270; at t = 0 both are
    // at 0 and the minimum keeps a short arc visible.
    const double sweep = std::max((head - tail) * kMaxSweep, kMinSweep);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap));
    // Clockwise from twelve o'clock; Qt counts counter-clockwise from three.
    painter.drawArc(box, int(std::lround((90.0 - start) * 16)), int(std::lround(-sweep * 16)));
    painter.restore();
}

void CircularSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The pen straddles the box's edge, so half its width is kept free, plus a pixel: 3 for a
    // stroke of 4.
    const double inset = m_strokeWidth / 2 + 1;
    paintArc(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset),
             m_animation->currentValue().toDouble(),
             m_color.isValid() ? m_color : PelorandThemeContext::colorScheme(this).primary,
             m_strokeWidth);
}

void CircularSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!isSpinning()) {
        m_animation->start();
    }
}

void CircularSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}
