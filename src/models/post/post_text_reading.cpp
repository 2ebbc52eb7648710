/*
 * Converts a range of a post document to plain text by walking its blocks and, inside each, its
 * fragments. The separator before a block depends on how its table cell relates to that of the
 * last block written, and table filler blocks are skipped before they can add a line. Fragments
 * are clipped to the range, and special characters are normalised at the end.
 */
#include "models/post/post_text_reading.h"

#include "models/post/post_text_format.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace {

const QTextTable* tableOf(const QTextBlock& block)
{
    return block.isValid() ? QTextCursor(block).currentTable() : nullptr;
}

// The empty blocks that stand just before a table and after the last one of a document.
bool isTableFiller(const QTextBlock& block)
{
    // A block's length counts its separator, so an empty block has length 1.
    if (block.length() > 1 || tableOf(block)) {
        return false;
    }
    const QTextTable* next = tableOf(block.next());
    if (next && next->firstPosition() == block.position() + block.length()) {
        return true;
    }
    return !block.next().isValid() && tableOf(block.previous());
}

} // namespace

namespace postText {

QString readerText(const QTextDocument& document, int start, int end)
{
    QString text;
    if (start >= end) {
        return text;
    }
    bool first = true;
    QTextBlock previous;
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        if (block.position() + block.length() <= start || isTableFiller(block)) {
            continue;
        }
        if (!first) {
            const QTextTable* table = tableOf(block);
            // A tab is used only between different cells of one row; a second paragraph in the
            // same cell, or a new row, starts a new line.
            if (table && table == tableOf(previous) &&
                table->cellAt(block.position()).row() == table->cellAt(previous.position()).row() &&
                table->cellAt(block.position()).column() !=
                    table->cellAt(previous.position()).column()) {
                text += u'\t';
            } else {
                text += u'\n';
            }
        }
        first = false;
        previous = block;
        // A selection that begins inside an item leaves out its marker.
        if (block.position() >= start) {
            const QString marker = block.blockFormat().stringProperty(listMarker);
            if (!marker.isEmpty()) {
                text += marker + u' ';
            }
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from >= to) {
                continue;
            }
            const QTextCharFormat format = fragment.charFormat();
            if (format.boolProperty(addedBreak)) {
                continue;
            }
            if (format.objectType() == inlineImageObject) {
                // Each image takes one character, and neighbours with equal formats can share a
                // fragment, so the alt text is repeated per selected character.
                text += format.stringProperty(imageAlt).repeated(to - from);
                continue;
            }
            text += fragment.text().mid(from - fragment.position(), to - from);
        }
    }
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::Nbsp, u' ');
    return text;
}

QString readerText(const QTextDocument& document)
{
    // The character count includes the final block separator, which is not text.
    return readerText(document, 0, std::max(0, document.characterCount() - 1));
}

} // namespace postText
