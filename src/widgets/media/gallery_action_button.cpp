/*
 * Paints a round button whose look follows the state of its hover-aware base: the state picks the
 * strength of the black disc, and the icon is drawn on top. The label has no field of its own but
 * lives in the tooltip, so setLabel is the way to change it and keep the accessible name equal.
 */
#include "widgets/media/gallery_action_button.h"
#include "theme/focus_ring.h"

#include <QPainter>

namespace {

constexpr int kSize = 40;
constexpr int kIconSize = 24;

} // namespace

GalleryActionButton::GalleryActionButton(const QString& label, appIcons::Glyph glyph,
                                         QWidget* parent)
    : HoverButton(parent)
    , m_glyph(glyph)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(kSize, kSize);
    setLabel(label);
}

void GalleryActionButton::setLabel(const QString& label)
{
    setToolTip(label);
    setAccessibleName(label);
}

void GalleryActionButton::setGlyph(appIcons::Glyph glyph)
{
    // Setting the same glyph again costs no repaint.
    if (glyph != m_glyph) {
        m_glyph = glyph;
        update();
    }
}

QSize GalleryActionButton::sizeHint() const
{
    return {kSize, kSize};
}

void GalleryActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double fill = 0.48;
    QColor icon = Qt::white;
    // The first match wins: a disabled button under the pointer stays at 0.28, and a pressed one
    // is at 0.64 although it is hovered too.
    if (!isEnabled()) {
        fill = 0.28;
        icon.setAlphaF(0.7f);
    } else if (isDown()) {
        fill = 0.64;
    } else if (isHovered()) {
        fill = 0.58;
    }
    // Half a unit is left free on each side, so the 40-wide button gets a 39-wide disc whose
    // smoothed edge is not cut off. The focus ring gets the full box.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor background = Qt::black;
    background.setAlphaF(float(fill));
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawEllipse(box);
    if (hasKeyboardFocus()) {
        focusRing::paintRound(painter, QRectF(rect()), QColor(255, 255, 255, 200));
    }
    appIcons::paint(painter, box, m_glyph, icon, kIconSize);
}
