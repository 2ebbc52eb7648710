/*
 * Assembles the embed builders for an editor over a note's body and connects their cards to that
 * body's controller. A card reports a removal or a new record with its offset, and the callbacks
 * made here turn that into one controller edit plus a collapsed selection. All callbacks share a
 * guarded pointer to the controller. When read-only is forced, a wrapper around each of the body's
 * own builders alters the context on its way in.
 */
#include "widgets/composer/details/details_body_embed_builders.h"

#include "models/composer/quill_embed_keys.h"
#include "viewModels/composer/composer_document_controller.h"
#include "widgets/composer/cards/card_link_embed_builder.h"
#include "widgets/composer/cards/dice_embed_builder.h"
#include "widgets/composer/cards/image_placeholder_embed_builder.h"
#include "widgets/composer/cards/video_placeholder_embed_builder.h"
#include "widgets/composer/cards/vote_embed_builder.h"
#include "widgets/composer/details/details_body_divider_embed_builder.h"
#include "widgets/composer/details/details_body_nested_details_embed_builder.h"

#include <QPointer>

namespace {

// Builds through another builder as if the editor were read-only.
class ForcedReadOnlyBodyBuilder final : public ComposerEmbedBuilder {
public:
    explicit ForcedReadOnlyBodyBuilder(std::shared_ptr<ComposerEmbedBuilder> inner)
        : m_inner(std::move(inner))
    {}

    // The inner key is passed through, so a wrapped builder answers for the same embeds as before.
    QString key() const override { return m_inner->key(); }
    BlockEmbedFrame* build(const ComposerEmbedContext& context) override
    {
        return m_inner->build(readOnly(context));
    }
    bool update(BlockEmbedFrame* view, const ComposerEmbedContext& context) override
    {
        return m_inner->update(view, readOnly(context));
    }

private:
    // Takes the context by value, so the flag is set on a copy and the caller's context keeps its
    // own. Both build and update go through here; otherwise an update could hand the card an
    // editable context.
    static ComposerEmbedContext readOnly(ComposerEmbedContext context)
    {
        context.readOnly = true;
        return context;
    }

    std::shared_ptr<ComposerEmbedBuilder> m_inner;
};

// A change of a card: the embed's one character becomes the new record under the same key.
template <typename Record>
std::function<void(qsizetype, const Record&)>
replaceInBody(const QPointer<ComposerDocumentController>& body, QLatin1StringView key)
{
    // The key is copied into a QString because the view does not own its characters and the
    // callback outlives this call. The embed counts as one character: replacing the one at offset
    // 4 leaves the caret at 5.
    return [body, key = QString(key)](qsizetype offset, const Record& record) {
        if (body) {
            body->replaceEmbed(offset, QuillOp::embed(key, json::toStd(record.toJsonString())),
                               ComposerSelection::collapsed(offset + 1));
        }
    };
}

} // namespace

std::vector<std::shared_ptr<ComposerEmbedBuilder>>
buildDetailsBodyEmbedBuilders(ComposerDocumentController* body,
                              std::shared_ptr<ComposerEmbedBuilder> unsupported,
                              bool forcedReadOnly, const DetailsBodyEmbedServices& services)
{
    const QPointer<ComposerDocumentController> guard(body);
    // Deletes exactly one character and inserts an empty delta, so the caret stays at the offset
    // where the embed stood. Does nothing once the controller is gone.
    const auto remove = [guard](qsizetype offset) {
        if (guard) {
            guard->replace(offset, 1, QuillDelta(), ComposerSelection::collapsed(offset));
        }
    };
    namespace keys = quill_embed_keys;
    std::vector<std::shared_ptr<ComposerEmbedBuilder>> builders{
        std::make_shared<DetailsBodyDividerEmbedBuilder>(remove),
        std::make_shared<DiceEmbedBuilder>(replaceInBody<PelorandDiceEmbedData>(guard, keys::kDice),
                                           remove, BoundaryTapCallback()),
        std::make_shared<CardLinkEmbedBuilder>(
            replaceInBody<PelorandCardLinkEmbedData>(guard, keys::kCardLink), remove,
            BoundaryTapCallback()),
        std::make_shared<ImagePlaceholderEmbedBuilder>(
            replaceInBody<PelorandImagePlaceholderEmbedData>(guard, keys::kImagePlaceholder),
            remove, BoundaryTapCallback(), services.imageLoader, services.settings),
        std::make_shared<VideoPlaceholderEmbedBuilder>(
            remove, BoundaryTapCallback(), VideoPlaceholderEmbedBuilder::AttachmentLookup(),
            nullptr,
            VideoPlaceholderEmbedCard::Services{services.imageLoader, services.settings,
                                                services.videoEngines, nullptr}),
        std::make_shared<VoteEmbedBuilder>(remove, BoundaryTapCallback(), services.imageLoader),
        std::make_shared<DetailsBodyNestedDetailsEmbedBuilder>(remove),
    };
    if (forcedReadOnly) {
        for (auto& builder : builders) {
            // The old pointer moves into the wrapper before the slot is reassigned, so the order
            // of the builders is unchanged.
            builder = std::make_shared<ForcedReadOnlyBodyBuilder>(std::move(builder));
        }
    }
    // Added after the loop, so it is never wrapped and always comes last.
    builders.push_back(std::move(unsupported));
    return builders;
}
