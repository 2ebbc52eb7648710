#pragma once

#include "models/composer/pelorand_image_placeholder_embed_data.h"

class ComposerDocumentController;

// What the toolbar of a note's body editor inserts into the body. Each block goes on a line of
// its own at the body's selection (replacing it), as in the composer's own document: a line
// break opens before it unless it starts a line and after it unless one follows; the caret ends
// at the start of the line after it, or right after it when the line break already followed.
// One undo step each.
namespace details_body_insertions {

// The divider ("divider", value "hr").
void insertBodyDivider(ComposerDocumentController& body);
// A dice block with the record's defaults: one die of six faces, not rolled.
void insertBodyDice(ComposerDocumentController& body);
// An image block holding the picked image's record.
void insertBodyImage(ComposerDocumentController& body,
                     const PelorandImagePlaceholderEmbedData& image);

} // namespace details_body_insertions
