#pragma once

#include "models/composer/composer_attachment.h"
#include "widgets/composer/cards/video_placeholder_embed_card.h"
#include "widgets/composer/embeds/composer_embed_builder.h"

#include <QPointer>

#include <functional>
#include <optional>

class ChangeNotifier;

// Builds the card of a video block ("pelorand-video-placeholder") in the program's frame with
// the kind word "video". The card shows the attachment that the look-up finds for the record's
// attachment id (none without a look-up, as in details bodies) and follows it whenever the
// notifier reports a change; the remove button, unless read-only, goes to the remove callback.
// A value that is no readable record is left to the fallback builder.
class VideoPlaceholderEmbedBuilder final : public ComposerEmbedBuilder {
public:
    using AttachmentLookup = std::function<std::optional<ComposerAttachment>(const QString&)>;

    VideoPlaceholderEmbedBuilder(std::function<void(qsizetype)> onRemoveEmbed,
                                 BoundaryTapCallback onBoundaryTap, AttachmentLookup lookup,
                                 ChangeNotifier* attachmentChanges,
                                 VideoPlaceholderEmbedCard::Services services);

    QString key() const override;
    BlockEmbedFrame* build(const ComposerEmbedContext& context) override;
    bool update(BlockEmbedFrame* view, const ComposerEmbedContext& context) override;

private:
    std::optional<ComposerAttachment> find(const QString& attachmentId) const;

    std::function<void(qsizetype)> m_onRemoveEmbed;
    BoundaryTapCallback m_onBoundaryTap;
    AttachmentLookup m_lookup;
    QPointer<ChangeNotifier> m_attachmentChanges;
    VideoPlaceholderEmbedCard::Services m_services;
};
