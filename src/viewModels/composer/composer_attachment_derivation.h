#pragma once

#include "models/composer/composer_attachment.h"
#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/pelorand_image_placeholder_embed_data.h"
#include "models/composer/pelorand_video_placeholder_embed_data.h"
#include "models/composer/quill_delta.h"
#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

// How a composer's attachment list follows its document: every image and video attachment
// belongs to a placeholder embed naming its id, found at the top level and in the bodies of
// notes down to kMaxDepth levels.
namespace composer_attachment_derivation {

// The top-level document is depth 0, the body of a note one deeper than the document that
// holds it. Bodies deeper than this are not searched.
inline constexpr int kMaxDepth = 6;

// Records by attachment id, in the order their ids were first met; a later record with the
// same id replaces the earlier one in its place.
template <typename Record>
class ReferencedEmbeds {
public:
    void insert(const QString& id, Record record)
    {
        const auto found = m_index.constFind(id);
        if (found != m_index.constEnd()) {
            m_entries[std::size_t(*found)].second = std::move(record);
            return;
        }
        m_index.insert(id, qsizetype(m_entries.size()));
        m_entries.emplace_back(id, std::move(record));
    }
    const Record* find(const QString& id) const
    {
        const auto found = m_index.constFind(id);
        return found == m_index.constEnd() ? nullptr : &m_entries[std::size_t(*found)].second;
    }
    bool contains(const QString& id) const { return m_index.contains(id); }
    const std::vector<std::pair<QString, Record>>& entries() const { return m_entries; }

private:
    std::vector<std::pair<QString, Record>> m_entries;
    QHash<QString, qsizetype> m_index;
};

// The records read from embed values, by the value's JSON text: a document's embeds are read
// again after every change, and most of them have not changed. Holds a bounded number of them.
class EmbedRecordCache {
public:
    // The record the text holds; null when it does not read as one.
    template <typename Record>
    std::shared_ptr<const Record> read(const QString& text)
    {
        Entries<Record>& entries = std::get<Entries<Record>>(m_entries);
        const auto found = entries.constFind(text);
        if (found != entries.constEnd()) {
            return *found;
        }
        if (entries.size() >= kMaxEntries) {
            entries.clear();
        }
        std::shared_ptr<const Record> record;
        try {
            record = std::make_shared<const Record>(Record::fromJsonString(text));
        } catch (const std::exception&) {
            // Unreadable: remembered as such.
        }
        entries.insert(text, record);
        return record;
    }

private:
    static constexpr qsizetype kMaxEntries = 4096;
    template <typename Record>
    using Entries = QHash<QString, std::shared_ptr<const Record>>;
    std::tuple<Entries<PelorandImagePlaceholderEmbedData>,
               Entries<PelorandVideoPlaceholderEmbedData>, Entries<PelorandDetailsEmbedData>>
        m_entries;
};

// Without a cache, every record is read anew.
ReferencedEmbeds<PelorandImagePlaceholderEmbedData>
collectReferencedImageEmbeds(const QuillDelta& delta, int depth = 0,
                             EmbedRecordCache* cache = nullptr);
ReferencedEmbeds<PelorandVideoPlaceholderEmbedData>
collectReferencedVideoEmbeds(const QuillDelta& delta, int depth = 0,
                             EmbedRecordCache* cache = nullptr);

// The attachment list for the delta: the current attachments still referenced (and the videos
// kept without an embed), refreshed from their embeds, then new images, then new videos.
QList<ComposerAttachment> synchronizeAttachments(const QuillDelta& delta,
                                                 const QList<ComposerAttachment>& current,
                                                 const QSet<QString>& videosWithoutEmbed,
                                                 EmbedRecordCache* cache = nullptr);

// An http, https, data or blob address.
bool looksLikeRemoteMediaUrl(const std::optional<QString>& text);
// The trimmed text when it is not blank and not remote, a file: URL without a host read as its
// path; else none.
std::optional<QString> resolveLocalMediaPath(const std::optional<QString>& text);

// The list as one comparable JSON value and text (the signed address left out).
Json attachmentSignatureJson(const QList<ComposerAttachment>& attachments);
QString attachmentSignature(const QList<ComposerAttachment>& attachments);

} // namespace composer_attachment_derivation
