/*
 * Paints its colour as an outlined rounded square of fixed size, and repaints only when the colour
 * changes.
 */
#include "widgets/common/color_preview_swatch.h"

#include "theme/pelorand_theme_context.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSize = 40;
constexpr double kRadius = 10;

} // namespace

ColorPreviewSwatch::ColorPreviewSwatch(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(kSize, kSize);
}

void ColorPreviewSwatch::setColor(const QColor& color)
{
    if (m_color != color) {
        m_color = color;
        update();
    }
}

void ColorPreviewSwatch::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on its path, so half a pixel of inset keeps the 1-pixel line inside
    // the widget: from 0.5 to 39.5 of 40.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    if (m_color.alpha() < 255) {
        painter.save();
        painter.setClipPath(shape);
        painter.fillRect(box, Qt::white);
        const int cell = 8;
        for (int y = 0; y < height(); y += cell) {
            // Odd rows start one cell in: y = 8 gives x = 8, y = 16 gives x = 0. Steps of two
            // cells leave the white between.
            for (int x = (y / cell) % 2 * cell; x < width(); x += 2 * cell) {
                painter.fillRect(x, y, cell, cell, QColor(0xCC, 0xCC, 0xCC));
            }
        }
        painter.restore();
    }
    painter.setPen(QPen(s.outlineVariant, 1));
    painter.setBrush(m_color);
    painter.drawPath(shape);
}
