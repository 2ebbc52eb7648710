/*
 * Draws a button whose size and look both derive from its text and two flags. sizeHint decides
 * between a 40 px circle and a pill wide enough for the label, and paintEvent calls it again so
 * that the drawn shape matches the size asked of the layout. Setters that change the size call
 * updateGeometry as well as update; the highlight changes only colours and just repaints.
 */
#include "widgets/thread/top_bar_pill_button.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"

#include <QPainter>

namespace {

constexpr int kHeight = 40;
constexpr int kIconSize = 20;
constexpr int kPadding = 14;

// Shared by sizeHint and paintEvent: measuring with a different weight from the one drawn would
// give the label the wrong room.
QFont labelFont(const QWidget* widget)
{
    QFont font = PelorandThemeContext::font(widget, TextRole::labelLarge);
    font.setBold(true);
    return font;
}

} // namespace

TopBarPillButton::TopBarPillButton(appIcons::Glyph glyph, QWidget* parent)
    : HoverButton(parent)
    , m_glyph(glyph)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void TopBarPillButton::setLabel(const QString& label)
{
    setText(label);
    updateGeometry();
    update();
}

// TopBar calls this on every resize, so an unchanged value returns without a new layout pass or
// repaint.
void TopBarPillButton::setCompact(bool compact)
{
    if (m_compact != compact) {
        m_compact = compact;
        updateGeometry();
        update();
    }
}

void TopBarPillButton::setHighlighted(bool highlighted)
{
    if (m_highlighted != highlighted) {
        m_highlighted = highlighted;
        update();
    }
}

QSize TopBarPillButton::sizeHint() const
{
    if (m_compact || text().isEmpty()) {
        return {kHeight, kHeight};
    }
    const QFontMetrics metrics(labelFont(this));
    // For a 30 px label this is 14 + 20 + 6 + 30 + 14 + 2 = 86.
    return {kPadding + kIconSize + 6 + metrics.horizontalAdvance(text()) + kPadding + 2, kHeight};
}

void TopBarPillButton::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_highlighted ? scheme.primaryContainer : scheme.surfaceContainerHigh;
    const QColor content = m_highlighted ? scheme.onPrimaryContainer : scheme.onSurfaceVariant;
    if (isDown()) {
        fill = blendOver(fill, content, stateLayer::pressOpacity);
    } else if (isHovered()) {
        fill = blendOver(fill, content, stateLayer::hoverOpacity);
    }
    // Given more width than the hint, the pill keeps its own width at the left edge; given less,
    // it shrinks and the label is elided. Vertically it is centred.
    const QSize size = sizeHint();
    const QRectF box = QRectF(QPointF(0, (height() - size.height()) / 2.0),
                              QSizeF(std::min(width(), size.width()), size.height()))
                           .adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, box, box.height() / 2, scheme.primary);
    }
    if (m_compact || text().isEmpty()) {
        appIcons::paint(painter, box, m_glyph, content, kIconSize);
        return;
    }
    const QRectF icon(box.left() + kPadding, box.center().y() - kIconSize / 2.0, kIconSize,
                      kIconSize);
    appIcons::paint(painter, icon, m_glyph, content, kIconSize);
    painter.setFont(labelFont(this));
    painter.setPen(content);
    // Only half the padding is kept on the right, so at full size the label has 8 px to spare: a
    // 30 px label in an 85 px box gets 85 - 34 - 6 - 7 = 38.
    const QRectF label(icon.right() + 6, box.top(), box.right() - icon.right() - 6 - kPadding / 2,
                       box.height());
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(label.width())));
}
