#pragma once

#include <QColor>

// The CAM16 colour appearance model under the default viewing conditions (sRGB, D65, an
// adapting luminance of 200/pi * Y(L* 50), a mid-grey background and an average surround).
class Cam16 {
public:
    static Cam16 fromArgb(QRgb argb);
    // From lightness J, chroma C and hue h in degrees.
    static Cam16 fromJch(double j, double chroma, double hue);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double j() const { return m_j; }

    // The sRGB colour this appearance is seen as; channels outside the gamut are clamped.
    QRgb toArgb() const;
    // Perceptual distance in the CAM16-UCS space.
    double distance(const Cam16& other) const;

private:
    double m_hue = 0;
    double m_chroma = 0;
    double m_j = 0;
    double m_jstar = 0;
    double m_astar = 0;
    double m_bstar = 0;
};
