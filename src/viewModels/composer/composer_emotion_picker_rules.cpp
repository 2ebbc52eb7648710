/*
 * Computes which category the emotion picker shows, how many grid columns fit and where the chip
 * strip scrolls, from its arguments alone. The scroll functions work out a wish and pass it to
 * clampedScrollTarget(), which fits it into the range and gives none when the move would be under
 * half a pixel.
 */
#include "viewModels/composer/composer_emotion_picker_rules.h"

#include <algorithm>
#include <cmath>

namespace emotion_picker {

namespace {

std::optional<double> clampedScrollTarget(const ScrollState& state, double target)
{
    // The inner max keeps the bounds in order, as std::clamp is undefined when the upper one is
    // smaller.
    const double clamped =
        std::clamp(target, state.minimum, std::max(state.minimum, state.maximum));
    if (std::abs(clamped - state.offset) < 0.5) {
        return std::nullopt;
    }
    return clamped;
}

} // namespace

std::optional<int> shownCategoryIndex(const ComposerEmotionCatalog& catalog, bool picked,
                                      int pickedIndex)
{
    const int count = int(catalog.categories.size());
    if (count == 0) {
        return std::nullopt;
    }
    if (picked) {
        return std::clamp(pickedIndex, 0, count - 1);
    }
    for (int i = 0; i < count; ++i) {
        if (!catalog.categories.at(i).emotions.isEmpty()) {
            return i;
        }
    }
    return 0;
}

int gridColumnCount(double width)
{
    // The count drops at the threshold: 519 / 92 gives 5 columns, 520 / 108 gives 4.
    const double column = width >= 520 ? 108 : 92;
    const double columns = std::floor(std::max(0.0, width) / column);
    return int(std::clamp(columns, 3.0, 6.0));
}

bool stripOverflows(int categoryCount, double availableWidth)
{
    // Gaps lie only between chips: three take 3 * 82 + 2 * 10 = 266.
    const double row =
        categoryCount <= 0 ? 0 : categoryCount * kChipWidth + (categoryCount - 1) * kChipGap;
    return row > availableWidth + 0.5;
}

std::pair<bool, bool> scrollAffordances(const ScrollState& state)
{
    return {state.offset > state.minimum + 0.5, state.offset < state.maximum - 0.5};
}

std::optional<double> pageScrollTarget(const ScrollState& state, bool towardsLeft)
{
    const double page = std::clamp(state.visibleWidth * 0.78, 120.0, 280.0);
    return clampedScrollTarget(state, towardsLeft ? state.offset - page : state.offset + page);
}

std::optional<double> wheelScrollTarget(const ScrollState& state, double deltaX, double deltaY)
{
    const double delta = std::abs(deltaX) > std::abs(deltaY) ? deltaX : deltaY;
    if (std::abs(delta) < 0.5) {
        return std::nullopt;
    }
    return clampedScrollTarget(state, state.offset + delta);
}

std::optional<double> keepVisibleTarget(const ScrollState& state, int index)
{
    // For index 4 the chip spans 368 to 450; with offset 0 and 300 visible, the target is 150.
    const double start = index * (kChipWidth + kChipGap);
    const double end = start + kChipWidth;
    if (start < state.offset) {
        return clampedScrollTarget(state, start);
    }
    if (end > state.offset + state.visibleWidth) {
        return clampedScrollTarget(state, end - state.visibleWidth);
    }
    return std::nullopt;
}

} // namespace emotion_picker
