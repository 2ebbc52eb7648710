/*
 * Draws a chip that is only an icon on a stadium, in one of two colour sets chosen at
 * construction. The width is fixed by the icon and the padding, and colours are read from the
 * theme at each paint, so no theme state is kept here.
 */
#include "widgets/thread/icon_action_chip.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/thread/action_chip_painting.h"

#include <QPainter>

namespace {

constexpr int kIconSize = 18;

} // namespace

IconActionChip::IconActionChip(appIcons::Glyph glyph, const QString& tooltip, Kind kind,
                               QWidget* parent)
    : HoverButton(parent)
    , m_glyph(glyph)
    , m_kind(kind)
{
    setToolTip(tooltip);
    // The chip shows no text, so the tooltip also serves as its name for screen readers.
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize IconActionChip::sizeHint() const
{
    return {2 * actionChip::kPaddingX + kIconSize, actionChip::kHeight};
}

void IconActionChip::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    actionChip::Look look = actionChip::neutralLook(this);
    if (m_kind == Kind::primary) {
        // Just the container and content colours are given; the border stays at its default.
        look = {scheme.secondaryContainer, scheme.onSecondaryContainer};
    }
    QPainter painter(this);
    actionChip::paintStadium(painter, QRectF(rect()), look, isHovered(), isDown(),
                             hasKeyboardFocus(), scheme.primary);
    appIcons::paint(painter, QRectF(rect()), m_glyph, look.content, kIconSize);
}
