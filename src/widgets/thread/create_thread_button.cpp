/*
 * Paints a round-cornered floating button and moves it in and out of view with two animations that
 * run side by side. The slide animation drives a fraction from 0 (resting) to 1 (below the
 * parent), which is turned into a position; the fade animation drives an opacity effect. Both
 * start from their present values, so a change of mind halfway turns the button round without a
 * jump.
 */
#include "widgets/thread/create_thread_button.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>

CreateThreadButton::CreateThreadButton(QWidget* parent)
    : HoverButton(parent)
    , m_slideAnimation(new QVariantAnimation(this))
    , m_fadeAnimation(new QVariantAnimation(this))
    , m_opacity(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("thread_list_create_thread_fab"));
    setToolTip(QStringLiteral("发表新主贴"));
    setAccessibleName(QStringLiteral("发表新主贴"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(size, size);
    m_opacity->setOpacity(1.0);
    // At full opacity the effect is switched off, so the button paints directly and not through an
    // offscreen picture; the fade switches it on below 1.0.
    m_opacity->setEnabled(false);
    setGraphicsEffect(m_opacity);
    m_slideAnimation->setDuration(180);
    m_slideAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slideAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) {
                m_slide = value.toDouble();
                place();
            });
    m_fadeAnimation->setDuration(130);
    connect(m_fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity->setOpacity(value.toDouble());
        m_opacity->setEnabled(value.toDouble() < 1.0);
    });
}

void CreateThreadButton::setRestingPosition(QPoint position)
{
    m_resting = position;
    place();
}

void CreateThreadButton::setPutAway(bool putAway)
{
    // Without this return, a repeated call would restart both animations.
    if (m_putAway == putAway) {
        return;
    }
    m_putAway = putAway;
    // Mouse input and focus change at once, not when the animation ends, so a button still sliding
    // away takes no clicks or Tab focus.
    setAttribute(Qt::WA_TransparentForMouseEvents, putAway);
    setFocusPolicy(putAway ? Qt::NoFocus : Qt::StrongFocus);
    // Each animation is paired with the value it drives at this moment, which becomes its start.
    for (auto [animation, from] :
         {std::pair{m_slideAnimation, m_slide}, std::pair{m_fadeAnimation, m_opacity->opacity()}}) {
        animation->stop();
        animation->setStartValue(from);
        animation->setEndValue(animation == m_slideAnimation ? (putAway ? 1.0 : 0.0)
                                                             : (putAway ? 0.0 : 1.0));
        animation->start();
    }
}

void CreateThreadButton::place()
{
    // Put away, the button sits below the bottom edge of its parent.
    const int distance = parentWidget() ? parentWidget()->height() - m_resting.y() : size;
    // With a parent 800 high and a resting y of 720 the distance is 80, so a slide of 0.5 gives y
    // 760 and a slide of 1 gives 800, just past the edge.
    move(m_resting.x(), m_resting.y() + int(m_slide * distance));
}

void CreateThreadButton::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The insets turn the 56 square into a 52 square and leave 3 below it, so the shadow, moved
    // down by 2, still ends inside the widget.
    const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -3);
    // A soft shadow under the button.
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(scheme.shadow, 0.18));
    painter.drawRoundedRect(box.translated(0, 2), 16, 16);
    QColor fill = scheme.primaryContainer;
    if (isDown()) {
        fill = blendOver(fill, scheme.onPrimaryContainer, stateLayer::pressOpacity);
    } else if (isHovered()) {
        fill = blendOver(fill, scheme.onPrimaryContainer, stateLayer::hoverOpacity);
    }
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 16, 16);
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, box, 16, scheme.primary);
    }
    appIcons::paint(painter, box, appIcons::pencil, scheme.onPrimaryContainer, 24);
}
