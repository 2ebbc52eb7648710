/*
 * Turns the JSON text of a poll embed into a card inside a frame, and refreshes that card in place
 * when the value changes. Building and updating decode the value through the same helper, so a
 * value that cannot be read gives no view in the first case and a refusal in the second.
 */
#include "widgets/composer/cards/vote_embed_builder.h"

#include "models/composer/embed_json.h"
#include "models/composer/pelorand_vote_embed_data.h"
#include "models/composer/quill_embed_keys.h"
#include "widgets/composer/cards/vote_placeholder_embed_card.h"
#include "widgets/composer/embeds/block_embed_frame.h"

namespace {

std::optional<PelorandVoteEmbedData> readVoteRecord(const ComposerEmbedContext& context)
{
    if (!context.value.is_string()) {
        return std::nullopt;
    }
    try {
        return PelorandVoteEmbedData::fromJsonString(context.recordText());
    } catch (const embed_json::DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

VoteEmbedBuilder::VoteEmbedBuilder(std::function<void(qsizetype)> onRemoveEmbed,
                                   BoundaryTapCallback onBoundaryTap, ImageLoader* loader)
    : m_onRemoveEmbed(std::move(onRemoveEmbed))
    , m_onBoundaryTap(std::move(onBoundaryTap))
    , m_loader(loader)
{}

QString VoteEmbedBuilder::key() const
{
    return quill_embed_keys::kVotePlaceholder;
}

BlockEmbedFrame* VoteEmbedBuilder::build(const ComposerEmbedContext& context)
{
    const auto record = readVoteRecord(context);
    // Checked before any widget is made, so a failed decode leaves nothing to free.
    if (!record) {
        return nullptr;
    }
    std::function<void()> onRemove;
    // Stays empty for a read-only editor or without a handler; the card then makes no remove
    // button.
    if (!context.readOnly && m_onRemoveEmbed) {
        onRemove = bindToEmbed(context, m_onRemoveEmbed);
    }
    auto* card =
        new VotePlaceholderEmbedCard(*record, context.readOnly, std::move(onRemove), m_loader);
    return makeProgramEmbedFrame(context, QStringLiteral("vote"), card, m_onBoundaryTap);
}

bool VoteEmbedBuilder::update(BlockEmbedFrame* view, const ComposerEmbedContext& context)
{
    auto* card = qobject_cast<VotePlaceholderEmbedCard*>(view->card());
    const auto record = readVoteRecord(context);
    // The cast gives null when the frame holds another kind of card. Either failure leaves the
    // existing card as it was.
    if (!card || !record) {
        return false;
    }
    card->setData(*record);
    return true;
}
