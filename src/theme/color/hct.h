#pragma once

#include <QColor>

// Hue and chroma from CAM16 with the tone of CIE L*: a colour space where equal tone
// differences mean equal contrast, whatever the hue.
class Hct {
public:
    static Hct fromArgb(QRgb argb);

    // The sRGB colour with this hue and tone and the chroma closest to the one asked for.
    static QRgb solve(double hue, double chroma, double tone);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }

private:
    double m_hue = 0;
    double m_chroma = 0;
    double m_tone = 0;
};
