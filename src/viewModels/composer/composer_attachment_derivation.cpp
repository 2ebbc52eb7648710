/*
 * Derives the composer's attachment list from the placeholders in a Quill delta. The collectors
 * walk the delta and the bodies of its details embeds, gathering image or video records by
 * attachment id. synchronizeAttachments() then matches those records against the current list: it
 * keeps what is still referenced, drops the rest and appends new entries, whose upload state and
 * path follow from the source URL. The signature functions write a list as JSON, so that two lists
 * can be compared as text.
 */
#include "viewModels/composer/composer_attachment_derivation.h"

#include "models/composer/quill_embed_keys.h"
#include "utils/text_rules.h"

#include <QUrl>

#include <exception>

namespace composer_attachment_derivation {

namespace {

namespace keys = quill_embed_keys;

// The value under key when the operation's embed map holds it.
const Json* embedValueOf(const QuillOp& op, const std::string& key)
{
    if (!op.isEmbed()) {
        return nullptr;
    }
    // The result points into the operation's own map, so it is valid only while the operation
    // lives unchanged.
    const auto it = op.insert().find(key);
    return it == op.insert().end() ? nullptr : &*it;
}

// Gives null for a value that cannot be read, so callers must test the result. Without a cache,
// each call parses the text again and turns a parse exception into that null.
template <typename Record>
std::shared_ptr<const Record> readRecord(const Json& value, EmbedRecordCache* cache)
{
    const QString text = json::textForm(value);
    if (cache) {
        return cache->read<Record>(text);
    }
    try {
        return std::make_shared<const Record>(Record::fromJsonString(text));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Adds every readable record under key to found, in document order, going down into a details body
// at the point where it occurs.
template <typename Record>
void collectInto(const QuillDelta& delta, int depth, const std::string& key,
                 ReferencedEmbeds<Record>& found, EmbedRecordCache* cache)
{
    static const std::string detailsKey = json::toStd(QString(keys::kDetails));
    // Bounds the recursion on deeply nested details. The level equal to kMaxDepth is still read;
    // the one below it is ignored.
    if (depth > kMaxDepth) {
        return;
    }
    for (const QuillOp& op : delta.ops()) {
        if (const Json* value = embedValueOf(op, key)) {
            // An unreadable placeholder names no attachment.
            const std::shared_ptr<const Record> record = readRecord<Record>(*value, cache);
            // The blank test looks at the trimmed id, but the record is stored under the id
            // exactly as written, which is what later lookups compare with.
            if (record && !text::trimmed(record->attachmentId).isEmpty()) {
                found.insert(record->attachmentId, *record);
            }
            // An operation that holds the wanted key is finished here, even when its record was
            // unreadable; it is not tried as a details embed.
            continue;
        }
        if (const Json* value = embedValueOf(op, detailsKey)) {
            // The shared pointer keeps the record, and with it the nested delta, alive while the
            // recursion walks it.
            if (const auto details = readRecord<PelorandDetailsEmbedData>(*value, cache)) {
                collectInto(details->bodyDeltaJson, depth + 1, key, found, cache);
            }
        }
    }
}

// Folds absent, empty and all-blank text into one absent value, so callers need a single test
// before using the text.
std::optional<QString> nonBlankTrimmed(const std::optional<QString>& text)
{
    if (!text) {
        return std::nullopt;
    }
    QString value = text::trimmed(*text);
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value;
}

bool isBlank(const std::optional<QString>& text)
{
    return !nonBlankTrimmed(text);
}

// True for an ASCII letter, a colon and a slash of either kind, as in "C:/a". A bare "C:" or the
// drive-relative "C:a" does not count.
bool isWindowsDrivePath(QStringView path)
{
    return path.size() >= 3 && path.at(0).isLetter() && path.at(0).unicode() < 0x80 &&
           path.at(1) == QLatin1Char(':') &&
           (path.at(2) == QLatin1Char('/') || path.at(2) == QLatin1Char('\\'));
}

// A file: URL without a host names a file of this machine: its path. Anything else (a file:
// URL naming a host included) stays as it is, for the local-file rule of the upload to judge.
QString localPathOf(const QString& source)
{
    if (!source.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        return source;
    }
    const QUrl url(source);
    if (!url.isValid() || !url.host().isEmpty()) {
        return source;
    }
    QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty()) {
        return source;
    }
    if (path.size() >= 4 && path.at(0) == QLatin1Char('/') &&
        isWindowsDrivePath(QStringView(path).mid(1))) {
        path = path.mid(1);
    }
    return path;
}

// Builds the entry for an image that the delta names but the list lacks. A remote source counts as
// already uploaded; any other source becomes the local path of a pending entry, and a blank one
// leaves that path unset.
ComposerAttachment newImageAttachment(const QString& id,
                                      const PelorandImagePlaceholderEmbedData& embed)
{
    ComposerAttachment attachment;
    attachment.id = id;
    attachment.type = ComposerAttachmentType::image;
    attachment.label = embed.label;
    const std::optional<QString> source = nonBlankTrimmed(embed.sourceUrl);
    if (source && looksLikeRemoteMediaUrl(source)) {
        attachment.uploadState = ComposerUploadState::uploaded;
        attachment.remoteUrl = source;
    } else {
        attachment.uploadState = ComposerUploadState::pending;
        if (source) {
            attachment.localPath = localPathOf(*source);
        }
    }
    // The thumbnail keeps the trimmed source as written, so for a "file:" source it stays a URL
    // while localPath holds the plain path.
    attachment.thumbnailUrl = source;
    attachment.progress = 0;
    return attachment;
}

// Same split as for images, but the thumbnail comes from the poster, since the source is the video
// itself.
ComposerAttachment newVideoAttachment(const QString& id,
                                      const PelorandVideoPlaceholderEmbedData& embed)
{
    ComposerAttachment attachment;
    attachment.id = id;
    attachment.type = ComposerAttachmentType::video;
    attachment.label = embed.label;
    const std::optional<QString> source = nonBlankTrimmed(embed.sourceUrl);
    if (source && looksLikeRemoteMediaUrl(source)) {
        attachment.uploadState = ComposerUploadState::uploaded;
        attachment.remoteUrl = source;
    } else {
        attachment.uploadState = ComposerUploadState::pending;
        attachment.localPath = resolveLocalMediaPath(embed.sourceUrl);
    }
    attachment.thumbnailUrl = embed.posterUrl;
    attachment.progress = 0;
    return attachment;
}

// Writes absent text as JSON null, which keeps it distinct from an empty string in the signature.
Json nullable(const std::optional<QString>& text)
{
    return text ? Json(json::toStd(*text)) : Json();
}

const char* typeName(ComposerAttachmentType type)
{
    return type == ComposerAttachmentType::video ? "video" : "image";
}

const char* stateName(ComposerUploadState state)
{
    switch (state) {
    case ComposerUploadState::pending:
        return "pending";
    case ComposerUploadState::uploading:
        return "uploading";
    case ComposerUploadState::uploaded:
        return "uploaded";
    case ComposerUploadState::failed:
        return "failed";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new state is not handled.
    return "pending";
}

} // namespace

ReferencedEmbeds<PelorandImagePlaceholderEmbedData>
collectReferencedImageEmbeds(const QuillDelta& delta, int depth, EmbedRecordCache* cache)
{
    // The key is converted once and reused by later calls.
    static const std::string key = json::toStd(QString(keys::kImagePlaceholder));
    ReferencedEmbeds<PelorandImagePlaceholderEmbedData> found;
    collectInto(delta, depth, key, found, cache);
    return found;
}

ReferencedEmbeds<PelorandVideoPlaceholderEmbedData>
collectReferencedVideoEmbeds(const QuillDelta& delta, int depth, EmbedRecordCache* cache)
{
    static const std::string key = json::toStd(QString(keys::kVideoPlaceholder));
    ReferencedEmbeds<PelorandVideoPlaceholderEmbedData> found;
    collectInto(delta, depth, key, found, cache);
    return found;
}

// The result lists surviving entries in their current order, then new images, then new videos.
// Images and videos are matched separately, so the same id may occur once as each.
QList<ComposerAttachment> synchronizeAttachments(const QuillDelta& delta,
                                                 const QList<ComposerAttachment>& current,
                                                 const QSet<QString>& videosWithoutEmbed,
                                                 EmbedRecordCache* cache)
{
    const auto images = collectReferencedImageEmbeds(delta, 0, cache);
    const auto videos = collectReferencedVideoEmbeds(delta, 0, cache);
    QList<ComposerAttachment> result;
    QSet<QString> imageIds;
    QSet<QString> videoIds;
    for (const ComposerAttachment& attachment : current) {
        if (attachment.type == ComposerAttachmentType::image) {
            imageIds.insert(attachment.id);
            if (const PelorandImagePlaceholderEmbedData* embed = images.find(attachment.id)) {
                ComposerAttachment kept = attachment;
                // Only the label follows the embed. Upload state, remote URL, progress and the
                // other fields stay, so editing the text does not reset an upload.
                kept.label = embed->label;
                result.append(std::move(kept));
            }
            continue;
        }
        // Every type other than image is handled as a video from here on.
        videoIds.insert(attachment.id);
        if (const PelorandVideoPlaceholderEmbedData* embed = videos.find(attachment.id)) {
            ComposerAttachment kept = attachment;
            kept.label = embed->label;
            // Path and thumbnail are filled only while blank, so values the entry already has win
            // over those of the embed.
            if (isBlank(kept.localPath)) {
                kept.localPath = resolveLocalMediaPath(embed->sourceUrl);
            }
            if (isBlank(kept.thumbnailUrl)) {
                kept.thumbnailUrl = embed->posterUrl;
            }
            // A video whose embed is gone survives, unchanged, only if the caller lists its id in
            // videosWithoutEmbed. Images have no such exception and are dropped.
            result.append(std::move(kept));
        } else if (videosWithoutEmbed.contains(attachment.id)) {
            result.append(attachment);
        }
    }
    for (const auto& [id, embed] : images.entries()) {
        // The id sets hold what the current list contained, so an entry kept above is not appended
        // a second time.
        if (!imageIds.contains(id)) {
            result.append(newImageAttachment(id, embed));
        }
    }
    for (const auto& [id, embed] : videos.entries()) {
        if (!videoIds.contains(id)) {
            result.append(newVideoAttachment(id, embed));
        }
    }
    return result;
}

bool looksLikeRemoteMediaUrl(const std::optional<QString>& text)
{
    const std::optional<QString> value = nonBlankTrimmed(text);
    if (!value) {
        return false;
    }
    // A drive path such as "C:/a.png" parses with the scheme "c", which is not in the list below,
    // so it counts as local.
    const QUrl url(*value, QUrl::TolerantMode);
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    // "data" and "blob" sources count as remote too, so new attachments with them start as
    // uploaded and get no local path.
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("data") || scheme == QLatin1String("blob");
}

// Absent for blank or remote text; otherwise the trimmed text, with a "file:" URL without a host
// turned into its path.
std::optional<QString> resolveLocalMediaPath(const std::optional<QString>& text)
{
    const std::optional<QString> value = nonBlankTrimmed(text);
    if (!value || looksLikeRemoteMediaUrl(value)) {
        return std::nullopt;
    }
    return localPathOf(*value);
}

// Entries follow list order, so reordering attachments changes the signature as well as editing a
// field does.
Json attachmentSignatureJson(const QList<ComposerAttachment>& attachments)
{
    Json list = Json::array();
    for (const ComposerAttachment& attachment : attachments) {
        Json entry = Json::object();
        entry["id"] = json::toStd(attachment.id);
        entry["type"] = typeName(attachment.type);
        entry["state"] = stateName(attachment.uploadState);
        entry["label"] = json::toStd(attachment.label);
        entry["localPath"] = nullable(attachment.localPath);
        entry["remoteUrl"] = nullable(attachment.remoteUrl);
        entry["thumbnailUrl"] = nullable(attachment.thumbnailUrl);
        // The count is widened to qint64 to give the JSON value a fixed integer type; an absent
        // duration becomes null, which differs from 0.
        entry["durationMs"] =
            attachment.duration ? Json(qint64(attachment.duration->count())) : Json();
        entry["bytes"] = attachment.bytes ? Json(*attachment.bytes) : Json();
        entry["progress"] = attachment.progress;
        entry["errorMessage"] = nullable(attachment.errorMessage);
        list.push_back(std::move(entry));
    }
    return list;
}

QString attachmentSignature(const QList<ComposerAttachment>& attachments)
{
    return json::dumpToString(attachmentSignatureJson(attachments));
}

} // namespace composer_attachment_derivation
