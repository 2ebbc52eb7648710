#pragma once

#include "models/composer/pelorand_dice_embed_data.h"
#include "widgets/composer/embeds/composer_embed_builder.h"

// Builds the card of a dice block ("pelorand-dice") in the program's frame with the kind word
// "dice". Each record the card reports goes to the update callback with the embed's offset;
// its remove button, unless read-only, to the remove callback. A value that is no readable
// record is left to the fallback builder.
class DiceEmbedBuilder final : public ComposerEmbedBuilder {
public:
    using UpdateCallback = std::function<void(qsizetype offset, const PelorandDiceEmbedData&)>;

    DiceEmbedBuilder(UpdateCallback onUpdate, std::function<void(qsizetype)> onRemoveEmbed,
                     BoundaryTapCallback onBoundaryTap);

    QString key() const override;
    BlockEmbedFrame* build(const ComposerEmbedContext& context) override;
    bool update(BlockEmbedFrame* view, const ComposerEmbedContext& context) override;

private:
    UpdateCallback m_onUpdate;
    std::function<void(qsizetype)> m_onRemoveEmbed;
    BoundaryTapCallback m_onBoundaryTap;
};
