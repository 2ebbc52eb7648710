#pragma once

#include <QString>
#include <QStringView>

namespace text {

// Longest single-line text kept before layout, in UTF-16 code units.
inline constexpr qsizetype kSingleLineMaxLength = 1000;

// A text from the forum made safe for one line of a view:
// - C0 and C1 control characters and DEL are dropped, and so is U+FFFD, which reading a page
//   puts where the page held such a character raw; tab, line feed, carriage return, U+2028
//   and U+2029 become a space;
// - the bidi embedding, override and isolate marks (U+202A..U+202E, U+2066..U+2069) are
//   dropped, so no text can reverse or reorder what follows it (the plain marks U+200E, U+200F
//   and U+061C stay);
// - past maxLength the text is cut, never inside a surrogate pair, and ends with "…".
// Linear in the length it reads; it stops reading once the cut is reached.
QString singleLine(QStringView value, qsizetype maxLength = kSingleLineMaxLength);

// singleLine between U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE: placed
// inside a longer message, its own direction cannot reorder the words around it.
QString isolatedSingleLine(QStringView value, qsizetype maxLength = kSingleLineMaxLength);

} // namespace text
