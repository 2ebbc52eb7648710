#pragma once

#include "theme/app_icons.h"

// Glyphs of the carried Material Design Icons font that only the user pages draw.
namespace userPageIcons {

inline constexpr appIcons::Glyph accountCircle = 0xF0009;
inline constexpr appIcons::Glyph accountGroup = 0xF0849;
inline constexpr appIcons::Glyph accountPlus = 0xF0014;
inline constexpr appIcons::Glyph accountSearch = 0xF0016;
inline constexpr appIcons::Glyph bellOutline = 0xF009C;
inline constexpr appIcons::Glyph bookmark = 0xF00C0;
inline constexpr appIcons::Glyph cog = 0xF0493;
inline constexpr appIcons::Glyph noteEditOutline = 0xF1782;
inline constexpr appIcons::Glyph swapHorizontal = 0xF04E1;
inline constexpr appIcons::Glyph sync = 0xF04E6;

} // namespace userPageIcons
