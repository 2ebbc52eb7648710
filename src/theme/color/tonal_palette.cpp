/*
 * Holds one hue and chroma; each tone() call solves its colour anew, uncached.
 */
#include "theme/color/tonal_palette.h"

#include "theme/color/hct.h"

TonalPalette::TonalPalette(double hue, double chroma)
    : m_hue(hue)
    , m_chroma(chroma)
{}

QColor TonalPalette::tone(int tone) const
{
    return QColor::fromRgb(Hct::solve(m_hue, m_chroma, tone));
}
