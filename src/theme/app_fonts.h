#pragma once

#include <QString>
#include <QStringList>

// The fonts of the program. The text font (Noto Sans CJK, regular and bold, with its
// Simplified Chinese face) and the icon font travel inside the program as resources under
// ":/bundle/fonts/", so that every platform shows the same text and icons. Builds without them
// (tests) use what the system has. Needs a QGuiApplication.
namespace appFonts {

inline constexpr const char* carriedFontFolder = ":/bundle/fonts";

// Registers the carried fonts with the font database; later calls do nothing. Answers the
// families that were added (empty when the program carries none).
QStringList registerCarriedFonts();

// Noto Sans SC (named "Noto Sans CJK SC" in the carried collection), or the system's default
// family when neither the program nor the system has it.
QString textFamily();

// The family name of the Material Design Icons font (appIcons draws the carried one).
QString iconFamily();

} // namespace appFonts
