/*
 * Paints a thin horizontal track that is either filled up to a set value or crossed by two moving
 * bars, and keeps a looping animation for the second form. setValue and the show and hide events
 * all go through updateAnimation, which starts or stops the animation from the current value and
 * visibility. Each tick stores a phase from 0 to 1 in m_phase and asks for a repaint; paintEvent
 * turns that phase into bar positions.
 */
#include "widgets/common/linear_progress_indicator.h"

#include "theme/pelorand_theme_context.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHeight = 4;
constexpr int kCycleMs = 1800;

// The ends are fractions of the track width and may lie outside it: what sticks out is cut off,
// and a segment wholly outside shrinks to nothing and is skipped.
void drawSegment(QPainter& painter, const QRectF& track, double from, double to,
                 const QColor& color)
{
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, 0.0, 1.0);
    if (to <= from) {
        return;
    }
    const double radius = track.height() / 2;
    const QRectF segment(track.left() + from * track.width(), track.top(),
                         (to - from) * track.width(), track.height());
    painter.setBrush(color);
    painter.drawRoundedRect(segment, radius, radius);
}

} // namespace

LinearProgressIndicator::LinearProgressIndicator(QWidget* parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kCycleMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& phase) {
        m_phase = phase.toDouble();
        update();
    });
}

void LinearProgressIndicator::setValue(std::optional<double> value)
{
    if (value) {
        // NaN and both infinities become 0. A NaN kept here would never equal m_value, so the
        // check below could not stop repeated updates.
        value = std::isfinite(*value) ? std::clamp(*value, 0.0, 1.0) : 0.0;
    }
    if (value == m_value) {
        return;
    }
    m_value = value;
    updateAnimation();
    update();
}

void LinearProgressIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateAnimation();
}

void LinearProgressIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateAnimation();
}

void LinearProgressIndicator::updateAnimation()
{
    // A hidden widget stops its animation, so it causes no ticks until showEvent starts it again
    // from the first phase.
    const bool run = isIndeterminate() && isVisible();
    if (run && m_animation->state() != QAbstractAnimation::Running) {
        m_animation->start();
    } else if (!run && m_animation->state() != QAbstractAnimation::Stopped) {
        m_animation->stop();
    }
}

void LinearProgressIndicator::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(rect());
    drawSegment(painter, track, 0, 1, scheme.secondaryContainer);
    if (m_value) {
        drawSegment(painter, track, 0, *m_value, scheme.primary);
        return;
    }
    // Two bars chase each other across the track, the second shorter and later.
    const double head = m_phase * 1.6;
    // At phase 0.5 the head is 0.8: this bar covers 0.2 to 0.8, while the second, from -0.65 to
    // -0.4, is still off the track. At phase 0.9 the head is 1.44: this bar is cut to 0.84 to 1,
    // and the second covers 0 to 0.24.
    drawSegment(painter, track, head - 0.6, head, scheme.primary);
    drawSegment(painter, track, head - 1.45, head - 1.2, scheme.primary);
}
