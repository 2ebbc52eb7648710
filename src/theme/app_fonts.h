#pragma once

#include <QString>
#include <QStringList>

// The fonts of the program. The text font (Noto Sans CJK, regular and bold, with its
// Simplified Chinese face) and the icon font travel inside the program as resources under
// ":/bundle/fonts/", so that every platform shows the same text and icons. Builds without them
// (tests) use what the system has. Needs a QGuiApplication.
namespace appFonts {

inline constexpr const char* carriedFontFolder = ":/bundle/fonts";

// Registers the carried fonts with the font database; later calls do nothing. A carried file
// whose face the system already has (same family and style) stays unread: the system's copy
// shows the same text, and reading the collection costs start-up time and memory. Answers the
// families that were added (empty when the program carries none or needs none of them).
QStringList registerCarriedFonts();

// The names of the carried font files to register when the system has the text family in the
// styles given: those whose style it lacks.
QStringList carriedFilesNeeded(const QStringList& installedStyles);

// Noto Sans SC (named "Noto Sans CJK SC" in the carried collection), or the system's default
// family when neither the program nor the system has it.
QString textFamily();

// The family name of the Material Design Icons font (appIcons draws the carried one).
QString iconFamily();

} // namespace appFonts
