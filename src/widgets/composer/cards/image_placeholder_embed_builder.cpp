/*
 * Connects an image block's stored record to its card. build() decodes the record, creates the
 * card and wires the edit and remove callbacks; update() decodes again and passes the record to
 * the existing card, whose callbacks stay those set by build(). Both give up on a value they can't
 * decode, with null or false.
 */
#include "widgets/composer/cards/image_placeholder_embed_builder.h"

#include "models/composer/embed_json.h"
#include "models/composer/quill_embed_keys.h"
#include "services/media/image_loader.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/composer/cards/image_placeholder_embed_card.h"
#include "widgets/composer/embeds/block_embed_frame.h"

namespace {

std::optional<PelorandImagePlaceholderEmbedData>
readImageRecord(const ComposerEmbedContext& context)
{
    if (!context.value.is_string()) {
        return std::nullopt;
    }
    try {
        // Only a decode error becomes an empty result; any other exception passes through.
        return PelorandImagePlaceholderEmbedData::fromJsonString(context.recordText());
    } catch (const embed_json::DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

ImagePlaceholderEmbedBuilder::ImagePlaceholderEmbedBuilder(
    UpdateCallback onUpdate, std::function<void(qsizetype)> onRemoveEmbed,
    BoundaryTapCallback onBoundaryTap, ImageLoader* imageLoader, AppSettingsViewModel* settings)
    : m_onUpdate(std::move(onUpdate))
    , m_onRemoveEmbed(std::move(onRemoveEmbed))
    , m_onBoundaryTap(std::move(onBoundaryTap))
    , m_imageLoader(imageLoader)
    , m_settings(settings)
{}

QString ImagePlaceholderEmbedBuilder::key() const
{
    return quill_embed_keys::kImagePlaceholder;
}

BlockEmbedFrame* ImagePlaceholderEmbedBuilder::build(const ComposerEmbedContext& context)
{
    const auto record = readImageRecord(context);
    if (!record) {
        return nullptr;
    }
    // A loader or settings object that has been destroyed arrives as null; the card then shows its
    // fallback or uses its default factors.
    auto* card = new ImagePlaceholderEmbedCard(*record, context.readOnly, m_imageLoader.data(),
                                               m_settings.data());
    if (m_onUpdate) {
        // The offset is asked for at the moment of the change, because edits before the embed move
        // it: built at 5, it may sit at 9 by then. A negative or absent offset drops the change.
        card->setOnChanged([offset = context.offset,
                            onUpdate = m_onUpdate](const PelorandImagePlaceholderEmbedData& data) {
            const qsizetype now = offset ? offset() : -1;
            if (now >= 0) {
                onUpdate(now, data);
            }
        });
    }
    if (!context.readOnly && m_onRemoveEmbed) {
        card->setOnRemove(bindToEmbed(context, m_onRemoveEmbed));
    }
    return makeProgramEmbedFrame(context, QStringLiteral("image"), card, m_onBoundaryTap);
}

bool ImagePlaceholderEmbedBuilder::update(BlockEmbedFrame* view,
                                          const ComposerEmbedContext& context)
{
    auto* card = qobject_cast<ImagePlaceholderEmbedCard*>(view->card());
    const auto record = readImageRecord(context);
    // A frame with another kind of card, or an unreadable record, leaves the view untouched.
    if (!card || !record) {
        return false;
    }
    card->setData(*record);
    return true;
}
