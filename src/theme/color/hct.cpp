/*
 * Solves a hue, chroma and tone for an sRGB colour by two nested bisections. Hct::solve narrows
 * the chroma, and for each candidate findByJ narrows the CAM16 lightness until the clipped colour
 * has the wanted tone. A chroma that does not fit at that tone gives no result, which tells solve
 * to go lower.
 */
#include "theme/color/hct.h"

#include "theme/color/cam16.h"
#include "theme/color/color_math.h"

#include <cmath>
#include <optional>

namespace {

// Searches the lightness J whose in-gamut colour has the tone asked for and keeps the hue
// and chroma; answers nothing when the gamut cannot hold that chroma at that tone.
std::optional<Cam16> findByJ(double hue, double chroma, double tone)
{
    double low = 0.0;
    double high = 100.0;
    double bestDeltaL = 1000.0;
    double bestDeltaE = 1000.0;
    std::optional<Cam16> best;
    // Halving 100 down to 0.01 takes 14 steps, which bounds the search.
    while (std::abs(low - high) > 0.01) {
        const double mid = low + (high - low) / 2.0;
        const QRgb clipped = Cam16::fromJch(mid, chroma, hue).toArgb();
        const double clippedTone = colorMath::lstarFromArgb(clipped);
        const double deltaL = std::abs(tone - clippedTone);
        if (deltaL < 0.2) {
            const Cam16 clippedCam = Cam16::fromArgb(clipped);
            const double deltaE =
                clippedCam.distance(Cam16::fromJch(clippedCam.j(), clippedCam.chroma(), hue));
            // Clipping to sRGB can shift the hue, so a candidate counts only if it lies within 1.0
            // of the same colour at the exact hue.
            if (deltaE <= 1.0 && deltaE <= bestDeltaE) {
                bestDeltaL = deltaL;
                bestDeltaE = deltaE;
                best = clippedCam;
            }
        }
        if (bestDeltaL == 0.0 && bestDeltaE == 0.0) {
            break;
        }
        if (clippedTone < tone) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return best;
}

} // namespace

Hct Hct::fromArgb(QRgb argb)
{
    const Cam16 cam = Cam16::fromArgb(argb);
    Hct hct;
    hct.m_hue = cam.hue();
    hct.m_chroma = cam.chroma();
    hct.m_tone = colorMath::lstarFromArgb(argb);
    return hct;
}

QRgb Hct::solve(double hue, double chroma, double tone)
{
    // Near black and white only grey is left: a tone of 0.4 rounds to 0 and 99.5 to 100.
    if (chroma < 1.0 || std::round(tone) <= 0.0 || std::round(tone) >= 100.0) {
        return colorMath::argbFromLstar(tone);
    }
    // fmod keeps the sign, so -30 needs the step up to 330.
    hue = std::fmod(hue, 360.0);
    if (hue < 0) {
        hue += 360.0;
    }
    // Bisect on chroma: the largest chroma not above the one asked for that fits the gamut.
    double high = chroma;
    double mid = chroma;
    double low = 0.0;
    bool firstLoop = true;
    std::optional<Cam16> answer;
    while (std::abs(low - high) >= 0.4) {
        const std::optional<Cam16> possible = findByJ(hue, mid, tone);
        // The first pass tries the full chroma and returns at once if it fits; otherwise 48 goes
        // on with 24.
        if (firstLoop) {
            if (possible) {
                return possible->toArgb();
            }
            firstLoop = false;
            mid = low + (high - low) / 2.0;
            continue;
        }
        if (!possible) {
            high = mid;
        } else {
            answer = possible;
            low = mid;
        }
        mid = low + (high - low) / 2.0;
    }
    return answer ? answer->toArgb() : colorMath::argbFromLstar(tone);
}
