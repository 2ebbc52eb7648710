#pragma once

#include "theme/app_icons.h"

// Glyphs of the carried icon font that only the publish options dialog draws.
namespace publishOptionsGlyphs {

inline constexpr appIcons::Glyph viewDashboardOutline = 0xF0A1D;
inline constexpr appIcons::Glyph earth = 0xF01E7;
inline constexpr appIcons::Glyph accountLockOutline = 0xF115F;
inline constexpr appIcons::Glyph send = 0xF048A;

inline constexpr appIcons::Glyph all[] = {viewDashboardOutline, earth, accountLockOutline, send};

} // namespace publishOptionsGlyphs
