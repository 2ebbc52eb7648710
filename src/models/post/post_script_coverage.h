#pragma once

#include <QString>

namespace postScripts {

// The text with every letter of a script that needs OpenType shaping and that no installed
// font supports replaced by U+FFFD. Such a letter draws as a missing glyph either way, but
// laying it out makes Qt open every fallback font, again for each font size and style: about
// a second per post on a machine without fonts for Indic scripts. Scripts some font
// supports are left alone.
QString withUnshapeableLettersReplaced(QString text);

} // namespace postScripts
