#pragma once

#include <QString>

#include <array>

// One of the dice card's quick choices of count and faces.
struct DiceQuickPreset {
    QString label;
    int count = 1;
    int faces = 6;
};

// The six quick choices, in the order the card shows them.
inline const std::array<DiceQuickPreset, 6>& diceQuickPresets()
{
    static const std::array<DiceQuickPreset, 6> presets{{
        {QStringLiteral("1d6"), 1, 6},
        {QStringLiteral("2d6"), 2, 6},
        {QStringLiteral("3d6"), 3, 6},
        {QStringLiteral("1d100"), 1, 100},
        {QStringLiteral("2d100"), 2, 100},
        {QStringLiteral("3d100"), 3, 100},
    }};
    return presets;
}
