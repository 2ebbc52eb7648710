#pragma once

#include <QString>

// The font family of the program's text: Noto Sans SC (installed as "Noto Sans CJK SC" on
// many systems), or the system's default family when neither is present. Needs a
// QGuiApplication.
namespace appFonts {

QString textFamily();

} // namespace appFonts
