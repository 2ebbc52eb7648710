#pragma once

#include <QString>

// How the settings screens' sliders turn positions into values and values into text.
namespace settingsSliders {

// Slider positions per unit of a scale or factor slider: steps of 0.05.
inline constexpr int kFractionStepsPerUnit = 20;
inline constexpr double kFontScaleMinimum = 0.85;
inline constexpr double kFontScaleMaximum = 1.35;
inline constexpr double kTriggerMinimum = 0.6;
inline constexpr double kTriggerMaximum = 1.8;
inline constexpr double kTargetMinimum = 0.35;
inline constexpr double kTargetMaximum = 0.7;

// The value with two decimals and "x": 1.05 gives "1.05x".
QString formatScale(double value);
// round((maximum - minimum) / 0.05), or 0 (no divisions) below 1.
int fractionDivisions(double minimum, double maximum);
// The slider position of a value, rounded to the slider's steps.
int fractionPosition(double value);

// The reply locator's sliders: the budget rounded, the stride rounded to tens in 20..300, the
// cache limit rounded to multiples of 64 in 64..4096.
int roundedProbeBudget(double value);
int roundedCoarseProbeStride(double value);
int roundedCacheMaxEntries(double value);

} // namespace settingsSliders
