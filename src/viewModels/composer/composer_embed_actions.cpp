/*
 * Forwards each call straight to the object composer() returns, asking for it anew every time and
 * keeping nothing in between. Arguments and results pass through unchanged, so which offsets and
 * ids are valid, and what happens with others, is decided by the composer alone.
 */
#include "viewModels/composer/composer_embed_actions.h"

#include "viewModels/composer/rich_text_composer_controller.h"

void ComposerEmbedActions::insertDividerEmbed()
{
    composer().insertDividerEmbed();
}

void ComposerEmbedActions::insertDiceEmbed()
{
    composer().insertDiceEmbed();
}

void ComposerEmbedActions::insertDetailsEmbed()
{
    composer().insertDetailsEmbed();
}

// Not a coroutine itself: the composer's task goes directly to the caller, who has to await or
// keep it as if the composer had been called.
QCoro::Task<> ComposerEmbedActions::pickAndInsertImage()
{
    return composer().pickAndInsertImage();
}

void ComposerEmbedActions::removeAttachment(const QString& id)
{
    composer().removeAttachment(id);
}

void ComposerEmbedActions::removeEmbed(qsizetype offset)
{
    composer().removeEmbed(offset);
}

QCoro::Task<std::optional<PelorandImagePlaceholderEmbedData>>
ComposerEmbedActions::pickImageForDetailsEmbed()
{
    return composer().pickImageForDetailsEmbed();
}

void ComposerEmbedActions::updateImagePlaceholderEmbed(
    qsizetype offset, const PelorandImagePlaceholderEmbedData& data)
{
    composer().updateImagePlaceholderEmbed(offset, data);
}

void ComposerEmbedActions::updateCardLinkEmbed(qsizetype offset,
                                               const PelorandCardLinkEmbedData& data)
{
    composer().updateCardLinkEmbed(offset, data);
}

void ComposerEmbedActions::updateDiceEmbed(qsizetype offset, const PelorandDiceEmbedData& data)
{
    composer().updateDiceEmbed(offset, data);
}

void ComposerEmbedActions::updateDetailsEmbed(qsizetype offset,
                                              const PelorandDetailsEmbedData& data)
{
    composer().updateDetailsEmbed(offset, data);
}

// The one call that goes to a method of another name, so a search for this name won't lead to the
// composer's side.
QCoro::Task<std::optional<PickedComposerImage>> ComposerEmbedActions::pickVoteEmbedImage()
{
    return composer().pickImageForVoteOption();
}

void ComposerEmbedActions::upsertVoteEmbed(const PelorandVoteEmbedData& data)
{
    composer().upsertVoteEmbed(data);
}

void ComposerEmbedActions::removeVoteEmbed()
{
    composer().removeVoteEmbed();
}
