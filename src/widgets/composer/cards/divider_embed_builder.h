#pragma once

#include "widgets/composer/embeds/composer_embed_builder.h"

// Builds the divider's card ("divider"; its value is "hr" and no record) in the program's
// frame with the kind word "divider".
class DividerEmbedBuilder final : public ComposerEmbedBuilder {
public:
    DividerEmbedBuilder(std::function<void(qsizetype offset)> onRemoveEmbed,
                        BoundaryTapCallback onBoundaryTap);

    QString key() const override;
    BlockEmbedFrame* build(const ComposerEmbedContext& context) override;
    bool update(BlockEmbedFrame* view, const ComposerEmbedContext& context) override;

private:
    std::function<void(qsizetype)> m_onRemoveEmbed;
    BoundaryTapCallback m_onBoundaryTap;
};
