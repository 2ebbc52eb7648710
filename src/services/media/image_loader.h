#pragma once

#include "network/forum_endpoints.h"
#include "services/media/decoded_image.h"
#include "services/media/image_decoder.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <utility>
#include <vector>

class AppHttpClient;
class Clock;
class ImageDiskCache;
class QThreadPool;

// What one caller allows a load to read.
struct ImageLoadOptions {
    // Also `file:` and `asset:` (a resource ":/...") sources: only for the program's own
    // previews, never for post content.
    bool allowLocalSources = false;
    // When valid, the picture is decoded scaled down to fit inside this many pixels (keeping its
    // shape, never enlarged): what a view that shows it at that size needs. Loads of one address
    // at different sizes are kept apart in memory and share the download.
    QSize fitWithin;
    // When set, the picture is kept in memory and on disk under this key instead of under its
    // address, so that a new key loads it afresh.
    QString cacheKey;
};

struct ImageLoaderOptions {
    // Where downloaded pictures are kept; empty keeps none on disk.
    QString diskCacheDirectory;
    qint64 diskCacheBytes = 256LL * 1024 * 1024;
    // A disk cache its owner shares with the loader (to remove or empty entries); when set,
    // diskCacheDirectory and diskCacheBytes are not used.
    std::shared_ptr<ImageDiskCache> diskCache;
    // Decoded pictures kept in memory, least recently used dropped first.
    qint64 memoryCacheBytes = 128LL * 1024 * 1024;
    // Loads reading, downloading or decoding at one time; later ones wait their turn.
    int maxLoadsInFlight = 6;
    // The most bytes one picture may have.
    qint64 maxBodyBytes = 32LL * 1024 * 1024;
    // The whole download, redirects included.
    int deadlineMs = 60'000;
    // Without progress for this long, a download fails.
    int transferTimeoutMs = 30'000;
    // A failed source is not asked again for this long.
    int failureRetryMs = 30'000;
    // Results that finish within this time of each other reach their callers together, so
    // that many pictures cause one relayout. Delivery does not wait when nothing else loads.
    int deliveryBatchMs = 16;
    // Threads that read the disk and decode; 0 picks from the processor count.
    int workerThreads = 0;
    ImageDecodeLimits decodeLimits;
    // The time source of the failure memory; the system clock when unset.
    const Clock* clock = nullptr;
    // Freed memory goes back to the system this long after the last trim of the memory cache,
    // once: a page that closes as the next one opens leaves what it freed to the next one,
    // which would otherwise fault all of it in again.
    int releaseFreedMemoryDelayMs = 2'000;
    // Hands freed memory back, on a worker; releaseFreedMemory() when unset.
    std::function<void()> releaseFreedMemory;
};

// The program's one image loader. A load by address gives a decoded picture or a broken
// result, never an exception:
// - Loads of one address share one download and one decode, however many views ask.
// - Decoded pictures stay in a memory cache bounded in bytes; downloaded bytes in a disk
//   cache. The memory cache counts every picture it gave out that a view still holds, and
//   drops, least recently used first, only pictures nobody holds, so what views hold is
//   within its bound as long as they hold no more than it. A picture larger than the whole
//   bound is not kept.
// - At most maxLoadsInFlight loads run at once; the others wait in the order asked, and a
//   waiting load that nobody wants any more is dropped. A failure is remembered for a while, so a
//   broken picture is not asked for again and again.
// - Reading the disk and decoding run on worker threads; a picture declaring more pixels than
//   the limit is refused before decoding and a huge one is decoded scaled down.
// - Sources: http, https and data:image/ URIs (decoded without network); file: and asset: only
//   when the caller allows local sources. An http or https address into the local network
//   (see isLocalNetworkHost) is refused, and so is a redirect there.
// - Downloads go through a client of their own with no interceptor, so they carry no login
//   cookie; they are bounded in size and time, and use the endpoints' proxy.
// Results reach callers on the UI thread, never from inside the call that asked. When the
// loader is destroyed, loads under way end as Cancelled.
class ImageLoader final : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(const ImageLoadResult&)>;

    explicit ImageLoader(const ForumEndpoints& endpoints, ImageLoaderOptions options = {},
                         QObject* parent = nullptr);
    ~ImageLoader() override;

    // Starts the load of the address or joins the one under way. onDone runs once with the
    // result, unless `receiver` (when given) is destroyed first.
    void load(const QUrl& url, const QObject* receiver, Callback onDone,
              ImageLoadOptions options = {});
    // The same as a task.
    QCoro::Task<ImageLoadResult> load(QUrl url, ImageLoadOptions options = {});
    // Asks the load of this address that is under way (call it right after load()) for a
    // quick picture first: when the download is a large JPEG, a decode scaled down to a longer
    // side of at least minSide reaches onPreview before the whole picture is decoded. Nothing
    // comes when there is no such load, the picture is small or of another format, or the
    // whole picture comes first; onDone of load() is what always comes.
    void preview(const QUrl& url, int minSide, const QObject* receiver, Callback onPreview);

    // The receiver no longer waits for this load; a load that then has nobody waiting and
    // has not started yet is dropped.
    void withdraw(const QUrl& url, const QObject* receiver, ImageLoadOptions options = {});

    // The decoded picture when the memory cache holds it; marks it as recently used.
    std::shared_ptr<const DecodedImage> cachedImage(const QUrl& url, ImageLoadOptions options = {});
    // Drops the picture from the memory cache, also when views still hold it, so that the
    // next load reads it again.
    void forgetCached(const QUrl& url, ImageLoadOptions options = {});
    // Where the disk cache keeps the picture of this load.
    static QUrl diskCacheUrl(const QUrl& url, const ImageLoadOptions& options);

    // The bytes of the pictures in the memory cache, those that views hold included.
    qint64 memoryCacheBytes() const { return m_memoryBytes; }
    qint64 memoryCacheLimit() const { return m_memoryLimit; }
    void setMemoryCacheLimit(qint64 bytes);
    // Drops every cached picture that nobody holds, and hands freed memory back to the system
    // off the calling thread a moment later (see ImageLoaderOptions): for when a page full of
    // pictures has gone.
    void trimMemoryCache();
    // A memory cache bound for a window of this size in logical pixels: a few screenfuls of
    // pixels, within a floor and a ceiling.
    static qint64 memoryCacheLimitForWindow(QSize windowSize, double devicePixelRatio);

    // Loads started and not yet delivered.
    int pendingLoadCount() const { return int(m_entries.size()); }
    // Loads still reading, downloading or decoding.
    int unfinishedLoadCount() const { return m_unfinished; }
    // Loads waiting for their turn.
    int queuedLoadCount() const { return int(m_queue.size()); }

    // Whether the loader reads this source at all under these options.
    static bool isAllowedSource(const QUrl& url, ImageLoadOptions options = {});

private:
    struct Waiter {
        QPointer<const QObject> receiver;
        bool guarded = false;
        Callback onDone;
    };
    struct Entry {
        QUrl url;
        QSize fitWithin;
        QUrl diskUrl;
        bool started = false;
        std::vector<Waiter> waiters;
        std::optional<ImageLoadResult> result;
        // The largest side asked of a preview, and who asked.
        int previewSide = 0;
        std::vector<Waiter> previewWaiters;
    };
    struct CachedImage {
        QString key;
        std::shared_ptr<const DecodedImage> image;
        qint64 cost = 0;
    };
    using CachedImages = std::list<CachedImage>;
    struct RememberedFailure {
        qint64 retryAtMs = 0;
        ImageLoadFailure failure = ImageLoadFailure::None;
    };

    // Starts waiting loads while fewer than the most run.
    void startQueued();
    QCoro::Task<> run(QString key, QUrl url, QSize fitWithin, QUrl diskUrl);
    // From the disk cache, else downloaded (and then kept on disk).
    QCoro::Task<ImageLoadResult> fetch(QString key, QUrl url, QSize fitWithin, QUrl diskUrl);
    // Decodes on a worker, with a preview first when one is asked for; `keep` runs on the
    // worker after a good decode.
    QCoro::Task<ImageLoadResult> decode(QString key, QByteArray bytes, QSize fitWithin,
                                        std::function<void(const QByteArray&)> keep);
    std::shared_ptr<const DecodedImage> findCached(const QString& key);
    void insertCached(const QString& key, std::shared_ptr<const DecodedImage> image);
    // Drops pictures nobody holds, least recently used first, until the cache is within `limit`.
    void evictCached(qint64 limit);
    void deliverPreview(const QString& key, const ImageLoadResult& preview);
    void finish(const QString& key, ImageLoadResult result);
    void scheduleDelivery();
    void deliver();
    qint64 nowMs() const;

    ImageLoaderOptions m_options;
    const Clock* m_clock;
    // False once the loader is destroyed; loads and workers look before they touch it.
    std::shared_ptr<std::atomic_bool> m_alive;
    std::unique_ptr<AppHttpClient> m_client;
    std::shared_ptr<QThreadPool> m_workers;
    std::shared_ptr<ImageDiskCache> m_disk;
    // Least recently used first.
    CachedImages m_memory;
    QHash<QString, CachedImages::iterator> m_memoryIndex;
    qint64 m_memoryBytes = 0;
    qint64 m_memoryLimit = 0;
    // Address key -> when it may be tried again.
    QHash<QString, RememberedFailure> m_failures;
    // Loads under way and finished loads not yet delivered, by address key.
    QHash<QString, Entry> m_entries;
    // Answers known at once (cached or refused), delivered with the next batch.
    std::vector<std::pair<Waiter, ImageLoadResult>> m_ready;
    // Keys of loads waiting for their turn, in the order asked.
    std::deque<QString> m_queue;
    int m_unfinished = 0;
    QTimer m_batchTimer;
    QTimer m_releaseTimer;
    bool m_deliveryQueued = false;
};
