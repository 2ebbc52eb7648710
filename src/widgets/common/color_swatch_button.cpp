/*
 * Draws a clickable colour as a circle or a rounded square, with its marked, hover and focus
 * states. The setter and the enter and leave events only change a flag and ask for a repaint;
 * paintEvent works out the look from the flags each time. The focus ring is painted last, over the
 * rest.
 */
#include "widgets/common/color_swatch_button.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/color/color_math.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"

#include <QPainter>

ColorSwatchButton::ColorSwatchButton(const QColor& color, Shape shape, int size, QWidget* parent)
    : QAbstractButton(parent)
    , m_color(color)
    , m_shape(shape)
    , m_size(size)
{
    setCursor(Qt::PointingHandCursor);
    // Focus comes by keyboard only, so a mouse click does not bring up the focus ring.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(size, size);
}

void ColorSwatchButton::setMarked(bool marked)
{
    if (m_marked != marked) {
        m_marked = marked;
        update();
    }
}

QSize ColorSwatchButton::sizeHint() const
{
    return {m_size, m_size};
}

void ColorSwatchButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ColorSwatchButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ColorSwatchButton::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Dark marks go on light colours and light marks on dark ones, so the check and the hover tint
    // stay visible.
    const bool lightColor = colorMath::lstarFromArgb(m_color.rgb()) > 60;
    const QColor onColor = lightColor ? QColor(0, 0, 0, 200) : QColor(255, 255, 255, 235);
    const QColor edge = withAlpha(s.outline, 0.35);

    if (m_shape == Shape::circle) {
        // The state shows in the diameter. For a size of 40 the box is 38 wide: the fill is 34 at
        // rest, 39 when hovered or focused, and 30 when marked, which leaves a gap inside the
        // ring.
        QRectF fill = box;
        if (m_marked) {
            painter.setPen(QPen(s.onSurface, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
            fill = box.adjusted(4, 4, -4, -4);
        } else if (m_hovered || hasFocus()) {
            fill = box.adjusted(-0.5, -0.5, 0.5, 0.5);
        } else {
            fill = box.adjusted(2, 2, -2, -2);
        }
        painter.setPen(QPen(edge, 1));
        painter.setBrush(m_color);
        painter.drawEllipse(fill);
        if (hasFocus()) {
            focusRing::paintRound(painter, QRectF(rect()), s.primary);
        }
        return;
    }

    painter.setPen(QPen(edge, 1));
    painter.setBrush(m_color);
    painter.drawRoundedRect(box, 8, 8);
    if (m_hovered || hasFocus() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(onColor, isDown() ? 0.2 : 0.12));
        painter.drawRoundedRect(box, 8, 8);
    }
    if (m_marked) {
        appIcons::paint(painter, box, appIcons::check, onColor, box.height() * 0.62);
    }
    if (hasFocus()) {
        focusRing::paint(painter, QRectF(rect()), 9, s.primary);
    }
}
