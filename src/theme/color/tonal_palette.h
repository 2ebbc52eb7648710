#pragma once

#include <QColor>

// All tones (0 = black .. 100 = white) of one hue at one chroma.
class TonalPalette {
public:
    TonalPalette() = default;
    TonalPalette(double hue, double chroma);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

    QColor tone(int tone) const;

private:
    double m_hue = 0;
    double m_chroma = 0;
};
