#pragma once

#include <QColor>

struct ColorScheme;

// The accent of a "me" page entry.
enum class MeFeatureTone { primary, secondary, tertiary };

struct MeFeatureAccentColors {
    QColor foreground;
    QColor background;
};

// The tone's colour on its container colour at 90 % (the container falls back to the colour
// itself, and tertiary to secondary, where the scheme has none).
MeFeatureAccentColors resolveMeFeatureTone(MeFeatureTone tone, const ColorScheme& scheme);
