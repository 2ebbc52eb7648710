/*
 * Ties dice records in the document to live cards. build decodes the record, creates a card,
 * connects its callbacks and wraps it in a frame; update passes a newer record to the card already
 * there and returns false when it cannot. Reports look up the embed's offset at the moment they
 * happen, since edits earlier in the document can move it.
 */
#include "widgets/composer/cards/dice_embed_builder.h"

#include "models/composer/embed_json.h"
#include "models/composer/quill_embed_keys.h"
#include "widgets/composer/cards/dice_embed_card.h"
#include "widgets/composer/embeds/block_embed_frame.h"

namespace {

// A value that is not a string and text that fails to decode give the same empty result, which
// build turns into null and update into false.
std::optional<PelorandDiceEmbedData> readDiceRecord(const ComposerEmbedContext& context)
{
    if (!context.value.is_string()) {
        return std::nullopt;
    }
    try {
        return PelorandDiceEmbedData::fromJsonString(context.recordText());
    } catch (const embed_json::DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

DiceEmbedBuilder::DiceEmbedBuilder(UpdateCallback onUpdate,
                                   std::function<void(qsizetype)> onRemoveEmbed,
                                   BoundaryTapCallback onBoundaryTap)
    : m_onUpdate(std::move(onUpdate))
    , m_onRemoveEmbed(std::move(onRemoveEmbed))
    , m_onBoundaryTap(std::move(onBoundaryTap))
{}

QString DiceEmbedBuilder::key() const
{
    return quill_embed_keys::kDice;
}

BlockEmbedFrame* DiceEmbedBuilder::build(const ComposerEmbedContext& context)
{
    const auto record = readDiceRecord(context);
    if (!record) {
        return nullptr;
    }
    auto* card = new DiceEmbedCard(*record, context.readOnly);
    if (m_onUpdate) {
        // The lambda holds copies of the offset function and the callback, so it does not refer to
        // the builder or the context.
        card->setOnChanged(
            [offset = context.offset, onUpdate = m_onUpdate](const PelorandDiceEmbedData& data) {
                // -1 stands for a missing offset function; with a negative offset the report is
                // dropped.
                const qsizetype now = offset ? offset() : -1;
                if (now >= 0) {
                    onUpdate(now, data);
                }
            });
    }
    if (!context.readOnly && m_onRemoveEmbed) {
        card->setOnRemove(bindToEmbed(context, m_onRemoveEmbed));
    }
    return makeProgramEmbedFrame(context, QStringLiteral("dice"), card, m_onBoundaryTap);
}

bool DiceEmbedBuilder::update(BlockEmbedFrame* view, const ComposerEmbedContext& context)
{
    auto* card = qobject_cast<DiceEmbedCard*>(view->card());
    const auto record = readDiceRecord(context);
    if (!card || !record) {
        return false;
    }
    card->setData(*record);
    return true;
}
