#pragma once

#include "models/composer/pelorand_unsupported_placeholder_embed_data.h"
#include "widgets/composer/embeds/composer_embed_builder.h"

// The builder of blocks the composer cannot edit: the stored placeholders
// ("pelorand-unsupported-placeholder") and, as the editor's fallback, every kind no other
// builder claims. It never changes the block: the card's texts are derived from the kind and
// the value, which stay as they came. The card stands between 6 pixels of space above and
// below, without tap zones. Unless read-only (the builder's flag or the editor's), its remove
// button goes to the remove callback with the embed's offset or, without one, deletes the
// embed's one character and leaves the caret there.
class UnsupportedEmbedBuilder final : public ComposerEmbedBuilder {
public:
    UnsupportedEmbedBuilder(bool readOnly, std::function<void(qsizetype)> onRemoveEmbed = {});

    QString key() const override;
    BlockEmbedFrame* build(const ComposerEmbedContext& context) override;
    bool update(BlockEmbedFrame* view, const ComposerEmbedContext& context) override;

    // The record the card shows: a stored placeholder's own, else one naming the kind with
    // the default texts and a snapshot of the raw value.
    static PelorandUnsupportedPlaceholderEmbedData resolveData(const QString& key,
                                                               const Json& value);

private:
    bool m_readOnly;
    std::function<void(qsizetype)> m_onRemoveEmbed;
};
