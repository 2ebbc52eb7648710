/*
 * Builds a divider card inside a block embed frame and, in an editable context, wires its remove
 * button to the callback given at construction.
 */
#include "widgets/composer/details/details_body_divider_embed_builder.h"

#include "models/composer/quill_embed_keys.h"
#include "widgets/composer/cards/divider_embed_card.h"
#include "widgets/composer/embeds/block_embed_frame.h"

#include <QToolButton>

DetailsBodyDividerEmbedBuilder::DetailsBodyDividerEmbedBuilder(
    std::function<void(qsizetype)> onRemoveEmbed)
    : m_onRemoveEmbed(std::move(onRemoveEmbed))
{}

QString DetailsBodyDividerEmbedBuilder::key() const
{
    return quill_embed_keys::kDivider;
}

BlockEmbedFrame* DetailsBodyDividerEmbedBuilder::build(const ComposerEmbedContext& context)
{
    std::function<void()> onRemove;
    if (!context.readOnly && m_onRemoveEmbed) {
        // Binds the offset-taking callback to this embed, since the card wants one without
        // arguments. When read-only or without a callback, onRemove stays empty.
        onRemove = bindToEmbed(context, m_onRemoveEmbed);
    }
    auto* card = new DividerEmbedCard(context.readOnly, std::move(onRemove));
    card->setObjectName(QStringLiteral("details-body-divider-embed"));
    // The card may have no remove button, so the pointer is tested first.
    if (QToolButton* remove = card->removeButton()) {
        remove->setObjectName(QString());
    }
    return new BlockEmbedFrame(card, QString(), {});
}

bool DetailsBodyDividerEmbedBuilder::update(BlockEmbedFrame*, const ComposerEmbedContext&)
{
    // The card shows nothing of the value.
    return true;
}
