#pragma once

class QColor;
class QPainter;
class QRect;

// The radii of a box's corners, clockwise from its top left.
struct CornerRadii {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;
};

// The same radius at every corner.
constexpr CornerRadii uniformRadii(double radius)
{
    return {radius, radius, radius, radius};
}

// Fills the box with its corners rounded by the radii (rounded to whole pixels, at most half
// the shorter side), smooth at the corners. Only the corners are antialiased paths; the
// straight parts are plain rectangles, which an opaque colour fills at once. One antialiased
// path over a tall box has a span or more per line, and the raster engine blends that many
// spans in strips on worker threads: waking them costs more than the fill, the more so on a
// busy machine.
void fillRoundedBox(QPainter& painter, const QRect& box, const CornerRadii& radii,
                    const QColor& color);
