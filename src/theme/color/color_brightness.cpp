/*
 * Classifies a colour by its relative luminance, after undoing the sRGB encoding of each channel;
 * alpha plays no part.
 */
#include "theme/color/color_brightness.h"

#include <cmath>

namespace {

double linearChannel(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

Brightness estimateBrightnessForColor(const QColor& color)
{
    const double luminance = 0.2126 * linearChannel(color.redF()) +
                             0.7152 * linearChannel(color.greenF()) +
                             0.0722 * linearChannel(color.blueF());
    constexpr double kThreshold = 0.15;
    // Squaring puts the switch at a luminance of about 0.337, so mid-grey 0x808080, at about
    // 0.216, counts as dark.
    return (luminance + 0.05) * (luminance + 0.05) > kThreshold ? Brightness::light
                                                                : Brightness::dark;
}
