#pragma once

#include "theme/theme_extension.h"

#include <QColor>

struct ColorScheme;

// Nine named colours that views use instead of picking scheme colours themselves.
class PelorandSemanticColors final : public ThemeExtension {
public:
    QColor ownMessageAccent;
    QColor otherMessageAccent;
    QColor mentionAction;
    QColor mentionLink;
    QColor voteLeadingTone;
    QColor voteTrailingTone;
    QColor imageShade;
    QColor onImageIcon;
    QColor scrim;

    static PelorandSemanticColors fromScheme(const ColorScheme& scheme);

    // Each colour between this one (t = 0) and the other (t = 1); this one unchanged when the
    // other is not a PelorandSemanticColors.
    PelorandSemanticColors lerp(const ThemeExtension* other, double t) const;

    bool operator==(const PelorandSemanticColors& other) const;
};
