#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

// The square selection of the crop view, in pixels of the picture as it is turned. Every
// function keeps the selection square and inside the picture.
namespace square_crop_selection {

enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

// The picture's size after that many clockwise quarter turns.
QSizeF turnedSize(QSizeF size, int quarterTurns);
// The centre region from 5 % to 95 % of the width and the height, made square: the shorter of
// the two sides, centred.
QRectF initial(QSizeF size);
// Where the selection goes when the picture of this (unturned) size turns a quarter clockwise
// or anticlockwise.
QRectF turnedClockwise(const QRectF& selection, QSizeF size);
QRectF turnedAnticlockwise(const QRectF& selection, QSizeF size);
// Moved by delta, stopped at the picture's edges.
QRectF moved(const QRectF& selection, QPointF delta, QSizeF size);
// The corner dragged to point while the opposite corner stays: the side follows the longer of
// the two distances, at least minSide and no further than the picture reaches.
QRectF resized(const QRectF& selection, Corner corner, QPointF point, QSizeF size, double minSide);
// Whole pixels, still square and inside the picture.
QRect toPixels(const QRectF& selection, QSize size);

} // namespace square_crop_selection
