/*
 * Picks a pair of foreground and background colours from the scheme for a tone, filling in for
 * colours the scheme leaves invalid.
 */
#include "widgets/user/me_feature_tone.h"

#include "theme/color/color_scheme.h"

namespace {

MeFeatureAccentColors accent(QColor foreground, QColor container)
{
    if (!container.isValid()) {
        container = foreground;
    }
    // Replaces whatever alpha the container had; the foreground keeps its own.
    container.setAlphaF(0.9);
    return {foreground, container};
}

} // namespace

MeFeatureAccentColors resolveMeFeatureTone(MeFeatureTone tone, const ColorScheme& scheme)
{
    switch (tone) {
    case MeFeatureTone::primary:
        return accent(scheme.primary, scheme.primaryContainer);
    case MeFeatureTone::secondary:
        return accent(scheme.secondary, scheme.secondaryContainer);
    case MeFeatureTone::tertiary:
        // Both colours move to secondary together, so the pair still matches.
        if (!scheme.tertiary.isValid()) {
            return accent(scheme.secondary, scheme.secondaryContainer);
        }
        return accent(scheme.tertiary, scheme.tertiaryContainer);
    }
    // Reached only by a value outside the enumerators.
    return accent(scheme.primary, scheme.primaryContainer);
}
