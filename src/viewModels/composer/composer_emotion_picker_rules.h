#pragma once

#include "models/composer/composer_emotion_catalog.h"

#include <optional>
#include <utility>

// The layout and choice rules of the emotion picker, as plain functions.
namespace emotion_picker {

inline constexpr double kChipWidth = 82;
inline constexpr double kChipGap = 10;
inline constexpr int kScrollAnimationMs = 180;

// The category shown: none without categories; the picked one (clamped) once the user picked
// one; else the first that holds an emotion, or 0.
std::optional<int> shownCategoryIndex(const ComposerEmotionCatalog& catalog, bool picked,
                                      int pickedIndex);
// 108 px per column from a width of 520 on, else 92; clamped to 3 … 6.
int gridColumnCount(double width);
// The chips are wider than the strip (with half a pixel to spare).
bool stripOverflows(int categoryCount, double availableWidth);

// A horizontal scroll position and its range.
struct ScrollState {
    double offset = 0;
    double minimum = 0;
    double maximum = 0;
    double visibleWidth = 0;
};

// Whether the row can scroll left and right.
std::pair<bool, bool> scrollAffordances(const ScrollState& state);
// Where an arrow press goes: a page of 78 % of the visible width (120 … 280) in its direction;
// none when that is not half a pixel away.
std::optional<double> pageScrollTarget(const ScrollState& state, bool towardsLeft);
// Where a wheel turn goes: the larger delta (vertical on a tie), ignored below half a pixel.
std::optional<double> wheelScrollTarget(const ScrollState& state, double deltaX, double deltaY);
// Where the row goes so that the chip at the index is fully visible; none when it is.
std::optional<double> keepVisibleTarget(const ScrollState& state, int index);

} // namespace emotion_picker
