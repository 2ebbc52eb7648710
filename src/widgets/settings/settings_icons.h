/*
 * Gives names to font code points so that the settings widgets can pass a glyph without repeating
 * its number. Every value lies above 0xFFFF, so in UTF-16 text such as a QString it takes a
 * surrogate pair: 0xF002A becomes 0xDB80 0xDC2A.
 */
#pragma once

#include "theme/app_icons.h"

// Glyphs of the carried Material Design Icons font that only the settings screens draw.
namespace settingsIcons {

inline constexpr appIcons::Glyph alertOutline = 0xF002A;
inline constexpr appIcons::Glyph broom = 0xF00E2;
inline constexpr appIcons::Glyph calendar = 0xF00ED;
inline constexpr appIcons::Glyph cloudOutline = 0xF0163;
inline constexpr appIcons::Glyph cogOutline = 0xF08BB;
inline constexpr appIcons::Glyph contentSaveOutline = 0xF0818;
inline constexpr appIcons::Glyph database = 0xF01BC;
inline constexpr appIcons::Glyph fileDocumentOutline = 0xF09EE;
// The jump log folder tile passes this one to SettingsActionTile::icon, which draws it in the
// primary colour.
inline constexpr appIcons::Glyph folderOutline = 0xF0256;
inline constexpr appIcons::Glyph formatSize = 0xF027F;
inline constexpr appIcons::Glyph formatText = 0xF0284;
inline constexpr appIcons::Glyph formatTitle = 0xF05F4;
inline constexpr appIcons::Glyph gavel = 0xF029B;
inline constexpr appIcons::Glyph logout = 0xF0343;
inline constexpr appIcons::Glyph palette = 0xF03D8;
inline constexpr appIcons::Glyph restore = 0xF099B;
inline constexpr appIcons::Glyph scaleBalance = 0xF05D1;
inline constexpr appIcons::Glyph tagOutline = 0xF04FC;
inline constexpr appIcons::Glyph tune = 0xF062E;

} // namespace settingsIcons
