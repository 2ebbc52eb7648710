#pragma once

#include "models/composer/composer_selection.h"
#include "models/composer/quill_delta.h"

#include <QString>

#include <optional>

struct ComposerCollapsedSelection {
    qsizetype offset = 0;
    ComposerTextAffinity affinity = ComposerTextAffinity::downstream;
    friend bool operator==(const ComposerCollapsedSelection&,
                           const ComposerCollapsedSelection&) = default;
};

// Whether a document holds anything worth sending: a text other than white space and line
// breaks, or any embed.
bool isQuillDeltaMeaningfullyEmpty(const QuillDelta& delta);
// The same, but a poll does not count as content.
bool isQuillDeltaMeaningfullyEmptyExcludingVoteEmbeds(const QuillDelta& delta);

// The end of the line above a block embed at offset, or the offset itself when no line is there.
ComposerCollapsedSelection collapsedSelectionBeforeBlockEmbed(qsizetype offset,
                                                              const QString& plainText);
// The start of the line below a block embed at offset, or the position right after it.
ComposerCollapsedSelection collapsedSelectionAfterBlockEmbed(qsizetype offset,
                                                             const QString& plainText);
// Moves a collapsed caret that sits on a block embed's own line to the line above or below;
// none when the caret may stay where it is.
std::optional<ComposerCollapsedSelection>
normalizedCollapsedSelectionForBlockEmbeds(const QuillDelta& delta, const QString& plainText,
                                           const ComposerSelection& selection);
