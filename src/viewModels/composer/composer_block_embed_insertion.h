#pragma once

#include "models/composer/composer_selection.h"
#include "models/composer/quill_delta.h"

class ComposerDocumentController;

// Inserting a block embed where the user's selection is, keeping it on a line of its own.
namespace composer_block_embed_insertion {

// The selection clamped into the document: start into 0..last, end into start..last, where
// last is the offset of the final line break, base and extent in that order and the affinity
// kept. Without a selection, a caret just before the final line break.
ComposerSelection normalizedSelection(const ComposerDocumentController& controller);

// Replaces the normalized selection with the embed, opening a line before it unless it starts
// a line and one after it unless a line break follows (or the break that follows is the one of
// a list item or heading: the embed's own line is always plain). The line split before the embed
// keeps its attributes. One undo step; the caret ends after the embed's own line break, or right
// after the embed when a line break already followed.
void insertBlockEmbedWithLineBreaks(ComposerDocumentController& controller, const QuillOp& embed);

} // namespace composer_block_embed_insertion
