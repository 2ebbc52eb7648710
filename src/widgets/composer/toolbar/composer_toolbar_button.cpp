/*
 * Paints a fixed-size toolbar button in layers: the active background, a hover or press tint, the
 * icon, an optional colour bar, and the focus ring on top. setActive and setSwatch only store
 * state and request a repaint when it changed; the theme's colours are looked up in paintEvent at
 * each paint.
 */
#include "widgets/composer/toolbar/composer_toolbar_button.h"

#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"

#include <QPainter>

namespace {

constexpr double kToolbarButtonRadius = 8;
constexpr double kDisabledContentOpacity = 0.38;
constexpr double kSwatchHeight = 3;

} // namespace

ComposerToolbarButton::ComposerToolbarButton(appIcons::Glyph glyph, const QString& tooltip,
                                             const QString& key, QWidget* parent)
    : HoverButton(parent)
    , m_glyph(glyph)
{
    setObjectName(key);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    // Reachable by Tab, but a click does not take the keyboard focus from the widget that has it.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(kButtonSize, kButtonSize);
}

void ComposerToolbarButton::setActive(bool active)
{
    if (m_active != active) {
        m_active = active;
        update();
    }
}

void ComposerToolbarButton::setSwatch(std::optional<QColor> color)
{
    if (m_swatch != color) {
        m_swatch = std::move(color);
        update();
    }
}

QSize ComposerToolbarButton::sizeHint() const
{
    return {kButtonSize, kButtonSize};
}

void ComposerToolbarButton::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF box(rect());
    QColor content = m_active ? scheme.onSecondaryContainer : scheme.onSurfaceVariant;
    if (m_active) {
        painter.setBrush(scheme.secondaryContainer);
        painter.drawRoundedRect(box, kToolbarButtonRadius, kToolbarButtonRadius);
    }
    // Disabled wins over the other states: the icon turns to faded onSurface and gets no hover or
    // press tint, though an active background stays.
    if (!isEnabled()) {
        content = scheme.onSurface;
        content.setAlphaF(kDisabledContentOpacity);
    } else if (const double layer = stateLayer::opacity(isDown(), isHovered()); layer > 0) {
        QColor over = content;
        over.setAlphaF(layer);
        painter.setBrush(over);
        painter.drawRoundedRect(box, kToolbarButtonRadius, kToolbarButtonRadius);
    }
    const QRectF icon((width() - kIconSize) / 2.0, (height() - kIconSize) / 2.0, kIconSize,
                      kIconSize);
    // With a swatch the icon moves up by 2, while the bar starts at the unmoved icon's bottom
    // edge, so a gap opens between them.
    appIcons::paint(painter, m_swatch ? icon.translated(0, -2) : icon, m_glyph, content, kIconSize);
    if (m_swatch) {
        QColor bar = *m_swatch;
        if (!isEnabled()) {
            // Multiplied, not replaced, so a translucent swatch fades further: alpha 0.5 becomes
            // 0.19.
            bar.setAlphaF(bar.alphaF() * kDisabledContentOpacity);
        }
        painter.setBrush(bar);
        painter.drawRoundedRect(QRectF(icon.left(), icon.bottom(), icon.width(), kSwatchHeight), 1,
                                1);
    }
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, box, kToolbarButtonRadius, scheme.primary);
    }
}
