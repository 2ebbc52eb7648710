/*
 * Each insertion wraps its value in a single Quill embed operation and passes it to the shared
 * block insertion helper, so line breaks and caret handling are the same for the three kinds of
 * block.
 */
#include "viewModels/composer/details_body_insertions.h"

#include "models/composer/pelorand_dice_embed_data.h"
#include "models/composer/quill_embed_keys.h"
#include "viewModels/composer/composer_block_embed_insertion.h"

namespace details_body_insertions {

void insertBodyDivider(ComposerDocumentController& body)
{
    composer_block_embed_insertion::insertBlockEmbedWithLineBreaks(
        body, QuillOp::embed(QString(quill_embed_keys::kDivider), "hr"));
}

void insertBodyDice(ComposerDocumentController& body)
{
    // The record goes in as JSON text, so the embed's value is a string, not a nested object.
    composer_block_embed_insertion::insertBlockEmbedWithLineBreaks(
        body, QuillOp::embed(QString(quill_embed_keys::kDice),
                             json::toStd(PelorandDiceEmbedData::initial().toJsonString())));
}

void insertBodyImage(ComposerDocumentController& body,
                     const PelorandImagePlaceholderEmbedData& image)
{
    composer_block_embed_insertion::insertBlockEmbedWithLineBreaks(
        body, QuillOp::embed(QString(quill_embed_keys::kImagePlaceholder),
                             json::toStd(image.toJsonString())));
}

} // namespace details_body_insertions
