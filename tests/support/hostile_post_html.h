#pragma once

#include <QString>

// Post bodies made to stall a renderer, for the tests, the fuzz seeds' makers and the demo
// forum. Each is cheap to make and reads as the forum would deliver it.
namespace hostilePostHtml {

// One paragraph holding a single word of `length` Latin letters, with no place to break.
QString unbrokenWord(qsizetype length);
// Ordinary Chinese paragraphs, each a few hundred characters, up to about `bytes` of UTF-8.
QString longArticle(qsizetype bytes);
// A dice element with `results` results (each 1 to 6) and their sum, in a paragraph.
QString diceWithResults(int results);
// `depth` details elements, each inside the one before, each with a summary.
QString nestedDetails(int depth);
// A card link whose title is `length` characters long.
QString longCardTitle(qsizetype length);
// `depth` tables, each in a cell of the one before, with a word in the innermost cell.
QString nestedTables(int depth);
// `count` paragraph end tags without a paragraph to end, between two short paragraphs.
QString strayParagraphEnds(int count);

} // namespace hostilePostHtml
