/*
 * Draws a checkable chip and works out its fixed size. The button base holds the checked, pressed
 * and hovered state, and paintEvent() reads it afresh on each paint together with the theme's
 * colours. sizeHint() and paintEvent() share the constants and the font role, so a change to the
 * icon or padding must suit both.
 */
#include "widgets/common/choice_chip.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kHeight = 32;
constexpr int kPadding = 16;
constexpr int kIconSize = 18;
constexpr int kIconGap = 8;

} // namespace

ChoiceChip::ChoiceChip(const QString& text, QWidget* parent)
    : HoverButton(parent)
{
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ChoiceChip::sizeHint() const
{
    const QFontMetrics metrics(PelorandThemeContext::font(this, TextRole::labelLarge));
    // Leaves room for the check mark either way, so the row does not jump.
    const int width =
        kPadding / 2 + kIconSize + kIconGap + metrics.horizontalAdvance(text()) + kPadding;
    // A text 60 pixels wide gives 8 + 18 + 8 + 60 + 16 = 110, checked or not.
    return {width, kHeight};
}

void ChoiceChip::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel keeps the 1 pixel outline, centred on the path, inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool on = isChecked();
    const QColor content = on ? s.onSecondaryContainer : s.onSurfaceVariant;
    QColor fill = on ? s.secondaryContainer : QColor(Qt::transparent);
    // Pressed is tested before hovered, as both can hold at once. An unchecked chip has no fill to
    // blend over, so the tint itself is translucent.
    if (isDown()) {
        fill = on ? blendOver(fill, content, stateLayer::pressOpacity)
                  : withAlpha(content, stateLayer::pressOpacity);
    } else if (isHovered()) {
        fill = on ? blendOver(fill, content, stateLayer::hoverOpacity)
                  : withAlpha(content, stateLayer::hoverOpacity);
    }
    painter.setBrush(fill);
    painter.setPen(on ? QPen(Qt::NoPen) : QPen(s.outline, 1));
    painter.drawRoundedRect(box, 8, 8);
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, QRectF(rect()), 8, s.primary);
    }

    painter.setFont(PelorandThemeContext::font(this, TextRole::labelLarge));
    painter.setPen(content);
    // With no check mark the reserved room is split evenly between the two sides of the text.
    if (!on) {
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    const double x = kPadding / 2.0;
    appIcons::paint(painter, QRectF(x, (height() - kIconSize) / 2.0, kIconSize, kIconSize),
                    appIcons::check, content, kIconSize);
    const double textX = x + kIconSize + kIconGap;
    painter.drawText(QRectF(textX, 0, width() - textX, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}
