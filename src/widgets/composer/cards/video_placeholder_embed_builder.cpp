/*
 * Decodes a video block's text into a record, pairs it with the attachment the look-up finds, and
 * puts both on a card in the program's frame. A change can reach the card by two ways: update
 * brings a new record from the document, while the notifier brings a new attachment state for the
 * record already shown.
 */
#include "widgets/composer/cards/video_placeholder_embed_builder.h"

#include "models/composer/embed_json.h"
#include "models/composer/pelorand_video_placeholder_embed_data.h"
#include "models/composer/quill_embed_keys.h"
#include "utils/change_notifier.h"
#include "widgets/composer/embeds/block_embed_frame.h"

namespace {

// Folds both kinds of unreadable value into nullopt, a non-string and a text that fails to decode,
// so callers need one test. Exceptions of other types still pass through.
std::optional<PelorandVideoPlaceholderEmbedData>
readVideoRecord(const ComposerEmbedContext& context)
{
    if (!context.value.is_string()) {
        return std::nullopt;
    }
    try {
        return PelorandVideoPlaceholderEmbedData::fromJsonString(context.recordText());
    } catch (const embed_json::DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

VideoPlaceholderEmbedBuilder::VideoPlaceholderEmbedBuilder(
    std::function<void(qsizetype)> onRemoveEmbed, BoundaryTapCallback onBoundaryTap,
    AttachmentLookup lookup, ChangeNotifier* attachmentChanges,
    VideoPlaceholderEmbedCard::Services services)
    : m_onRemoveEmbed(std::move(onRemoveEmbed))
    , m_onBoundaryTap(std::move(onBoundaryTap))
    , m_lookup(std::move(lookup))
    , m_attachmentChanges(attachmentChanges)
    , m_services(std::move(services))
{}

QString VideoPlaceholderEmbedBuilder::key() const
{
    return quill_embed_keys::kVideoPlaceholder;
}

std::optional<ComposerAttachment>
VideoPlaceholderEmbedBuilder::find(const QString& attachmentId) const
{
    return m_lookup ? m_lookup(attachmentId) : std::nullopt;
}

BlockEmbedFrame* VideoPlaceholderEmbedBuilder::build(const ComposerEmbedContext& context)
{
    const auto record = readVideoRecord(context);
    if (!record) {
        return nullptr;
    }
    auto* card = new VideoPlaceholderEmbedCard(*record, find(record->attachmentId),
                                               context.readOnly, m_services);
    // Without a handler the card keeps its remove button hidden.
    if (!context.readOnly && m_onRemoveEmbed) {
        card->setOnRemove(bindToEmbed(context, m_onRemoveEmbed));
    }
    if (m_attachmentChanges && m_lookup) {
        // The card is the connection's context, so the connection ends with the card and the raw
        // pointer in the lambda stays valid. The look-up is copied, so the lambda does not need
        // the builder to be alive.
        QObject::connect(m_attachmentChanges, &ChangeNotifier::changed, card,
                         [card, lookup = m_lookup] {
                             // The id is read at each change, not captured, so a card that update
                             // gave another record follows the new attachment.
                             const auto attachment = lookup(card->data().attachmentId);
                             // The notifier does not say which attachment changed; comparing first
                             // spares the cards whose own is the same.
                             if (attachment != card->attachment()) {
                                 card->setData(card->data(), attachment);
                             }
                         });
    }
    return makeProgramEmbedFrame(context, QStringLiteral("video"), card, m_onBoundaryTap);
}

bool VideoPlaceholderEmbedBuilder::update(BlockEmbedFrame* view,
                                          const ComposerEmbedContext& context)
{
    auto* card = qobject_cast<VideoPlaceholderEmbedCard*>(view->card());
    const auto record = readVideoRecord(context);
    // Tested before anything is written, so a refused update leaves the card as it was.
    if (!card || !record) {
        return false;
    }
    card->setData(*record, find(record->attachmentId));
    return true;
}
