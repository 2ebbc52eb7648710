/*
 * Wraps a block the composer cannot edit in a card that can at most be removed. Both build and
 * update derive the record through resolveData, so a first showing and a later refresh agree.
 * build also settles once whether the card has a remove action and where it leads; update replaces
 * only the record.
 */
#include "widgets/composer/cards/unsupported_embed_builder.h"

#include "models/composer/embed_json.h"
#include "models/composer/quill_embed_keys.h"
#include "viewModels/composer/composer_document_controller.h"
#include "widgets/composer/cards/unsupported_embed_card.h"
#include "widgets/composer/embeds/block_embed_frame.h"

#include <QPointer>

UnsupportedEmbedBuilder::UnsupportedEmbedBuilder(bool readOnly,
                                                 std::function<void(qsizetype)> onRemoveEmbed)
    : m_readOnly(readOnly)
    , m_onRemoveEmbed(std::move(onRemoveEmbed))
{}

QString UnsupportedEmbedBuilder::key() const
{
    return quill_embed_keys::kUnsupportedPlaceholder;
}

// A record is made up here in three cases: another key, a value that is no string, or placeholder
// text that fails to decode. In the last two the placeholder key itself can become the kind shown.
PelorandUnsupportedPlaceholderEmbedData UnsupportedEmbedBuilder::resolveData(const QString& key,
                                                                             const Json& value)
{
    if (key == quill_embed_keys::kUnsupportedPlaceholder && value.is_string()) {
        try {
            return PelorandUnsupportedPlaceholderEmbedData::fromJsonString(
                json::toQString(value.get<std::string>()));
        } catch (const embed_json::DecodeError&) {
        }
    }
    // For key "chart" with value {"id":7}, the kind becomes "chart" and the payload a snapshot of
    // that object.
    PelorandUnsupportedPlaceholderEmbedData data;
    data.originalType = key;
    data.rawPayloadJson = embed_json::snapshot(value);
    return data;
}

BlockEmbedFrame* UnsupportedEmbedBuilder::build(const ComposerEmbedContext& context)
{
    const bool readOnly = m_readOnly || context.readOnly;
    std::function<void()> onRemove;
    if (!readOnly) {
        if (m_onRemoveEmbed) {
            onRemove = bindToEmbed(context, m_onRemoveEmbed);
        } else {
            // Held weakly because the card may outlive the controller; a click after that does
            // nothing.
            const QPointer<ComposerDocumentController> controller(context.controller);
            onRemove = bindToEmbed(context, [controller](qsizetype offset) {
                if (controller) {
                    // With offset 12, character 12 goes and the caret stands at 12, before
                    // whatever followed the embed.
                    controller->replace(offset, 1, QuillDelta(),
                                        ComposerSelection::collapsed(offset));
                }
            });
        }
    }
    auto* card = new UnsupportedEmbedCard(resolveData(context.key, context.value), readOnly,
                                          std::move(onRemove));
    return new BlockEmbedFrame(card, QString(), {});
}

bool UnsupportedEmbedBuilder::update(BlockEmbedFrame* view, const ComposerEmbedContext& context)
{
    auto* card = qobject_cast<UnsupportedEmbedCard*>(view->card());
    if (!card) {
        return false;
    }
    card->setData(resolveData(context.key, context.value));
    return true;
}
