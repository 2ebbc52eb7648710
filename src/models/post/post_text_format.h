#pragma once

#include <QTextFormat>

// Properties that post text documents carry for their view: what the view paints itself
// (quote rules, list markers, code block backgrounds, horizontal rules, inline images) and the
// theme roles of colours, which the view fills in from its palette and updates when it changes.
namespace postText {

enum Property : int {
    // Block: QList<double>, x of each quote rule beside the block.
    quoteRules = QTextFormat::UserProperty + 1,
    // Block: QString, the list marker drawn left of the block's first line.
    listMarker,
    // Block: true for a horizontal rule (an empty block the view draws a line through).
    horizontalRule,
    // Block: true for a preformatted block, drawn on a code background.
    codeBlock,
    // Char: ColorRole of the text colour.
    foregroundRole,
    // Char: ColorRole of the background.
    backgroundRole,
    // Char: QColor the post asked for as text colour (the view keeps it readable).
    authorForeground,
    // Char: QColor the post asked for as background.
    authorBackground,
    // Inline image: int, the image's position in the post's gallery.
    galleryIndex,
    // Inline image: QString, the image's "alt" text (copied in place of the image).
    imageAlt,
    // Table: true; the view gives its border and header cells theme colours.
    themedTable,
    // Table cell: true for a header cell.
    headerCell,
    // Char: true on a zero-width space the builder put into a long unbroken run so that it
    // can wrap; copied as nothing.
    addedBreak,
};

enum class ColorRole : int { none, link, code, muted };

// The object type of inline images, drawn by the view from the pictures it loads.
inline constexpr int inlineImageObject = QTextFormat::UserObject + 1;

} // namespace postText
