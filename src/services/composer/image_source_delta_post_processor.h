#pragma once

#include "services/composer/pre_send_delta_post_processor.h"

#include <QHash>
#include <QString>

#include <optional>

struct PelorandImagePlaceholderEmbedData;
struct PelorandVideoPlaceholderEmbedData;

// Writes the final addresses of uploaded images and videos into their embeds, inside notes too.
class ImageSourceDeltaPostProcessor final : public PreSendDeltaPostProcessor {
public:
    // Attachments by id; a blank id is left out and a later attachment wins over an earlier one.
    using AttachmentIndex = QHash<QString, ComposerAttachment>;
    static AttachmentIndex buildAttachmentIndex(const QList<ComposerAttachment>& attachments);

    // Each resolver answers its first candidate that is not blank, trimmed, or the record's own
    // value unchanged. The attachment's candidates count only when it was found.
    // Image: remote address, record source, thumbnail, local path.
    static std::optional<QString> resolveImageSource(const PelorandImagePlaceholderEmbedData& image,
                                                     const ComposerAttachment* attachment);
    // Video: signed remote address, remote address, record source, local path.
    static std::optional<QString> resolveVideoSource(const PelorandVideoPlaceholderEmbedData& video,
                                                     const ComposerAttachment* attachment);
    // Poster: thumbnail, record poster.
    static std::optional<QString> resolveVideoPoster(const PelorandVideoPlaceholderEmbedData& video,
                                                     const ComposerAttachment* attachment);

    QuillDelta process(const QuillDelta& delta,
                       const ComposerDeltaPostProcessContext& context) const override;

private:
    // Resolves the sources of ops and of the notes in them; answers whether any changed.
    static bool walk(std::vector<QuillOp>& ops, const AttachmentIndex& index, int depth);
};
