#include "theme/focus_ring.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace focusRing {

void paint(QPainter& painter, const QPainterPath& shape, const QColor& color);

void paint(QPainter& painter, const QRectF& box, double radius, const QColor& color)
{
    const double inset = kWidth / 2;
    const QRectF ring = box.adjusted(inset, inset, -inset, -inset);
    const double corner = std::max(0.0, radius - inset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, kWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, corner, corner);
    painter.restore();
}

void paintRound(QPainter& painter, const QRectF& box, const QColor& color)
{
    const double inset = kWidth / 2;
    QPainterPath circle;
    circle.addEllipse(box.adjusted(inset, inset, -inset, -inset));
    paint(painter, circle, color);
}

void paint(QPainter& painter, const QPainterPath& shape, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, kWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace focusRing
