/*
 * Stateless geometry for a square cut from a picture, with each function taking the old selection
 * and returning a new one. A selection starts at initial, changes through moved and resized, and
 * ends as whole pixels in toPixels. The size passed along must match the picture as currently
 * turned, so turnedSize goes with moved, resized and toPixels, while the two turn functions take
 * the size from before the turn.
 */
#include "viewModels/vote/square_crop_selection.h"

#include <algorithm>
#include <cmath>

namespace square_crop_selection {

QSizeF turnedSize(QSizeF size, int quarterTurns)
{
    // Comparing with 0 also covers negative odd turns, since -1 % 2 is -1 in C++.
    return (quarterTurns % 2) != 0 ? size.transposed() : size;
}

QRectF initial(QSizeF size)
{
    // A 400 × 300 picture gives a side of 270 at (65, 15).
    const double side = std::min(size.width(), size.height()) * 0.9;
    return {(size.width() - side) / 2, (size.height() - side) / 2, side, side};
}

QRectF turnedClockwise(const QRectF& selection, QSizeF size)
{
    // (x, y) of a w × h picture goes to (h - y, x).
    return {size.height() - selection.bottom(), selection.left(), selection.width(),
            selection.height()};
}

QRectF turnedAnticlockwise(const QRectF& selection, QSizeF size)
{
    // (x, y) of a w × h picture goes to (y, w - x).
    return {selection.top(), size.width() - selection.right(), selection.width(),
            selection.height()};
}

QRectF moved(const QRectF& selection, QPointF delta, QSizeF size)
{
    // Capping the side first keeps both upper bounds below at 0 or more; std::clamp is undefined
    // when the upper bound is under the lower.
    const double side = std::min({selection.width(), size.width(), size.height()});
    const double x = std::clamp(selection.left() + delta.x(), 0.0, size.width() - side);
    const double y = std::clamp(selection.top() + delta.y(), 0.0, size.height() - side);
    return {x, y, side, side};
}

QRectF resized(const QRectF& selection, Corner corner, QPointF point, QSizeF size, double minSide)
{
    const bool left = corner == Corner::topLeft || corner == Corner::bottomLeft;
    const bool top = corner == Corner::topLeft || corner == Corner::topRight;
    // The corner that stays.
    const double anchorX = left ? selection.right() : selection.left();
    const double anchorY = top ? selection.bottom() : selection.top();
    const double roomX = left ? anchorX : size.width() - anchorX;
    const double roomY = top ? anchorY : size.height() - anchorY;
    const double room = std::min(roomX, roomY);
    const double wanted = std::max(std::abs(point.x() - anchorX), std::abs(point.y() - anchorY));
    // The room is applied last, so near an edge it wins over minSide.
    const double side = std::min(room, std::max(minSide, wanted));
    return {left ? anchorX - side : anchorX, top ? anchorY - side : anchorY, side, side};
}

QRect toPixels(const QRectF& selection, QSize size)
{
    const int limit = std::min(size.width(), size.height());
    const int side = std::clamp(int(std::lround(selection.width())), 1, std::max(1, limit));
    const int x =
        std::clamp(int(std::lround(selection.left())), 0, std::max(0, size.width() - side));
    // Clamping against the rounded side matters: in a picture 300 wide, left 99.5 and side 200.5
    // round to 100 and 201, and left is pulled back to 99.
    const int y =
        std::clamp(int(std::lround(selection.top())), 0, std::max(0, size.height() - side));
    return {x, y, side, side};
}

} // namespace square_crop_selection
