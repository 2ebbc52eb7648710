#pragma once

#include "models/composer/pelorand_details_embed_data.h"
#include "widgets/composer/details/details_embed_card.h"
#include "widgets/composer/embeds/composer_embed_builder.h"

// Builds the card of a collapsible note ("pelorand-details") in the program's frame with the
// kind word "details". Each record the card reports (a toggle, a saved sheet) goes to the
// update callback with the embed's offset; its remove button, unless read-only, to the remove
// callback; its body's image button picks through the pick callback. A value that is no
// readable record is left to the fallback builder.
class DetailsEmbedBuilder final : public ComposerEmbedBuilder {
public:
    using UpdateCallback = std::function<void(qsizetype offset, const PelorandDetailsEmbedData&)>;

    DetailsEmbedBuilder(UpdateCallback onUpdate, std::function<void(qsizetype)> onRemoveEmbed,
                        BoundaryTapCallback onBoundaryTap,
                        DetailsEmbedCard::PickImageHandler onPickImage,
                        DetailsEmbedCardServices services);

    QString key() const override;
    BlockEmbedFrame* build(const ComposerEmbedContext& context) override;
    bool update(BlockEmbedFrame* view, const ComposerEmbedContext& context) override;

private:
    UpdateCallback m_onUpdate;
    std::function<void(qsizetype)> m_onRemoveEmbed;
    BoundaryTapCallback m_onBoundaryTap;
    DetailsEmbedCard::PickImageHandler m_onPickImage;
    DetailsEmbedCardServices m_services;
};
