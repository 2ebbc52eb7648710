#pragma once

#include "widgets/composer/embeds/composer_embed_builder.h"

// The divider of a note's body ("divider"): the editor's divider card, named
// "details-body-divider-embed" and with an unnamed remove button ("移除分割线", unless
// read-only), between 6 pixels of space above and below.
class DetailsBodyDividerEmbedBuilder final : public ComposerEmbedBuilder {
public:
    explicit DetailsBodyDividerEmbedBuilder(std::function<void(qsizetype offset)> onRemoveEmbed);

    QString key() const override;
    BlockEmbedFrame* build(const ComposerEmbedContext& context) override;
    bool update(BlockEmbedFrame* view, const ComposerEmbedContext& context) override;

private:
    std::function<void(qsizetype)> m_onRemoveEmbed;
};
