#pragma once

#include <optional>

// How dragging the reply sheet's handle resizes and dismisses it. The sheet's size is t, from 0
// (default size) to 1 (full size); the dismiss offset is how far it is pulled down, in logical
// pixels. Distances and speeds count down as positive.
namespace replySheetDrag {

inline constexpr double kMaxDismissOffset = 260;
// Dragging this far changes t by 1.
inline constexpr double kResizeDistance = 140;
// Released this far down, or flung down this fast, the sheet closes.
inline constexpr double kDismissOffset = 120;
inline constexpr double kDismissSpeed = 1100;
// Flung faster than this, the sheet settles at the fling's end.
inline constexpr double kFullscreenFlingSpeed = 700;
// Released slowly at or above this t, the sheet settles at full size.
inline constexpr double kFullscreenSnap = 0.62;
// At or above this t the sheet counts as full size.
inline constexpr double kFullscreenThreshold = 0.98;
inline constexpr int kSettleDurationMs = 260;

struct State {
    double t = 0;
    double offset = 0;

    friend bool operator==(const State&, const State&) = default;
};

inline double lerp(double from, double to, double t)
{
    return from + (to - from) * t;
}

inline bool isFullscreen(double t)
{
    return t >= kFullscreenThreshold;
}

// One step of a drag by dy (none counts as 0): up first takes back the offset, then grows the
// sheet; down first shrinks it to its default size, then pulls it down.
State dragged(State state, std::optional<double> dy);

// What a release at this speed does.
struct Release {
    enum class Kind { dismiss, settleOffset, settleSize };
    Kind kind = Kind::settleSize;
    // The offset (settleOffset) or t (settleSize) to animate to.
    double target = 0;

    friend bool operator==(const Release&, const Release&) = default;
};
Release released(State state, double velocity);

} // namespace replySheetDrag
