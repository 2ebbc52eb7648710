/*
 * Turns a details embed's stored text into a card and carries the card's actions back to the
 * composer's callbacks. Both build and update read the value through one helper, so they agree on
 * what counts as a readable record. Changes go out with the embed's position at that moment, and
 * new values come in through update, which feeds the existing card instead of making another.
 */
#include "widgets/composer/details/details_embed_builder.h"

#include "models/composer/embed_json.h"
#include "models/composer/quill_embed_keys.h"
#include "widgets/composer/embeds/block_embed_frame.h"

namespace {

// Gives nothing both for a value that is not a string and for text that fails to decode. Other
// exceptions are passed on.
std::optional<PelorandDetailsEmbedData> readDetailsRecord(const ComposerEmbedContext& context)
{
    if (!context.value.is_string()) {
        return std::nullopt;
    }
    try {
        return PelorandDetailsEmbedData::fromJsonString(context.recordText());
    } catch (const embed_json::DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

DetailsEmbedBuilder::DetailsEmbedBuilder(UpdateCallback onUpdate,
                                         std::function<void(qsizetype)> onRemoveEmbed,
                                         BoundaryTapCallback onBoundaryTap,
                                         DetailsEmbedCard::PickImageHandler onPickImage,
                                         DetailsEmbedCardServices services)
    : m_onUpdate(std::move(onUpdate))
    , m_onRemoveEmbed(std::move(onRemoveEmbed))
    , m_onBoundaryTap(std::move(onBoundaryTap))
    , m_onPickImage(std::move(onPickImage))
    , m_services(std::move(services))
{}

QString DetailsEmbedBuilder::key() const
{
    return quill_embed_keys::kDetails;
}

BlockEmbedFrame* DetailsEmbedBuilder::build(const ComposerEmbedContext& context)
{
    const auto record = readDetailsRecord(context);
    if (!record) {
        return nullptr;
    }
    auto* card = new DetailsEmbedCard(*record, context.readOnly, m_services);
    if (m_onUpdate) {
        // Captures the function that finds the offset, not a number, since edits earlier in the
        // text move the embed. A missing function or a negative offset drops the change. The
        // callback is copied, so the card does not depend on this builder.
        card->setOnChanged(
            [offset = context.offset, onUpdate = m_onUpdate](const PelorandDetailsEmbedData& data) {
                const qsizetype now = offset ? offset() : -1;
                if (now >= 0) {
                    onUpdate(now, data);
                }
            });
    }
    if (!context.readOnly && m_onRemoveEmbed) {
        card->setOnRemove(bindToEmbed(context, m_onRemoveEmbed));
    }
    card->setOnPickImage(m_onPickImage);
    return makeProgramEmbedFrame(context, QStringLiteral("details"), card, m_onBoundaryTap);
}

bool DetailsEmbedBuilder::update(BlockEmbedFrame* view, const ComposerEmbedContext& context)
{
    auto* card = qobject_cast<DetailsEmbedCard*>(view->card());
    const auto record = readDetailsRecord(context);
    // A view with another kind of card, or a value that is no longer readable, is refused before
    // the card is touched.
    if (!card || !record) {
        return false;
    }
    card->setData(*record);
    return true;
}
