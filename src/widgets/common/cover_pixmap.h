#pragma once

#include <QPixmap>

#include <memory>

struct DecodedImage;
class QImage;
class QSize;

// The picture scaled to cover `target` (device pixels) and cut to its middle.
QPixmap coverPixmap(const QImage& image, const QSize& target);

// The picture's still image, the same way, cut to a box rounded by `radius` (device pixels) or to
// the circle or ellipse in the target, with smooth edges and transparent outside, for a screen of
// `ratio` device pixels per pixel. Drawn unscaled and unclipped it is a plain copy: a rounded
// clip on every paint would blend the picture span by span, in strips spread over worker
// threads, each time. A cut is shared by picture, size and shape, so the avatar of a
// conversation's sender is cut once for all its messages, and goes with its picture: the cuts of
// pictures that have gone are dropped at the next cut.
QPixmap roundedCoverPixmap(const std::shared_ptr<const DecodedImage>& picture, const QSize& target,
                           double radius, double ratio = 1);
QPixmap ellipseCoverPixmap(const std::shared_ptr<const DecodedImage>& picture, const QSize& target,
                           double ratio = 1);
