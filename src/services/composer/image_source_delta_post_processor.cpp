/*
 * Replaces the addresses stored in a delta's image and video embeds with the best ones known from
 * the attachments of the context. process copies the delta, indexes the attachments once and hands
 * both to walk, which edits the copy's ops in place. For an embed, walk decodes the record, looks
 * up its attachment, asks the resolvers and encodes the record again only when an address differs.
 * The body of a details embed is a delta too, so walk calls itself on it, and its result tells the
 * outer level whether that body must be encoded again.
 */
#include "services/composer/image_source_delta_post_processor.h"

#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/pelorand_image_placeholder_embed_data.h"
#include "models/composer/pelorand_video_placeholder_embed_data.h"
#include "models/composer/quill_embed_keys.h"
#include "services/composer/composer_embed_walk.h"
#include "utils/text_rules.h"

#include <initializer_list>

namespace {

using Candidate = std::optional<QString>;

// The candidates {none, "  ", " a "} give "a". When all are blank, own comes back untrimmed, so a
// blank source equals itself in walk and does not count as a change.
std::optional<QString> firstPresent(std::initializer_list<Candidate> candidates,
                                    const std::optional<QString>& own)
{
    for (const Candidate& candidate : candidates) {
        if (candidate) {
            const QString trimmed = text::trimmed(*candidate);
            if (!trimmed.isEmpty()) {
                return trimmed;
            }
        }
    }
    return own;
}

// A null attachment gives no value, so the resolvers can list attachment fields without checking
// first whether one was found.
Candidate of(const ComposerAttachment* attachment,
             std::optional<QString> ComposerAttachment::*field)
{
    return attachment ? attachment->*field : std::nullopt;
}

// The result points into the index and holds only while the index lives unmodified; walk passes
// the index on by const reference for that reason.
const ComposerAttachment* lookUp(const ImageSourceDeltaPostProcessor::AttachmentIndex& index,
                                 const QString& id)
{
    const auto it = index.constFind(id);
    return it == index.constEnd() ? nullptr : &*it;
}

} // namespace

ImageSourceDeltaPostProcessor::AttachmentIndex
ImageSourceDeltaPostProcessor::buildAttachmentIndex(const QList<ComposerAttachment>& attachments)
{
    AttachmentIndex index;
    for (const ComposerAttachment& attachment : attachments) {
        // Trimming serves the blank test only: the key is the id as it stands, so a record must
        // hold exactly the same text to match.
        if (!text::trimmed(attachment.id).isEmpty()) {
            index.insert(attachment.id, attachment);
        }
    }
    return index;
}

std::optional<QString>
ImageSourceDeltaPostProcessor::resolveImageSource(const PelorandImagePlaceholderEmbedData& image,
                                                  const ComposerAttachment* attachment)
{
    // The record's source stands in the list to outrank the thumbnail and the local path, and
    // again as the fallback that is returned untouched.
    return firstPresent({of(attachment, &ComposerAttachment::remoteUrl), image.sourceUrl,
                         of(attachment, &ComposerAttachment::thumbnailUrl),
                         of(attachment, &ComposerAttachment::localPath)},
                        image.sourceUrl);
}

std::optional<QString>
ImageSourceDeltaPostProcessor::resolveVideoSource(const PelorandVideoPlaceholderEmbedData& video,
                                                  const ComposerAttachment* attachment)
{
    return firstPresent({of(attachment, &ComposerAttachment::signedRemoteUrl),
                         of(attachment, &ComposerAttachment::remoteUrl), video.sourceUrl,
                         of(attachment, &ComposerAttachment::localPath)},
                        video.sourceUrl);
}

std::optional<QString>
ImageSourceDeltaPostProcessor::resolveVideoPoster(const PelorandVideoPlaceholderEmbedData& video,
                                                  const ComposerAttachment* attachment)
{
    return firstPresent({of(attachment, &ComposerAttachment::thumbnailUrl), video.posterUrl},
                        video.posterUrl);
}

QuillDelta
ImageSourceDeltaPostProcessor::process(const QuillDelta& delta,
                                       const ComposerDeltaPostProcessContext& context) const
{
    QuillDelta copy = delta;
    if (!copy.isEmpty()) {
        // The result of walk is not needed here, since the copy is returned either way; only
        // nested calls use it.
        walk(copy.ops(), buildAttachmentIndex(context.attachments), 0);
    }
    return copy;
}

bool ImageSourceDeltaPostProcessor::walk(std::vector<QuillOp>& ops, const AttachmentIndex& index,
                                         int depth)
{
    bool changed = false;
    for (QuillOp& op : ops) {
        if (!op.isEmbed()) {
            continue;
        }
        // Unchanged records are written back unchanged: the value keeps its bytes.
        composer_embed_walk::rewrite(
            op, quill_embed_keys::kImagePlaceholder, [&index, &changed](const QString& value) {
                auto image = PelorandImagePlaceholderEmbedData::fromJsonString(value);
                const auto source = resolveImageSource(image, lookUp(index, image.attachmentId));
                // Both sides are optionals, so a missing source and an empty one count as
                // different.
                if (source == image.sourceUrl) {
                    return value;
                }
                changed = true;
                image.sourceUrl = source;
                return image.toJsonString();
            });
        composer_embed_walk::rewrite(
            op, quill_embed_keys::kVideoPlaceholder, [&index, &changed](const QString& value) {
                auto video = PelorandVideoPlaceholderEmbedData::fromJsonString(value);
                const auto* attachment = lookUp(index, video.attachmentId);
                const auto source = resolveVideoSource(video, attachment);
                const auto poster = resolveVideoPoster(video, attachment);
                // One differing address is enough to encode the record again, with both values
                // set.
                if (source == video.sourceUrl && poster == video.posterUrl) {
                    return value;
                }
                changed = true;
                video.sourceUrl = source;
                video.posterUrl = poster;
                return video.toJsonString();
            });
        // Bounds the recursion: with a limit of 2, notes in ops at depth 0 and 1 are opened, while
        // those at depth 2 keep their stored text.
        if (depth < composer_embed_walk::kMaxDetailsDepth) {
            composer_embed_walk::rewrite(
                op, quill_embed_keys::kDetails, [&index, depth, &changed](const QString& value) {
                    auto details = PelorandDetailsEmbedData::fromJsonString(value);
                    // The nested walk edits the decoded body in place. When it changed nothing,
                    // the original string is returned, so decoding and encoding cannot alter an
                    // untouched note.
                    if (!walk(details.bodyDeltaJson.ops(), index, depth + 1)) {
                        return value;
                    }
                    changed = true;
                    return details.toJsonString();
                });
        }
    }
    return changed;
}
