/*
 * Puts a divider embed's card into the program's frame. The remove callback is bound to the embed
 * when the card is built and handed to the card, while boundary taps go to the frame; later value
 * changes leave the built view as it is.
 */
#include "widgets/composer/cards/divider_embed_builder.h"

#include "models/composer/quill_embed_keys.h"
#include "widgets/composer/cards/divider_embed_card.h"
#include "widgets/composer/embeds/block_embed_frame.h"

DividerEmbedBuilder::DividerEmbedBuilder(std::function<void(qsizetype)> onRemoveEmbed,
                                         BoundaryTapCallback onBoundaryTap)
    : m_onRemoveEmbed(std::move(onRemoveEmbed))
    , m_onBoundaryTap(std::move(onBoundaryTap))
{}

QString DividerEmbedBuilder::key() const
{
    return quill_embed_keys::kDivider;
}

BlockEmbedFrame* DividerEmbedBuilder::build(const ComposerEmbedContext& context)
{
    std::function<void()> onRemove;
    // Read-only or without a callback, onRemove stays empty, and the card then makes no button.
    if (!context.readOnly && m_onRemoveEmbed) {
        onRemove = bindToEmbed(context, m_onRemoveEmbed);
    }
    auto* card = new DividerEmbedCard(context.readOnly, std::move(onRemove));
    return makeProgramEmbedFrame(context, QStringLiteral("divider"), card, m_onBoundaryTap);
}

bool DividerEmbedBuilder::update(BlockEmbedFrame*, const ComposerEmbedContext&)
{
    // The card shows nothing of the value.
    return true;
}
