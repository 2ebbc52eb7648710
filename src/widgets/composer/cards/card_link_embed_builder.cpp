/*
 * Builds the framed card for a card link embed and refreshes it in place when the embed's value
 * changes. Both paths read the record through readCardLink(), and a value that can't be read
 * yields null from build() and false from update().
 */
#include "widgets/composer/cards/card_link_embed_builder.h"

#include "models/composer/embed_json.h"
#include "models/composer/quill_embed_keys.h"
#include "widgets/composer/cards/card_link_embed_card.h"
#include "widgets/composer/embeds/block_embed_frame.h"

namespace {

std::optional<PelorandCardLinkEmbedData> readCardLink(const ComposerEmbedContext& context)
{
    if (!context.value.is_string()) {
        return std::nullopt;
    }
    try {
        return PelorandCardLinkEmbedData::fromJsonString(context.recordText());
    } catch (const embed_json::DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

CardLinkEmbedBuilder::CardLinkEmbedBuilder(UpdateCallback onUpdate,
                                           std::function<void(qsizetype)> onRemoveEmbed,
                                           BoundaryTapCallback onBoundaryTap)
    : m_onUpdate(std::move(onUpdate))
    , m_onRemoveEmbed(std::move(onRemoveEmbed))
    , m_onBoundaryTap(std::move(onBoundaryTap))
{}

QString CardLinkEmbedBuilder::key() const
{
    return quill_embed_keys::kCardLink;
}

BlockEmbedFrame* CardLinkEmbedBuilder::build(const ComposerEmbedContext& context)
{
    const auto record = readCardLink(context);
    if (!record) {
        return nullptr;
    }
    CardLinkEmbedCard::ChangeCallback onChanged;
    if (m_onUpdate) {
        // The function is kept, not a number, because edits elsewhere can move the embed while the
        // card lives. It is asked at the moment of the change, and a negative answer, or no
        // function, drops the change.
        const auto offset = context.offset;
        onChanged = [offset, onUpdate = m_onUpdate](const PelorandCardLinkEmbedData& data) {
            const qsizetype now = offset ? offset() : -1;
            if (now >= 0) {
                onUpdate(now, data);
            }
        };
    }
    std::function<void()> onRemove;
    // An empty onRemove tells the card to leave out its remove button.
    if (!context.readOnly && m_onRemoveEmbed) {
        onRemove = bindToEmbed(context, m_onRemoveEmbed);
    }
    auto* card =
        new CardLinkEmbedCard(*record, context.readOnly, std::move(onChanged), std::move(onRemove));
    return makeProgramEmbedFrame(context, QStringLiteral("card_link"), card, m_onBoundaryTap);
}

bool CardLinkEmbedBuilder::update(BlockEmbedFrame* view, const ComposerEmbedContext& context)
{
    auto* card = qobject_cast<CardLinkEmbedCard*>(view->card());
    const auto record = readCardLink(context);
    if (!card || !record) {
        return false;
    }
    // Only the data is replaced; the read-only state and the callbacks stay as build() set them.
    card->setData(*record);
    return true;
}
