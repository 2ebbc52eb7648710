/*
 * Paints two kinds of floating button over one shared drawing routine. The scroll button keeps a
 * progress between 0 and 1 that its animation moves and its painting turns into opacity and scale;
 * the widget itself is hidden only when a fade-out has finished. The reply button has no animation
 * but draws a focus ring.
 */
#include "widgets/thread/thread_floating_buttons.h"

#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int kAnimationMs = 180;
constexpr double kHiddenScale = 0.86;

// A press takes precedence over hovering, so the two tints are never added up.
void paintFab(QPainter& painter, const QRectF& box, double radius, appIcons::Glyph glyph,
              const ColorScheme& scheme, bool down, bool hovered)
{
    QColor fill = scheme.primaryContainer;
    if (down) {
        fill = blendOver(fill, scheme.onPrimaryContainer, stateLayer::pressOpacity);
    } else if (hovered) {
        fill = blendOver(fill, scheme.onPrimaryContainer, stateLayer::hoverOpacity);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    appIcons::paint(painter, box, glyph, scheme.onPrimaryContainer, 20);
}

} // namespace

ThreadQuickScrollButton::ThreadQuickScrollButton(QString key, appIcons::Glyph glyph,
                                                 const QString& tooltip, QWidget* parent)
    : HoverButton(parent)
    , m_key(std::move(key))
    , m_glyph(glyph)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(m_key + QStringLiteral("_hidden"));
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_animation->setDuration(kAnimationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
    // The flag is checked because the animation also finishes after fading in, when the button has
    // to stay.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (!m_shown) {
            hide();
        }
    });
    hide();
}

// A change of direction halfway starts from the current progress, so nothing jumps: hidden again
// at 0.5, the button fades from 0.5 to 0, still over the full 180 ms. Mouse events are let through
// as soon as hiding begins, not when it ends.
void ThreadQuickScrollButton::setShown(bool shown)
{
    if (m_shown == shown) {
        return;
    }
    m_shown = shown;
    setObjectName(m_key + (shown ? QStringLiteral("_visible") : QStringLiteral("_hidden")));
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    m_animation->stop();
    m_animation->setEasingCurve(shown ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(shown ? 1.0 : 0.0);
    if (shown) {
        // The widget must be visible before the animation runs, or its frames would not be
        // painted.
        show();
    }
    m_animation->start();
}

void ThreadQuickScrollButton::paintEvent(QPaintEvent*)
{
    if (m_progress <= 0) {
        return;
    }
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_progress);
    const double scale = kHiddenScale + (1 - kHiddenScale) * m_progress;
    // The origin moves to the middle so that the button scales around its centre. At progress 0.5
    // the scale is 0.93, which draws the box of 40 at 37.2.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(scale, scale);
    const QRectF box(-kSize / 2.0, -kSize / 2.0, kSize, kSize);
    paintFab(painter, box, 12, m_glyph, scheme, isDown(), isHovered());
}

ThreadReplyButton::ThreadReplyButton(QWidget* parent)
    : HoverButton(parent)
{
    setObjectName(QStringLiteral("thread_detail_reply_fab"));
    setToolTip(QStringLiteral("发送回复"));
    setAccessibleName(QStringLiteral("发送回复"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kSize, kSize);
}

void ThreadReplyButton::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFab(painter, QRectF(rect()), 16, appIcons::pencil, scheme, isDown(), isHovered());
    // The scroll buttons need no such ring, since their focus policy keeps them from taking focus.
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, QRectF(rect()), 16, scheme.primary);
    }
}
