#pragma once

#include <limits>

struct SingleReplyFloor;

// The thread page's measures, from the width the page gets.
namespace threadPageLayout {

inline constexpr double unlimited = std::numeric_limits<double>::infinity();
// Room under the last pagination bar so that the page pill never covers it.
inline constexpr int bottomSpacer = 68;
inline constexpr int pillBottomGap = 10;
inline constexpr int pillActionGap = 8;
inline constexpr int floorGap = 10;

// Side margin of the page column: 16 from 720 on, else 12.
int sideMargin(double width);
// Widest content of the cards: 960 from 1440 on, 920 from 1024 on, else unlimited.
double maxContentWidth(double width);
// The centred page column: at most 1240 from 1440 on, 1120 from 1024 on, else the width.
double columnWidth(double width);
// Width the bottom bar keeps free at its end for the floating buttons: 68 below 600, 24 from
// 1024 on, and in between falling in a straight line.
double trailingReserveWidth(double width);
// The pinned title header: 64 for a single page, 76 with the page line.
int titleHeaderHeight(int totalPages);
// The forum's floor number, or the reply's place in the thread when it gives none.
int floorNumber(const SingleReplyFloor& reply, int index, int page);

} // namespace threadPageLayout
