/*
 * Fills a rounded box in two passes: plain horizontal bands that leave out the corner squares,
 * then a quarter disc in each square. Both passes share the same whole-pixel radii and edges, so
 * they meet without overlapping, which would show as darker spots in a translucent colour. The
 * painter's state is restored at the end.
 */
#include "widgets/common/rounded_box_fill.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRect>

#include <algorithm>
#include <array>
#include <cmath>

void fillRoundedBox(QPainter& painter, const QRect& box, const CornerRadii& radii,
                    const QColor& color)
{
    if (box.isEmpty()) {
        return;
    }
    // Half the shorter side keeps two corners on one side from overlapping: a 30 by 21 box allows
    // at most 10. A radius that is not finite becomes 0.
    const int limit = std::min(box.width(), box.height()) / 2;
    const auto fit = [limit](double radius) {
        return std::isfinite(radius) ? std::clamp(int(std::lround(radius)), 0, limit) : 0;
    };
    const int topLeft = fit(radii.topLeft);
    const int topRight = fit(radii.topRight);
    const int bottomRight = fit(radii.bottomRight);
    const int bottomLeft = fit(radii.bottomLeft);
    // Edges as lines between pixels.
    const int left = box.left();
    const int top = box.top();
    // QRect::right() would give the last pixel inside the box, one less than this edge.
    const int right = left + box.width();
    const int bottom = top + box.height();

    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Bands between the corners' edges, each narrowed by the corners beside it.
    std::array<int, 6> edges = {
        top, top + topLeft, top + topRight, bottom - bottomLeft, bottom - bottomRight, bottom};
    // For a box from 0 to 40 with radii 8, 4, 0 and 12, the edges sort to 0, 4, 8, 28, 40, 40. The
    // band from 4 to 8 is inset by 8 on the left only, and the empty last one is skipped.
    std::sort(edges.begin(), edges.end());
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const int from = edges[i];
        const int to = edges[i + 1];
        if (to <= from) {
            continue;
        }
        // Testing the band's start is enough, because each corner's boundary is an edge and no
        // band crosses one.
        const int inLeft =
            from < top + topLeft ? topLeft : (from >= bottom - bottomLeft ? bottomLeft : 0);
        const int inRight =
            from < top + topRight ? topRight : (from >= bottom - bottomRight ? bottomRight : 0);
        painter.fillRect(QRect(left + inLeft, from, right - left - inLeft - inRight, to - from),
                         color);
    }
    // Each corner: a quarter of a disc in its square.
    painter.setRenderHint(QPainter::Antialiasing, true);
    const auto quarter = [&painter](int centreX, int centreY, int radius, double startAngle) {
        if (radius <= 0) {
            return;
        }
        // Starting at the centre makes the arc a pie slice; it runs 90 degrees counterclockwise
        // from startAngle, so 90 gives the top left quarter.
        QPainterPath path(QPointF(centreX, centreY));
        path.arcTo(QRectF(centreX - radius, centreY - radius, 2.0 * radius, 2.0 * radius),
                   startAngle, 90);
        path.closeSubpath();
        painter.drawPath(path);
    };
    quarter(left + topLeft, top + topLeft, topLeft, 90);
    quarter(right - topRight, top + topRight, topRight, 0);
    quarter(right - bottomRight, bottom - bottomRight, bottomRight, 270);
    quarter(left + bottomLeft, bottom - bottomLeft, bottomLeft, 180);
    painter.restore();
}
