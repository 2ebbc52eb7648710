/*
 * Builds two picture loaders for the emotion catalogue, one backed by a bounded disk folder and
 * one with memory only, and hands out the load options for each. Both kinds of options fix the
 * same decode size, while a cache key goes only with the cached loader. The shared instance is
 * made lazily from endpoints held in a function-local static, so these have to be set first.
 * Removing and clearing treat memory at once and the disk on a worker thread.
 */
#include "services/composer/composer_emotion_cache_manager.h"

#include "services/media/image_disk_cache.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Emotion pictures are small; this bounds the folder however many fit under the count.
constexpr qint64 kEmotionDiskBytes = 64LL * 1024 * 1024;

// Empty until useEndpoints has run; instance() then falls back to the production endpoints.
std::optional<ForumEndpoints>& configuredEmotionEndpoints()
{
    static std::optional<ForumEndpoints> endpoints;
    return endpoints;
}

// The QPointer turns null when the manager is destroyed with its parent, so instance() tests for a
// live object rather than a stale address.
QPointer<ComposerEmotionCacheManager>& sharedEmotionCacheManager()
{
    static QPointer<ComposerEmotionCacheManager> manager;
    return manager;
}

} // namespace

ComposerEmotionCacheManager::ComposerEmotionCacheManager(const ForumEndpoints& endpoints,
                                                         QString directory, QObject* parent)
    : QObject(parent)
    , m_disk(std::make_shared<ImageDiskCache>(
          std::move(directory), kEmotionDiskBytes,
          ImageDiskCache::Limits{kMaxObjects, kStalePeriodSeconds}))
{
    ImageLoaderOptions cached;
    cached.diskCache = m_disk;
    cached.memoryCacheBytes = 32LL * 1024 * 1024;
    // A failed cached load is followed at once by a plain one; neither may answer from memory
    // of an earlier failure.
    cached.failureRetryMs = 0;
    m_cached = std::make_unique<ImageLoader>(endpoints, cached);
    ImageLoaderOptions plain;
    plain.memoryCacheBytes = 16LL * 1024 * 1024;
    plain.failureRetryMs = 0;
    m_plain = std::make_unique<ImageLoader>(endpoints, plain);
}

ComposerEmotionCacheManager::~ComposerEmotionCacheManager() = default;

ComposerEmotionCacheManager& ComposerEmotionCacheManager::instance()
{
    QPointer<ComposerEmotionCacheManager>& manager = sharedEmotionCacheManager();
    if (!manager) {
        manager = new ComposerEmotionCacheManager(
            configuredEmotionEndpoints().value_or(ForumEndpoints::production()),
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                QStringLiteral("/emotion_images"),
            QCoreApplication::instance());
    }
    return *manager;
}

void ComposerEmotionCacheManager::useEndpoints(const ForumEndpoints& endpoints)
{
    // A manager that already exists keeps the endpoints it was built with; this value is read only
    // when one is constructed.
    configuredEmotionEndpoints() = endpoints;
}

ImageLoadOptions ComposerEmotionCacheManager::cachedOptions(const QString& cacheKey) const
{
    ImageLoadOptions options;
    options.fitWithin = QSize(kDecodeSide, kDecodeSide);
    options.cacheKey = cacheKey;
    return options;
}

ImageLoadOptions ComposerEmotionCacheManager::plainOptions(bool allowLocalSources) const
{
    ImageLoadOptions options;
    options.fitWithin = QSize(kDecodeSide, kDecodeSide);
    options.allowLocalSources = allowLocalSources;
    return options;
}

QCoro::Task<> ComposerEmotionCacheManager::remove(QString url, QString cacheKey)
{
    const ImageLoadOptions options = cachedOptions(cacheKey);
    m_cached->forgetCached(QUrl(url), options);
    // The disk entry is found by the address the loader derives from these same options, so the
    // key must equal the one used for loading.
    const QUrl stored = ImageLoader::diskCacheUrl(QUrl(url), options);
    // The worker holds its own reference, so the disk cache stays alive even if the manager is
    // destroyed while the removal runs.
    const std::shared_ptr<ImageDiskCache> disk = m_disk;
    QFuture<void> removing = QtConcurrent::run([disk, stored] { disk->remove(stored); });
    co_await removing;
}

QCoro::Task<> ComposerEmotionCacheManager::emptyCache()
{
    m_cached->trimMemoryCache();
    m_plain->trimMemoryCache();
    const std::shared_ptr<ImageDiskCache> disk = m_disk;
    QFuture<void> clearing = QtConcurrent::run([disk] { disk->clear(); });
    co_await clearing;
}

int ComposerEmotionCacheManager::storedObjectCount() const
{
    return m_disk->objectCount();
}
