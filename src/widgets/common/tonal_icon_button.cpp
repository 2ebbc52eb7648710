/*
 * Paints a round button from the colour scheme current at each paint, so no colour is stored. The
 * fill is drawn first, then the focus ring, and the glyph last on top.
 */
#include "widgets/common/tonal_icon_button.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"

#include <QPainter>

namespace {

constexpr int kSize = 40;
constexpr int kIconSize = 24;

} // namespace

TonalIconButton::TonalIconButton(appIcons::Glyph glyph, QWidget* parent)
    : HoverButton(parent)
    , m_glyph(glyph)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(kSize, kSize);
}

QSize TonalIconButton::sizeHint() const
{
    return {kSize, kSize};
}

void TonalIconButton::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = s.secondaryContainer;
    QColor content = s.onSecondaryContainer;
    // The first match wins: a disabled button shows no hover or press, and a pressed one that is
    // also hovered takes the press tint alone.
    if (!isEnabled()) {
        fill = withAlpha(s.onSurface, stateLayer::disabledContainerOpacity);
        content = withAlpha(s.onSurface, 0.38);
    } else if (isDown()) {
        fill = blendOver(fill, content, stateLayer::pressOpacity);
    } else if (isHovered()) {
        fill = blendOver(fill, content, stateLayer::hoverOpacity);
    }
    // Half a pixel comes off each side: at 40 pixels the circle spans 0.5 to 39.5, which leaves
    // its smoothed edge room inside the widget. The focus ring gets the full rectangle instead.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(box);
    if (hasKeyboardFocus()) {
        focusRing::paintRound(painter, QRectF(rect()), s.primary);
    }
    appIcons::paint(painter, box, m_glyph, content, kIconSize);
}
