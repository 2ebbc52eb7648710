/*
 * Derives the nine semantic colours from a scheme and blends two sets of them for a theme change.
 * fromScheme fills every field, and lerp and operator== go through the same fields, so a new
 * colour has to be added in all three as well as in the class.
 */
#include "theme/pelorand_semantic_colors.h"

#include "theme/color/color_scheme.h"

namespace {

QColor lerpColor(const QColor& a, const QColor& b, double t)
{
    // Plain linear mix per channel, alpha included: 0.2 towards 0.6 at t = 0.5 gives 0.4. t is not
    // clamped here.
    const auto mix = [t](float x, float y) { return x + (y - x) * static_cast<float>(t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
                            mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
}

} // namespace

PelorandSemanticColors PelorandSemanticColors::fromScheme(const ColorScheme& scheme)
{
    // A scheme without a tertiary colour falls back to the secondary one.
    const QColor tertiary = scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
    PelorandSemanticColors colors;
    colors.ownMessageAccent = scheme.primary;
    colors.otherMessageAccent = tertiary;
    colors.mentionAction = scheme.primary;
    colors.mentionLink = tertiary;
    colors.voteLeadingTone = tertiary;
    colors.voteTrailingTone = scheme.secondary;
    // The picture colours and the scrim do not depend on the scheme, so they are the same in light
    // and dark themes.
    colors.imageShade = QColor(Qt::black);
    colors.onImageIcon = QColor(Qt::white);
    // 0.54 * 255 = 137.7, rounded to an alpha of 138.
    colors.scrim = QColor(0, 0, 0, qRound(0.54 * 255));
    return colors;
}

PelorandSemanticColors PelorandSemanticColors::lerp(const ThemeExtension* other, double t) const
{
    // The cast also gives null for a null other, which then returns this set unchanged.
    const auto* to = dynamic_cast<const PelorandSemanticColors*>(other);
    if (!to) {
        return *this;
    }
    PelorandSemanticColors result;
    result.ownMessageAccent = lerpColor(ownMessageAccent, to->ownMessageAccent, t);
    result.otherMessageAccent = lerpColor(otherMessageAccent, to->otherMessageAccent, t);
    result.mentionAction = lerpColor(mentionAction, to->mentionAction, t);
    result.mentionLink = lerpColor(mentionLink, to->mentionLink, t);
    result.voteLeadingTone = lerpColor(voteLeadingTone, to->voteLeadingTone, t);
    result.voteTrailingTone = lerpColor(voteTrailingTone, to->voteTrailingTone, t);
    result.imageShade = lerpColor(imageShade, to->imageShade, t);
    result.onImageIcon = lerpColor(onImageIcon, to->onImageIcon, t);
    result.scrim = lerpColor(scrim, to->scrim, t);
    return result;
}

bool PelorandSemanticColors::operator==(const PelorandSemanticColors& other) const
{
    // QColor compares exactly, with no tolerance, so a blended set equals its target only if every
    // channel lands on the same stored value.
    return ownMessageAccent == other.ownMessageAccent &&
           otherMessageAccent == other.otherMessageAccent && mentionAction == other.mentionAction &&
           mentionLink == other.mentionLink && voteLeadingTone == other.voteLeadingTone &&
           voteTrailingTone == other.voteTrailingTone && imageShade == other.imageShade &&
           onImageIcon == other.onImageIcon && scrim == other.scrim;
}
