#pragma once

#include "utils/json.h"

#include <QString>

#include <functional>

class HtmlNode;

// Turns HTML into Quill delta operations, the way a rich-text editor pastes it.
//
// Inline: strong/b, em/i, u, s/strike/del and a[href] give "bold", "italic", "underline",
// "strike" and "link"; a "color" or "background-color" style gives "color" or "background"; a
// span's "font-weight" (bold, bolder, 600 and above), "font-style: italic" and
// "text-decoration" (underline, line-through) count as the marks they show. Runs of white space
// collapse to one blank and white space alone on an empty line is dropped.
//
// Lines: p, div, blockquote, pre, li, tr and h1-h6 end their line with one "\n" carrying
// "header", "list" (from the nearest ol/ul), "indent" (list depth - 1), "blockquote",
// "code-block" and "align" (the element's own text-align, else that of a wrapper around it),
// and never a second one; in a list item, a paragraph holding only a link continues the line of
// the paragraph beside it (a list line with a link is written that way), other paragraphs stay
// lines of their own. The cells of a table row are kept apart by a blank. Each line of a pre is
// a line, its blanks collapsed like any other text. br ends the
// line, except as the last child of a block, where it only keeps an empty line. img and video give
// {"image": src} and {"video": src}; script, style and comments give nothing; any other element
// gives its children.
//
// After a top-level element whose next sibling is block-like, or whose tag asks for it, the
// line is ended when it holds content. The walk is iterative and linear in the tree.
class HtmlToDeltaConverter {
public:
    using TagPredicate = std::function<bool(const QString& tagName)>;

    HtmlToDeltaConverter(TagPredicate isBlockLike, TagPredicate insertsTrailingNewLine);

    // The operations of an HTML fragment, as a JSON list of {"insert", "attributes"?} maps.
    Json convert(const QString& html) const;
    // The operations of a container's children.
    Json convertChildren(const HtmlNode& container) const;

private:
    TagPredicate m_isBlockLike;
    TagPredicate m_insertsTrailingNewLine;
};
