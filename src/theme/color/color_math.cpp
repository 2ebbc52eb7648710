/*
 * Provides the conversions between sRGB, XYZ and L* that the colour models build on. Colours are
 * decoded to linear light, mixed into XYZ by a matrix, and go back through the inverse matrix and
 * encoding. XYZ and linear light run from 0 to about 100 here, so the L* helpers divide by 100
 * first. Alpha is ignored on input and opaque on output.
 */
#include "theme/color/color_math.h"

#include <algorithm>
#include <cmath>

namespace colorMath {

namespace {

constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

// The straight segment avoids the steep cube root near black; both branches give 6/29 at kEpsilon,
// so they join without a step.
double labF(double t)
{
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

double labInvF(double ft)
{
    // Testing the cube against kEpsilon switches branches at the same point as labF.
    const double cube = ft * ft * ft;
    return cube > kEpsilon ? cube : (116.0 * ft - 16.0) / kKappa;
}

} // namespace

double linearized(int channel)
{
    const double normalized = channel / 255.0;
    if (normalized <= 0.040449936) {
        return normalized / 12.92 * 100.0;
    }
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

int delinearized(double linear)
{
    const double normalized = linear / 100.0;
    // Negative input, which colours outside the gamut produce, takes the linear branch and is
    // clamped to 0 instead of reaching the fractional power.
    const double encoded = normalized <= 0.0031308
                               ? normalized * 12.92
                               : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return std::clamp(static_cast<int>(std::lround(encoded * 255.0)), 0, 255);
}

QRgb argbFromXyz(double x, double y, double z)
{
    const double r = 3.2413774792388685 * x - 1.5376652402851851 * y - 0.49885366846268053 * z;
    const double g = -0.9691452513005321 * x + 1.8758853451067872 * y + 0.04156585616912061 * z;
    const double b = 0.05562093689691305 * x - 0.20395524564742123 * y + 1.0571799111220335 * z;
    return qRgb(delinearized(r), delinearized(g), delinearized(b));
}

void xyzFromArgb(QRgb argb, double& x, double& y, double& z)
{
    const double r = linearized(qRed(argb));
    const double g = linearized(qGreen(argb));
    const double b = linearized(qBlue(argb));
    x = 0.41233895 * r + 0.35762064 * g + 0.18051042 * b;
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    z = 0.01932141 * r + 0.11916382 * g + 0.95034478 * b;
}

double yFromLstar(double lstar)
{
    return 100.0 * labInvF((lstar + 16.0) / 116.0);
}

double lstarFromY(double y)
{
    return 116.0 * labF(y / 100.0) - 16.0;
}

double lstarFromArgb(QRgb argb)
{
    double x = 0;
    double y = 0;
    double z = 0;
    xyzFromArgb(argb, x, y, z);
    return lstarFromY(y);
}

QRgb argbFromLstar(double lstar)
{
    // L* 50 gives Y of about 18.4, which encodes to channel value 119.
    const int component = delinearized(yFromLstar(lstar));
    return qRgb(component, component, component);
}

double contrastRatio(QRgb a, QRgb b)
{
    double x = 0;
    double ya = 0;
    double yb = 0;
    double z = 0;
    xyzFromArgb(a, x, ya, z);
    xyzFromArgb(b, x, yb, z);
    // Sorting the luminances makes the argument order irrelevant; black and white give 1.05 / 0.05
    // = 21.
    const double lighter = std::max(ya, yb) / 100.0;
    const double darker = std::min(ya, yb) / 100.0;
    return (lighter + 0.05) / (darker + 0.05);
}

} // namespace colorMath
