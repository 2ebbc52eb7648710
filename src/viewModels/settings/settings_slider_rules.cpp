/*
 * Rounds raw slider values to whole steps, holds some of them within limits and formats scales as
 * text.
 */
#include "viewModels/settings/settings_slider_rules.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace settingsSliders {

QString formatScale(double value)
{
    return QString::number(value, 'f', 2) + QLatin1Char('x');
}

int fractionDivisions(double minimum, double maximum)
{
    // Rounding absorbs floating-point error: 0.85 to 1.35 gives 10 divisions.
    const int divisions = int(std::lround((maximum - minimum) / 0.05));
    return divisions < 1 ? 0 : divisions;
}

int fractionPosition(double value)
{
    return int(std::lround(value * kFractionStepsPerUnit));
}

int roundedProbeBudget(double value)
{
    return int(std::lround(value));
}

int roundedCoarseProbeStride(double value)
{
    // 14 rounds to 10 and is then lifted to 20.
    return std::clamp(int(std::lround(value / 10)) * 10, 20, 300);
}

int roundedCacheMaxEntries(double value)
{
    // 100 / 64 = 1.56 rounds to 2, giving 128.
    return std::clamp(int(std::lround(value / 64)) * 64, 64, 4096);
}

} // namespace settingsSliders
