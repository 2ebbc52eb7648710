#pragma once

#include <QPixmap>

class QImage;
class QSize;

// The picture scaled to cover `target` (device pixels) and cut to its middle.
QPixmap coverPixmap(const QImage& image, const QSize& target);

// The same, cut to a box rounded by `radius` (device pixels) or to the circle or ellipse in
// the target, with smooth edges and transparent outside, for a screen of `ratio` device pixels
// per pixel. Drawn unscaled and unclipped it is a
// plain copy: a rounded clip on every paint would blend the picture span by span, in strips
// spread over worker threads, each time. Kept in the application's pixmap cache by picture,
// size and shape, so the avatar of a conversation's sender is cut once for all its messages.
QPixmap roundedCoverPixmap(const QImage& image, const QSize& target, double radius,
                           double ratio = 1);
QPixmap ellipseCoverPixmap(const QImage& image, const QSize& target, double ratio = 1);
