#pragma once

#include "models/composer/composer_normalized_rich_text_document.h"

#include <QString>

// The block half of the rich-text normalizer: any composer HTML (the raw HTML of a document,
// post HTML, forum web-editor HTML) becomes a flat list of blocks from one small vocabulary.
// Never fails; bounded by the parser's nesting cap and linear in its input.
namespace rich_text_block_normalizer {

ComposerNormalizedRichTextDocument normalize(const QString& html);

// The poll data of a "data-vizu-data" value: defaults (empty title, limit 1, "radio", no
// choices) for anything unreadable, an over-long value included.
struct VoteData {
    QString title;
    int limit = 1;
    QString type = QStringLiteral("radio");
    QStringList choices;
};
VoteData parseVoteDataVizuData(const QString& value);

// Poll data longer than this is not decoded.
inline constexpr qsizetype kMaxVoteDataBytes = 1024 * 1024;

} // namespace rich_text_block_normalizer
