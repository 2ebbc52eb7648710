/*
 * Checks a declared size, caps it and then thickens it, holding no state between calls.
 */
#include "widgets/post/post_image_layout_size.h"

#include <algorithm>
#include <cmath>

std::optional<QSizeF> postImageLayoutSize(std::optional<QSizeF> declared)
{
    if (!declared) {
        return std::nullopt;
    }
    double width = declared->width();
    double height = declared->height();
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    const double longer = std::max(width, height);
    if (longer > kMaxLayoutSide) {
        const double scale = kMaxLayoutSide / longer;
        width *= scale;
        height *= scale;
    }
    // A declared 100000 by 10 is scaled to 16384 by about 1.6, then its height becomes 16384 / 50
    // = 327.68.
    const double shortest = std::max(width, height) / kMaxLayoutAspect;
    return QSizeF(std::max(width, shortest), std::max(height, shortest));
}
