/*
 * Gives a view model the composer's embed and attachment edits through inheritance: the derived
 * class supplies composer(), and every edit reaches its target through that one method. The class
 * has no data of its own.
 */
#pragma once

#include "models/composer/pelorand_card_link_embed_data.h"
#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/pelorand_dice_embed_data.h"
#include "models/composer/pelorand_image_placeholder_embed_data.h"
#include "models/composer/pelorand_vote_embed_data.h"
#include "models/composer/picked_composer_image.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Enough for the reference composer() returns; only the source that defines the methods needs the
// full type.
class RichTextComposerController;

// The block and attachment edits a composer's view model offers its editor and toolbar, each
// handed on to the view model's composer as it is.
class ComposerEmbedActions {
public:
    // Returns a reference, so the derived class must have its composer ready before any edit is
    // called.
    virtual RichTextComposerController& composer() const = 0;

    void insertDividerEmbed();
    void insertDiceEmbed();
    void insertDetailsEmbed();
    QCoro::Task<> pickAndInsertImage();
    void removeAttachment(const QString& id);
    void removeEmbed(qsizetype offset);
    QCoro::Task<std::optional<PelorandImagePlaceholderEmbedData>> pickImageForDetailsEmbed();
    void updateImagePlaceholderEmbed(qsizetype offset,
                                     const PelorandImagePlaceholderEmbedData& data);
    void updateCardLinkEmbed(qsizetype offset, const PelorandCardLinkEmbedData& data);
    void updateDiceEmbed(qsizetype offset, const PelorandDiceEmbedData& data);
    void updateDetailsEmbed(qsizetype offset, const PelorandDetailsEmbedData& data);
    QCoro::Task<std::optional<PickedComposerImage>> pickVoteEmbedImage();
    void upsertVoteEmbed(const PelorandVoteEmbedData& data);
    void removeVoteEmbed();

protected:
    ComposerEmbedActions() = default;
    // Protected and not virtual, so an object can't be deleted through this type; it lives and
    // dies as part of the derived class.
    ~ComposerEmbedActions() = default;
    ComposerEmbedActions(const ComposerEmbedActions&) = delete;
    ComposerEmbedActions& operator=(const ComposerEmbedActions&) = delete;
};
