#pragma once

#include "theme/color/brightness.h"

#include <QColor>

// The Material 3 colour roles of one brightness.
struct ColorScheme {
    Brightness brightness = Brightness::light;

    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor inversePrimary;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;

    QColor surface;
    QColor onSurface;
    QColor surfaceVariant;
    QColor onSurfaceVariant;
    QColor surfaceDim;
    QColor surfaceBright;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor surfaceTint;
    QColor inverseSurface;
    QColor onInverseSurface;

    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor scrim;

    // The tonal-spot scheme of a seed colour: primary keeps the seed's hue at a moderate
    // chroma, secondary is a muted version of it, tertiary turns the hue by 60 degrees.
    static ColorScheme fromSeed(const QColor& seed, Brightness brightness);
};
