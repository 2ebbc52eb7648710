#pragma once

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <optional>

// The normalisation rules of the settings fields. Each rule turns any value, stored or entered,
// into one the program accepts; the table of fields names one rule per field.
namespace appSettingsRules {

// Keeps the value as it is.
struct AsIs {
    template <typename T>
    T operator()(T value) const
    {
        return value;
    }
};
inline constexpr AsIs asIs{};

// Clamps a whole number into [low, high].
struct ClampedTo {
    int low;
    int high;

    int operator()(int value) const { return std::clamp(value, low, high); }
};
constexpr ClampedTo clampedTo(int low, int high)
{
    return {low, high};
}

// A text scale: clamped into [0.85, 1.35]; a value that is not finite is 1.
struct FontScale {
    double operator()(double value) const;
};
inline constexpr FontScale fontScale{};

// A width factor: clamped into [low, high] (a value that is not finite is low), then rounded to a
// step of 0.05, halves away from zero, to exactly the two-decimal number.
struct WidthFactor {
    double low;
    double high;

    double operator()(double value) const;
};
constexpr WidthFactor widthFactor(double low, double high)
{
    return {low, high};
}

// The nearest of a few ascending choices, the lower one on a tie; a value outside their range
// first becomes the nearest end.
template <std::size_t N>
struct NearestOf {
    std::array<int, N> choices;

    int operator()(int value) const
    {
        const int clamped = std::clamp(value, choices.front(), choices.back());
        int best = choices.front();
        for (const int choice : choices) {
            if (std::abs(choice - clamped) < std::abs(best - clamped)) {
                best = choice;
            }
        }
        return best;
    }
};
template <typename... Choices>
constexpr NearestOf<sizeof...(Choices)> nearestOf(Choices... choices)
{
    return {{choices...}};
}

// A colour value made fully opaque.
struct Opaque {
    quint32 operator()(quint32 value) const { return value | 0xFF000000u; }
};
inline constexpr Opaque opaque{};

// A text trimmed of blanks and U+FEFF; one that trims to nothing is absent.
struct TrimmedOrAbsent {
    std::optional<QString> operator()(const std::optional<QString>& value) const;
};
inline constexpr TrimmedOrAbsent trimmedOrAbsent{};

} // namespace appSettingsRules
