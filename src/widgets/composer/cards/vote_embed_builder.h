#pragma once

#include "widgets/composer/embeds/composer_embed_builder.h"

class ImageLoader;

// Builds the poll block's card ("pelorand-vote-placeholder", its value the poll's JSON text) in
// the program's frame with the kind word "vote"; the card offers removal when the editor is not
// read-only. A value that is no readable poll is left to the fallback.
class VoteEmbedBuilder final : public ComposerEmbedBuilder {
public:
    VoteEmbedBuilder(std::function<void(qsizetype offset)> onRemoveEmbed,
                     BoundaryTapCallback onBoundaryTap, ImageLoader* loader);

    QString key() const override;
    BlockEmbedFrame* build(const ComposerEmbedContext& context) override;
    bool update(BlockEmbedFrame* view, const ComposerEmbedContext& context) override;

private:
    std::function<void(qsizetype)> m_onRemoveEmbed;
    BoundaryTapCallback m_onBoundaryTap;
    ImageLoader* m_loader;
};
