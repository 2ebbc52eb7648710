#pragma once

#include "widgets/composer/embeds/composer_embed_builder.h"

#include "models/composer/pelorand_unsupported_placeholder_embed_data.h"

// A note inside a note's body ("pelorand-details"): kept in the body untouched and shown as the
// unsupported card "暂不支持嵌套折叠说明", whose remove button (unless read-only) removes it.
// Its value is never read. The card stands between 6 pixels of space above and below.
class DetailsBodyNestedDetailsEmbedBuilder final : public ComposerEmbedBuilder {
public:
    explicit DetailsBodyNestedDetailsEmbedBuilder(
        std::function<void(qsizetype offset)> onRemoveEmbed);

    // The record the card shows, the same for every nested note.
    static PelorandUnsupportedPlaceholderEmbedData nestedRecord();

    QString key() const override;
    BlockEmbedFrame* build(const ComposerEmbedContext& context) override;
    bool update(BlockEmbedFrame* view, const ComposerEmbedContext& context) override;

private:
    std::function<void(qsizetype)> m_onRemoveEmbed;
};
