/*
 * Gives chips a common default look, shape and label font. The functions keep no state: the caller
 * passes its look and its hover, press and focus flags at each paint.
 */
#include "widgets/thread/action_chip_painting.h"

#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"

#include <QPainter>

namespace actionChip {

Look neutralLook(const QWidget* widget)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(widget);
    return {scheme.surfaceContainerHighest, scheme.onSurfaceVariant,
            withAlpha(scheme.outlineVariant, kBorderOpacity)};
}

void paintStadium(QPainter& painter, const QRectF& box, const Look& look, bool hovered,
                  bool pressed, bool keyboardFocus, const QColor& focusColor)
{
    QColor fill = look.fill;
    // Press wins over hover, so the two layers do not add up.
    if (pressed) {
        fill = blendOver(fill, look.content, stateLayer::pressOpacity);
    } else if (hovered) {
        fill = blendOver(fill, look.content, stateLayer::hoverOpacity);
    }
    // Leaves room for the 1 px border: a box 32 high gives a shape 31 high with radius 15.5, while
    // the focus ring follows the full box.
    const QRectF shape = box.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = shape.height() / 2;
    // Paired with restore, so the caller's pen, brush and render hints are unchanged afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    painter.setPen(look.border.alpha() > 0 ? QPen(look.border, 1) : QPen(Qt::NoPen));
    painter.drawRoundedRect(shape, radius, radius);
    if (keyboardFocus) {
        focusRing::paint(painter, box, box.height() / 2, focusColor);
    }
    painter.restore();
}

QFont labelFont(const QWidget* widget)
{
    QFont font = PelorandThemeContext::font(widget, TextRole::labelMedium);
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace actionChip
