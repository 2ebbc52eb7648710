/*
 * Pure functions that map a drag step or a release to the sheet's next state, holding none
 * themselves.
 */
#include "widgets/composer/reply/reply_sheet_drag_rules.h"

#include <algorithm>

namespace replySheetDrag {

State dragged(State state, std::optional<double> dy)
{
    const double d = dy.value_or(0);
    if ((d < 0 && state.offset > 0) || (d > 0 && state.t <= 0)) {
        // A step crossing zero stops there: offset 10 with dy -30 gives 0, and the other 20 is
        // dropped.
        state.offset = std::clamp(state.offset + d, 0.0, kMaxDismissOffset);
        return state;
    }
    const double next = std::clamp(state.t - d / kResizeDistance, 0.0, 1.0);
    if (next != state.t) {
        state.t = next;
    }
    return state;
}

Release released(State state, double velocity)
{
    if (state.offset >= kDismissOffset || velocity >= kDismissSpeed) {
        return {Release::Kind::dismiss, 0};
    }
    if (state.offset > 0) {
        return {Release::Kind::settleOffset, 0};
    }
    // A fling beats position: t 0.7 released at 800 settles at 0, at 600 it settles at 1.
    const bool full = velocity < -kFullscreenFlingSpeed ||
                      (velocity <= kFullscreenFlingSpeed && state.t >= kFullscreenSnap);
    return {Release::Kind::settleSize, full ? 1.0 : 0.0};
}

} // namespace replySheetDrag
