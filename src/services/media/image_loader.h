#pragma once

#include "network/forum_endpoints.h"
#include "services/media/decoded_image.h"
#include "services/media/image_decoder.h"

#include <QCache>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <functional>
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
};

struct ImageLoaderOptions {
    // Where downloaded pictures are kept; empty keeps none on disk.
    QString diskCacheDirectory;
    qint64 diskCacheBytes = 256LL * 1024 * 1024;
    // Decoded pictures kept in memory, least recently used dropped first.
    qint64 memoryCacheBytes = 128LL * 1024 * 1024;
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
};

// The program's one image loader. A load by address gives a decoded picture or a broken
// result, never an exception:
// - Loads of one address share one download and one decode, however many views ask.
// - Decoded pictures stay in a memory cache bounded in bytes; downloaded bytes in a disk
//   cache. A failure is remembered for a while, so a broken picture is not asked for again and
//   again.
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

    // The decoded picture when the memory cache holds it; marks it as recently used.
    std::shared_ptr<const DecodedImage> cachedImage(const QUrl& url);

    qint64 memoryCacheBytes() const { return m_memory.totalCost(); }
    qint64 memoryCacheLimit() const { return m_memory.maxCost(); }
    // Loads started and not yet delivered.
    int pendingLoadCount() const { return int(m_entries.size()); }
    // Loads still downloading or decoding.
    int unfinishedLoadCount() const { return m_unfinished; }

    // Whether the loader reads this source at all under these options.
    static bool isAllowedSource(const QUrl& url, ImageLoadOptions options = {});

private:
    struct Waiter {
        QPointer<const QObject> receiver;
        bool guarded = false;
        Callback onDone;
    };
    struct Entry {
        std::vector<Waiter> waiters;
        std::optional<ImageLoadResult> result;
        // The largest side asked of a preview, and who asked.
        int previewSide = 0;
        std::vector<Waiter> previewWaiters;
    };
    struct CachedImage {
        std::shared_ptr<const DecodedImage> image;
    };
    struct RememberedFailure {
        qint64 retryAtMs = 0;
        ImageLoadFailure failure = ImageLoadFailure::None;
    };

    QCoro::Task<> run(QString key, QUrl url);
    // From the disk cache, else downloaded (and then kept on disk).
    QCoro::Task<ImageLoadResult> fetch(QString key, QUrl url);
    // Decodes on a worker, with a preview first when one is asked for; `keep` runs on the
    // worker after a good decode.
    QCoro::Task<ImageLoadResult> decode(QString key, QByteArray bytes,
                                        std::function<void(const QByteArray&)> keep);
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
    QCache<QString, CachedImage> m_memory;
    // Address key -> when it may be tried again.
    QHash<QString, RememberedFailure> m_failures;
    // Loads under way and finished loads not yet delivered, by address key.
    QHash<QString, Entry> m_entries;
    // Answers known at once (cached or refused), delivered with the next batch.
    std::vector<std::pair<Waiter, ImageLoadResult>> m_ready;
    int m_unfinished = 0;
    QTimer m_batchTimer;
    bool m_deliveryQueued = false;
};
