/*
 * Derives all colour roles from one seed colour. The seed is reduced to its hue, six tonal
 * palettes are made from that, and each role then picks a tone from 0 (black) to 100 (white)
 * according to the brightness. Light and dark schemes share the same palettes and differ only in
 * the tones chosen.
 */
#include "theme/color/color_scheme.h"

#include "theme/color/hct.h"
#include "theme/color/tonal_palette.h"

namespace {

struct Palettes {
    TonalPalette primary;
    TonalPalette secondary;
    TonalPalette tertiary;
    TonalPalette neutral;
    TonalPalette neutralVariant;
    TonalPalette error;
};

// Only the seed's hue matters: its own chroma and tone are dropped, so a pale and a vivid seed of
// equal hue give the same palettes. The error palette has a fixed hue and does not follow the seed
// at all.
Palettes palettesFromSeed(const QColor& seed)
{
    const Hct hct = Hct::fromArgb(seed.rgb());
    const double hue = hct.hue();
    return Palettes{
        TonalPalette(hue, 36.0), TonalPalette(hue, 16.0), TonalPalette(hue + 60.0, 24.0),
        TonalPalette(hue, 6.0),  TonalPalette(hue, 8.0),  TonalPalette(25.0, 84.0),
    };
}

// Tones of the accent roles: base, on-base, container, on-container.
struct AccentTones {
    int base;
    int onBase;
    int container;
    int onContainer;
};

} // namespace

ColorScheme ColorScheme::fromSeed(const QColor& seed, Brightness brightness)
{
    const Palettes p = palettesFromSeed(seed);
    const bool dark = brightness == Brightness::dark;
    // Each colour and the text on it lie at least 60 tones apart, for example 40 and 100 in light
    // or 30 and 90 in dark; keep such gaps to keep text readable.
    const AccentTones accent = dark ? AccentTones{80, 20, 30, 90} : AccentTones{40, 100, 90, 10};

    ColorScheme s;
    s.brightness = brightness;

    s.primary = p.primary.tone(accent.base);
    s.onPrimary = p.primary.tone(accent.onBase);
    s.primaryContainer = p.primary.tone(accent.container);
    s.onPrimaryContainer = p.primary.tone(accent.onContainer);
    // Takes the base tone of the opposite brightness, since it is meant for the inverse surface.
    s.inversePrimary = p.primary.tone(dark ? 40 : 80);
    s.secondary = p.secondary.tone(accent.base);
    s.onSecondary = p.secondary.tone(accent.onBase);
    s.secondaryContainer = p.secondary.tone(accent.container);
    s.onSecondaryContainer = p.secondary.tone(accent.onContainer);
    s.tertiary = p.tertiary.tone(accent.base);
    s.onTertiary = p.tertiary.tone(accent.onBase);
    s.tertiaryContainer = p.tertiary.tone(accent.container);
    s.onTertiaryContainer = p.tertiary.tone(accent.onContainer);
    s.error = p.error.tone(accent.base);
    s.onError = p.error.tone(accent.onBase);
    s.errorContainer = p.error.tone(accent.container);
    s.onErrorContainer = p.error.tone(accent.onContainer);

    s.surface = p.neutral.tone(dark ? 6 : 98);
    s.onSurface = p.neutral.tone(dark ? 90 : 10);
    s.surfaceVariant = p.neutralVariant.tone(dark ? 30 : 90);
    s.onSurfaceVariant = p.neutralVariant.tone(dark ? 80 : 30);
    s.surfaceDim = p.neutral.tone(dark ? 6 : 87);
    s.surfaceBright = p.neutral.tone(dark ? 24 : 98);
    // The container steps move away from the lowest one in both modes: up from 4 to 22 in dark,
    // down from 100 to 90 in light.
    s.surfaceContainerLowest = p.neutral.tone(dark ? 4 : 100);
    s.surfaceContainerLow = p.neutral.tone(dark ? 10 : 96);
    s.surfaceContainer = p.neutral.tone(dark ? 12 : 94);
    s.surfaceContainerHigh = p.neutral.tone(dark ? 17 : 92);
    s.surfaceContainerHighest = p.neutral.tone(dark ? 22 : 90);
    // Copies a finished role, so primary has to be assigned before this.
    s.surfaceTint = s.primary;
    s.inverseSurface = p.neutral.tone(dark ? 90 : 20);
    s.onInverseSurface = p.neutral.tone(dark ? 20 : 95);

    s.outline = p.neutralVariant.tone(dark ? 60 : 50);
    s.outlineVariant = p.neutralVariant.tone(dark ? 30 : 80);
    s.shadow = p.neutral.tone(0);
    s.scrim = p.neutral.tone(0);
    return s;
}
