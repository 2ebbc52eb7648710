/*
 * Plays a page change with still pictures: an animation moves the progress from 0 to 1, and each
 * step repaints the moving page at its new place and opacity. The overlay covers the stack but
 * lets the mouse through to the live pages. It ends in finish, when the animation is done or the
 * stack cuts it short.
 */
#include "router/page_transition_overlay.h"

#include "theme/pelorand_theme_context.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

PageTransitionOverlay::PageTransitionOverlay(QWidget* stack, const QPixmap& below,
                                             const QPixmap& moving, bool forward,
                                             const RoutePageOptions& options)
    : QWidget(stack)
    , m_below(below)
    , m_moving(moving)
    , m_forward(forward)
    , m_options(options)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(stack->rect());
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // Zero or less becomes 1 ms, as Qt refuses negative durations.
    m_animation->setDuration(std::max(1, forward ? options.forwardMs : options.reverseMs));
    m_animation->setEasingCurve(forward ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, &PageTransitionOverlay::finish);
}

void PageTransitionOverlay::start()
{
    show();
    raise();
    m_animation->start();
}

void PageTransitionOverlay::finish()
{
    // Stopping emits no finished signal, so this does not call itself; a second call does no harm.
    m_animation->stop();
    hide();
    // The stack paints its next transition into the same pictures.
    m_below = QPixmap();
    m_moving = QPixmap();
    deleteLater();
}

void PageTransitionOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // On the way in, the new page is already live underneath, and this picture hides it.
    if (m_forward && !m_below.isNull()) {
        painter.drawPixmap(0, 0, m_below);
    }
    // How far the moving page is in: 0 outside, 1 in place.
    const double in = m_forward ? m_progress : 1.0 - m_progress;
    QPointF offset;
    switch (m_options.transition) {
    case PageTransitionKind::slide:
        // At width 1000 the start is 96 pixels to the right, at width 500 it is 60.
        offset = QPointF((1.0 - in) * std::min(96.0, width() * 0.12), 0);
        break;
    case PageTransitionKind::sheet:
        offset = QPointF(0, (1.0 - in) * std::min(240.0, height() * 0.4));
        break;
    case PageTransitionKind::fade:
    case PageTransitionKind::none:
        break;
    }
    // A sheet is fully opaque at 0.7 of its way and half opaque at 0.35.
    const double opacity =
        m_options.transition == PageTransitionKind::sheet ? std::min(1.0, in / 0.7) : in;
    painter.setOpacity(opacity);
    // Pages without a background of their own still hide what lies below.
    const QSizeF size = QSizeF(m_moving.size()) / m_moving.devicePixelRatio();
    painter.fillRect(QRectF(offset, size), PelorandThemeContext::colorScheme(this).surface);
    painter.drawPixmap(offset, m_moving);
}
