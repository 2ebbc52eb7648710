/*
 * Converts between sRGB and the CAM16 appearance model. fromArgb runs the model forwards and
 * toArgb runs it backwards, both with one shared set of viewing constants, which is what makes
 * them inverses. fromArgb and fromJch also fill the starred UCS coordinates that distance
 * compares. A change to a coefficient or step in one direction needs the matching change in the
 * other.
 */
#include "theme/color/cam16.h"

#include "theme/color/color_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct ViewingConditions {
    double n = 0;
    double aw = 0;
    double nbb = 0;
    double ncb = 0;
    double c = 0;
    double nc = 0;
    double rgbD[3] = {0, 0, 0};
    double fl = 0;
    double flRoot = 0;
    double z = 0;
};

// Works out the constants that depend on the surroundings and not on the colour. With surround
// 2.0, f is 1.0, so c is 0.69 and nc is 1.0; n comes to about 0.184 and z to about 1.91.
ViewingConditions makeDefaultConditions()
{
    const double whitePoint[3] = {95.047, 100.0, 108.883};
    const double adaptingLuminance =
        (200.0 / std::numbers::pi) * colorMath::yFromLstar(50.0) / 100.0;
    const double surround = 2.0;
    const double backgroundLstar = 50.0;

    const double rW =
        whitePoint[0] * 0.401288 + whitePoint[1] * 0.650173 - whitePoint[2] * 0.051461;
    const double gW =
        -whitePoint[0] * 0.250268 + whitePoint[1] * 1.204414 + whitePoint[2] * 0.045854;
    const double bW =
        -whitePoint[0] * 0.002079 + whitePoint[1] * 0.048952 + whitePoint[2] * 0.953127;

    ViewingConditions vc;
    const double f = 0.8 + surround / 10.0;
    vc.c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0)
                    : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
    // Degree of adaptation to the white point, about 0.845 for these conditions.
    double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    d = std::clamp(d, 0.0, 1.0);
    vc.nc = f;
    // Blends full adaptation, which would scale the white's response to 100, with none, which
    // would leave it as it is.
    vc.rgbD[0] = d * (100.0 / rW) + 1.0 - d;
    vc.rgbD[1] = d * (100.0 / gW) + 1.0 - d;
    vc.rgbD[2] = d * (100.0 / bW) + 1.0 - d;
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4F = 1.0 - k4;
    vc.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    vc.n = colorMath::yFromLstar(backgroundLstar) / whitePoint[1];
    vc.z = 1.48 + std::sqrt(vc.n);
    vc.nbb = 0.725 / std::pow(vc.n, 0.2);
    vc.ncb = vc.nbb;
    const double white[3] = {rW, gW, bW};
    double rgbA[3];
    // The white point passes through the same compression as a colour in fromArgb, so that aw is
    // the response at which J reaches 100.
    for (int i = 0; i < 3; ++i) {
        const double factor = std::pow(vc.fl * vc.rgbD[i] * white[i] / 100.0, 0.42);
        rgbA[i] = 400.0 * factor / (factor + 27.13);
    }
    vc.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * vc.nbb;
    vc.flRoot = std::pow(vc.fl, 0.25);
    return vc;
}

const ViewingConditions& conditions()
{
    // Computed once, on first use, and then shared by all conversions.
    static const ViewingConditions vc = makeDefaultConditions();
    return vc;
}

double sanitizeDegrees(double degrees)
{
    // fmod keeps the sign of its argument, so -30 stays -30 and needs the extra turn to become
    // 330; 370 becomes 10.
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

double signum(double value)
{
    return value < 0 ? -1.0 : (value > 0 ? 1.0 : 0.0);
}

} // namespace

Cam16 Cam16::fromArgb(QRgb argb)
{
    const ViewingConditions& vc = conditions();
    double x = 0;
    double y = 0;
    double z = 0;
    colorMath::xyzFromArgb(argb, x, y, z);

    const double rC = 0.401288 * x + 0.650173 * y - 0.051461 * z;
    const double gC = -0.250268 * x + 1.204414 * y + 0.045854 * z;
    const double bC = -0.002079 * x + 0.048952 * y + 0.953127 * z;
    const double cone[3] = {vc.rgbD[0] * rC, vc.rgbD[1] * gC, vc.rgbD[2] * bC};
    double adapted[3];
    for (int i = 0; i < 3; ++i) {
        // The power is taken of the magnitude and the sign put back afterwards, because a negative
        // base with a fractional exponent gives NaN.
        const double af = std::pow(vc.fl * std::abs(cone[i]) / 100.0, 0.42);
        adapted[i] = signum(cone[i]) * 400.0 * af / (af + 27.13);
    }
    const double rA = adapted[0];
    const double gA = adapted[1];
    const double bA = adapted[2];

    const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;

    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / std::numbers::pi);
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);

    // A full turn leaves the cosine below unchanged, so toArgb gets the same eHue from the plain
    // hue.
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * std::numbers::pi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // The 0.305 keeps the divisor above zero for black, where a, b and u are all 0; t, and with it
    // the chroma, then becomes 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double chroma = alpha * std::sqrt(j / 100.0);

    Cam16 cam;
    cam.m_hue = hue;
    cam.m_chroma = chroma;
    cam.m_j = j;
    const double m = chroma * vc.flRoot;
    const double mstar = 1.0 / 0.0228 * std::log1p(0.0228 * m);
    const double hueRadians = hue * std::numbers::pi / 180.0;
    // Lightness is bent for the UCS space but keeps its ends: J 0 gives 0, 50 gives about 63 and
    // 100 gives 100.
    cam.m_jstar = (1.0 + 100.0 * 0.007) * j / (1.0 + 0.007 * j);
    cam.m_astar = mstar * std::cos(hueRadians);
    cam.m_bstar = mstar * std::sin(hueRadians);
    return cam;
}

// Wraps the hue but stores J and chroma as given, without checking that sRGB can show the result;
// the clamping happens in toArgb. The UCS formulas must stay equal to those in fromArgb, or
// distances between the two kinds of object would be wrong.
Cam16 Cam16::fromJch(double j, double chroma, double hue)
{
    const ViewingConditions& vc = conditions();
    Cam16 cam;
    cam.m_hue = sanitizeDegrees(hue);
    cam.m_chroma = chroma;
    cam.m_j = j;
    const double m = chroma * vc.flRoot;
    const double mstar = 1.0 / 0.0228 * std::log1p(0.0228 * m);
    const double hueRadians = cam.m_hue * std::numbers::pi / 180.0;
    cam.m_jstar = (1.0 + 100.0 * 0.007) * j / (1.0 + 0.007 * j);
    cam.m_astar = mstar * std::cos(hueRadians);
    cam.m_bstar = mstar * std::sin(hueRadians);
    return cam;
}

QRgb Cam16::toArgb() const
{
    const ViewingConditions& vc = conditions();
    // Avoids dividing by zero for black. With alpha 0, a and b below also become 0 and the three
    // responses are equal, which yields a neutral colour.
    const double alpha = (m_chroma == 0.0 || m_j == 0.0) ? 0.0 : m_chroma / std::sqrt(m_j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hRad = m_hue * std::numbers::pi / 180.0;
    const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(m_j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hRad);
    const double hCos = std::cos(hRad);
    // Solves the forward equation for t to recover the length of the (a, b) vector; the hue
    // supplies its direction.
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    const double adapted[3] = {
        (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
        (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
        (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0,
    };
    double cone[3];
    for (int i = 0; i < 3; ++i) {
        // Undoes the 400 * af / (af + 27.13) compression. The lower bound of 0 keeps the
        // fractional power from seeing a negative base when a response exceeds 400.
        const double base =
            std::max(0.0, 27.13 * std::abs(adapted[i]) / (400.0 - std::abs(adapted[i])));
        cone[i] = signum(adapted[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42) / vc.rgbD[i];
    }
    const double x = 1.86206786 * cone[0] - 1.01125463 * cone[1] + 0.14918677 * cone[2];
    const double y = 0.38752654 * cone[0] + 0.62144744 * cone[1] - 0.00897398 * cone[2];
    const double z = -0.01584150 * cone[0] - 0.03412294 * cone[1] + 1.04996444 * cone[2];
    return colorMath::argbFromXyz(x, y, z);
}

double Cam16::distance(const Cam16& other) const
{
    const double dJ = m_jstar - other.m_jstar;
    const double dA = m_astar - other.m_astar;
    const double dB = m_bstar - other.m_bstar;
    // The power compresses large differences: a straight-line distance of 10 comes out as about 6.
    return 1.41 * std::pow(std::sqrt(dJ * dJ + dA * dA + dB * dB), 0.63);
}
