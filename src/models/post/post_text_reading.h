#pragma once

#include <QString>

class QTextDocument;

namespace postText {

// The text of a post document between two positions as a reader expects it copied:
// paragraphs and line breaks on lines of their own, the cells of a table row separated by
// tabs, list markers in front of their items, inline images as their alt text. The empty
// blocks a document keeps around its tables are left out.
QString readerText(const QTextDocument& document, int start, int end);
QString readerText(const QTextDocument& document);

} // namespace postText
