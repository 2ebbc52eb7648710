#pragma once

#include "network/forum_endpoints.h"
#include "services/media/image_loader.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

class ImageDiskCache;

// The pictures of the emotion catalogue. Remote pictures load through a loader of their own
// whose disk cache (its own folder) keeps at most 600 pictures for at most 30 days, each under
// the catalogue's cache key rather than its address, so that a new key generation loads every
// picture afresh. A second loader without any disk cache reads pictures again when a cached
// load failed, and reads the local pictures (files and the program's resources). Pictures are
// decoded off the UI thread at 160 x 160 pixels.
class ComposerEmotionCacheManager final : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxObjects = 600;
    static constexpr qint64 kStalePeriodSeconds = 30LL * 24 * 60 * 60;
    static constexpr int kDecodeSide = 160;

    ComposerEmotionCacheManager(const ForumEndpoints& endpoints, QString directory,
                                QObject* parent = nullptr);
    ~ComposerEmotionCacheManager() override;

    // The program's one instance, made on first use (in the cache folder, over the endpoints
    // given to useEndpoints) and kept until the application object goes.
    static ComposerEmotionCacheManager& instance();
    // The endpoints (and so the proxy) of the instance; call before its first use.
    static void useEndpoints(const ForumEndpoints& endpoints);

    // Loads through the disk cache under the key, at the decode size.
    ImageLoader& cachedLoader() { return *m_cached; }
    ImageLoadOptions cachedOptions(const QString& cacheKey) const;
    // Loads without the disk cache, at the decode size; local sources as asked.
    ImageLoader& plainLoader() { return *m_plain; }
    ImageLoadOptions plainOptions(bool allowLocalSources) const;

    // Drops the picture kept under the key, on disk and in memory.
    QCoro::Task<> remove(QString url, QString cacheKey);
    // Drops every picture kept on disk and every one in memory that nobody shows.
    QCoro::Task<> emptyCache();
    // Pictures on disk now (reads the folder; for tests and diagnostics).
    int storedObjectCount() const;

private:
    std::shared_ptr<ImageDiskCache> m_disk;
    std::unique_ptr<ImageLoader> m_cached;
    std::unique_ptr<ImageLoader> m_plain;
};
