#pragma once

#include <QString>

// What the HTML parser makes of characters standing in a document's text or attribute values,
// for text that reaches a document another way (by a character reference, or written out from
// a tree) and must read back as it was read.

// Whether the parser reads this character, standing in the text itself, as U+FFFD: NUL,
// controls other than white space, and noncharacters.
bool isReadAsReplacement(char32_t c);

// The text with every character the parser reads as U+FFFD replaced by U+FFFD, and each
// carriage return (alone or before a line feed) as the one line feed the parser reads it as; the
// text itself when it holds neither.
QString withParserReplacements(const QString& text);
