#pragma once

#include "models/composer/quill_delta.h"

#include <QString>

#include <functional>

// Writes a composer document as HTML, one element per line: a plain line is a p of its own
// (an empty one holds a br), header N an hN, a quote a blockquote, a code line a pre, list lines
// li elements in ul/ol lists nested by their indent. Alignment, and indent or direction outside
// lists, become style declarations of the line's element. Marks nest as a > span (colours) >
// strong > em > u > s > code > sub/sup. Every embed flagged to render as a block is written by
// the callback between the lines around it; other embeds are left out. Linear in the document.
class QuillDeltaHtmlConverter {
public:
    // The attribute that marks an embed operation to be rendered as a block.
    static constexpr std::string_view kRenderAsBlock = "renderAsBlock";

    using EmbedRenderer = std::function<QString(const QuillOp& op)>;

    QString convert(const QuillDelta& delta, const EmbedRenderer& renderEmbed) const;

    // A colour the converter writes: # and 3, 6 or 8 hexadecimal digits, rgb()/rgba() of
    // numbers, or a colour name; anything else is dropped.
    static bool isAcceptedColor(const QString& value);
};
