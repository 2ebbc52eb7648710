#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QPainterPath;

// The ring that marks the control holding the keyboard focus: a line 2 wide inside the
// control's own shape, in the theme's primary colour (white over pictures and video). Every
// custom-painted control and the style's buttons draw it through here, and only while the focus
// came from the keyboard.
namespace focusRing {

inline constexpr double kWidth = 2;

// Along a rounded rectangle: box is the control's shape and radius its corner radius (half the
// height for a stadium); the ring is drawn just inside it.
void paint(QPainter& painter, const QRectF& box, double radius, const QColor& color);
// Just inside a round control's box.
void paintRound(QPainter& painter, const QRectF& box, const QColor& color);
// Along any other shape, centred on its outline.
void paint(QPainter& painter, const QPainterPath& shape, const QColor& color);

} // namespace focusRing
