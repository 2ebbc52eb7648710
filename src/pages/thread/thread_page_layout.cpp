/*
 * Stateless functions that turn the page's width, page count and floor data into pixel measures
 * and floor numbers.
 */
#include "pages/thread/thread_page_layout.h"

#include "models/thread/single_reply_floor.h"
#include "models/thread/thread_detail.h"

#include <algorithm>
#include <cmath>

namespace threadPageLayout {

int sideMargin(double width)
{
    return width >= 720 ? 16 : 12;
}

double maxContentWidth(double width)
{
    if (width >= 1440) {
        return 960;
    }
    if (width >= 1024) {
        return 920;
    }
    return unlimited;
}

double columnWidth(double width)
{
    if (width >= 1440) {
        return std::min(width, 1240.0);
    }
    if (width >= 1024) {
        return std::min(width, 1120.0);
    }
    return width;
}

double trailingReserveWidth(double width)
{
    // NaN fails every ordered comparison, so without this test it would reach the formula below.
    if (std::isnan(width) || width < 600) {
        return 68;
    }
    if (width >= 1024) {
        return 24;
    }
    // A width of 812 gives 68 - 212 / 424 * 44 = 46.
    return 68 - (width - 600) / 424 * 44;
}

int titleHeaderHeight(int totalPages)
{
    return totalPages > 1 ? 76 : 64;
}

int floorNumber(const SingleReplyFloor& reply, int index, int page)
{
    if (reply.serverFloorNumber && *reply.serverFloorNumber >= 1) {
        return *reply.serverFloorNumber;
    }
    // Page 2, index 0 gives defaultPageSize + 1; a page below 1 counts as 1.
    return (std::max(page, 1) - 1) * ThreadDetail::defaultPageSize + index + 1;
}

} // namespace threadPageLayout
