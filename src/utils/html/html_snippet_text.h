#pragma once

#include <QString>
#include <QStringView>

// Most of a snippet that htmlSnippetText reads, in UTF-16 code units.
inline constexpr qsizetype kHtmlSnippetMaxSource = qsizetype(1) << 20;

// The flowing plain text of a short HTML snippet (a search hit's highlighted title or excerpt),
// read in one pass without building a tree, so neither size nor nesting can make it slow:
// - a <br> and the end tags </p>, </div> and </li> count as white space;
// - every other tag, comment, doctype and processing instruction goes; a tag cut off by the end
//   of the snippet goes too; a "<" that starts no tag is text;
// - character references are decoded;
// - runs of white space become one space and both ends are trimmed (U+FEFF included).
// Reads at most maxSource code units and stops once the text holds more than 2 * maxLength, so
// a caller that shows maxLength of it sees where it was cut.
QString htmlSnippetText(QStringView html, qsizetype maxLength,
                        qsizetype maxSource = kHtmlSnippetMaxSource);
