#include "services/media/image_loader.h"

#include "network/app_http_client.h"
#include "network/local_network_address.h"
#include "network/local_network_refusal.h"
#include "platform/release_freed_memory.h"
#include "services/media/image_disk_cache.h"
#include "utils/clock.h"
#include "utils/detach.h"
#include "utils/joined_thread.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <coroutine>

namespace {

// Past this many, expired failures are swept out before another is remembered.
constexpr qsizetype kMaxRememberedFailures = 512;

bool isNetworkScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isDataImageUri(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0 &&
           url.path().startsWith(QLatin1String("image/"), Qt::CaseInsensitive);
}

QString addressKey(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
        // A data URI can be long; its digest stands for it.
        return QStringLiteral("data:") +
               QString::fromLatin1(
                   QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex());
    }
    return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

// The address (or the caller's key), and the size a picture is fitted to when the load asks
// for one.
QString cacheKey(const QUrl& url, QSize fitWithin = {}, const QString& callerKey = {})
{
    QString key = callerKey.isEmpty() ? addressKey(url) : QStringLiteral("key:") + callerKey;
    if (fitWithin.isValid() && !fitWithin.isEmpty()) {
        key += QStringLiteral(" fit %1x%2").arg(fitWithin.width()).arg(fitWithin.height());
    }
    return key;
}

QSize usableFit(QSize fitWithin)
{
    return fitWithin.isValid() && !fitWithin.isEmpty() ? fitWithin : QSize();
}

// Screenfuls of pixels the memory cache holds, and its floor and ceiling.
constexpr double kCachedScreenfuls = 6;
constexpr qint64 kMinMemoryCacheBytes = 32LL * 1024 * 1024;
constexpr qint64 kMaxMemoryCacheBytes = 128LL * 1024 * 1024;

// The bytes of a data:image/ URI, base64 or percent-encoded.
ImageLoadResult readDataUri(const QUrl& url, qint64 maxBytes, QByteArray& bytes)
{
    const QByteArray encoded = url.toEncoded();
    const qsizetype comma = encoded.indexOf(',');
    if (comma < 0) {
        return ImageLoadResult::broken(ImageLoadFailure::Undecodable);
    }
    // Base64 grows the bytes by a third; percent-encoding by up to three times.
    if (encoded.size() - comma > maxBytes * 3) {
        return ImageLoadResult::broken(ImageLoadFailure::TooLarge);
    }
    const QByteArray header = QByteArray::fromPercentEncoding(encoded.mid(5, comma - 5)).toLower();
    bytes = QByteArray::fromPercentEncoding(encoded.mid(comma + 1));
    if (header.endsWith(";base64")) {
        bytes = QByteArray::fromBase64(bytes);
    }
    if (bytes.size() > maxBytes) {
        return ImageLoadResult::broken(ImageLoadFailure::TooLarge);
    }
    return {};
}

// The bytes of a local file or a resource; only regular files, so nothing waits on a device.
ImageLoadResult readLocalFile(const QString& path, qint64 maxBytes, QByteArray& bytes)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        return ImageLoadResult::broken(ImageLoadFailure::Undecodable);
    }
    if (info.size() > maxBytes) {
        return ImageLoadResult::broken(ImageLoadFailure::TooLarge);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return ImageLoadResult::broken(ImageLoadFailure::Undecodable);
    }
    bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        return ImageLoadResult::broken(ImageLoadFailure::TooLarge);
    }
    return {};
}

QString localPath(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String("asset"), Qt::CaseInsensitive) == 0) {
        QString path = url.path();
        while (path.startsWith(QLatin1Char('/'))) {
            path.remove(0, 1);
        }
        return QStringLiteral(":/") + path;
    }
    return url.toLocalFile();
}

// Reads a source that needs no network and decodes it.
ImageLoadResult readAndDecodeLocal(const QUrl& url, qint64 maxBytes,
                                   const ImageDecodeLimits& limits, QSize fitWithin)
{
    QByteArray bytes;
    const ImageLoadResult read = isDataImageUri(url)
                                     ? readDataUri(url, maxBytes, bytes)
                                     : readLocalFile(localPath(url), maxBytes, bytes);
    if (read.failure != ImageLoadFailure::None) {
        return read;
    }
    return decodeImageBytes(bytes, limits, fitWithin);
}

int workerCount(const ImageLoaderOptions& options)
{
    if (options.workerThreads > 0) {
        return options.workerThreads;
    }
    return std::clamp(QThread::idealThreadCount() / 2, 2, 4);
}

} // namespace

ImageLoader::ImageLoader(const ForumEndpoints& endpoints, ImageLoaderOptions options,
                         QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_clock(m_options.clock ? m_options.clock : &Clock::system())
    , m_alive(std::make_shared<std::atomic_bool>(true))
    // No login interceptor: pictures go out without the login. A redirect into the local
    // network is refused like an address naming it.
    , m_client(std::make_unique<AppHttpClient>(endpoints,
                                               std::vector<std::shared_ptr<RequestInterceptor>>{
                                                   std::make_shared<LocalNetworkRefusal>()}))
    , m_workers(std::make_shared<JoinedThreadPool>())
{
    m_client->setTransferTimeoutMs(m_options.transferTimeoutMs);
    m_workers->setMaxThreadCount(workerCount(m_options));
    if (m_options.diskCache) {
        m_disk = m_options.diskCache;
    } else if (!m_options.diskCacheDirectory.isEmpty()) {
        m_disk = std::make_shared<ImageDiskCache>(m_options.diskCacheDirectory,
                                                  m_options.diskCacheBytes);
    }
    m_memoryLimit = std::max<qint64>(0, m_options.memoryCacheBytes);
    m_batchTimer.setSingleShot(true);
    connect(&m_batchTimer, &QTimer::timeout, this, &ImageLoader::deliver);
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(std::max(0, m_options.releaseFreedMemoryDelayMs));
    connect(&m_releaseTimer, &QTimer::timeout, this, [this] {
        std::function<void()> release = m_options.releaseFreedMemory;
        if (!release) {
            release = [] { releaseFreedMemory(); };
        }
        QThreadPool::globalInstance()->start(std::move(release));
    });
}

ImageLoader::~ImageLoader()
{
    m_alive->store(false);
    // Whoever still waits hears of the end later, from the event loop.
    std::vector<std::pair<Waiter, ImageLoadResult>> left = std::move(m_ready);
    for (Entry& entry : m_entries) {
        const ImageLoadResult result =
            entry.result.value_or(ImageLoadResult::broken(ImageLoadFailure::Cancelled));
        for (Waiter& waiter : entry.waiters) {
            left.emplace_back(std::move(waiter), result);
        }
    }
    m_entries.clear();
    if (!left.empty() && QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [left = std::move(left)] {
                for (const auto& [waiter, result] : left) {
                    if (!waiter.guarded || waiter.receiver) {
                        waiter.onDone(result);
                    }
                }
            },
            Qt::QueuedConnection);
    }
    // Downloads under way end now; their tasks still resume inside the client, so it goes
    // once they have.
    m_client->abortAll();
    m_client.release()->deleteLater();
    // Waits for the workers; queued work sees the loader gone and skips.
}

bool ImageLoader::isAllowedSource(const QUrl& url, ImageLoadOptions options)
{
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (isNetworkScheme(scheme)) {
        return !url.host().isEmpty() && !isLocalNetworkHost(url.host());
    }
    if (scheme == QLatin1String("data")) {
        return isDataImageUri(url);
    }
    if (scheme == QLatin1String("file") || scheme == QLatin1String("asset")) {
        return options.allowLocalSources;
    }
    return false;
}

std::shared_ptr<const DecodedImage> ImageLoader::cachedImage(const QUrl& url,
                                                             ImageLoadOptions options)
{
    return findCached(cacheKey(url, options.fitWithin, options.cacheKey));
}

void ImageLoader::forgetCached(const QUrl& url, ImageLoadOptions options)
{
    const auto found =
        m_memoryIndex.find(cacheKey(url, usableFit(options.fitWithin), options.cacheKey));
    if (found == m_memoryIndex.end()) {
        return;
    }
    m_memoryBytes -= (*found)->cost;
    m_memory.erase(*found);
    m_memoryIndex.erase(found);
}

QUrl ImageLoader::diskCacheUrl(const QUrl& url, const ImageLoadOptions& options)
{
    if (options.cacheKey.isEmpty()) {
        return url;
    }
    return QUrl(QStringLiteral("pelorand-cache:") +
                QString::fromLatin1(QUrl::toPercentEncoding(options.cacheKey)));
}

std::shared_ptr<const DecodedImage> ImageLoader::findCached(const QString& key)
{
    const auto found = m_memoryIndex.constFind(key);
    if (found == m_memoryIndex.cend()) {
        return nullptr;
    }
    // Now the most recently used.
    m_memory.splice(m_memory.end(), m_memory, *found);
    return (*found)->image;
}

void ImageLoader::insertCached(const QString& key, std::shared_ptr<const DecodedImage> image)
{
    if (const auto found = m_memoryIndex.constFind(key); found != m_memoryIndex.cend()) {
        m_memoryBytes -= (*found)->cost;
        m_memory.erase(*found);
        m_memoryIndex.erase(found);
    }
    const qint64 cost = image->byteCost();
    if (cost > m_memoryLimit) {
        // Larger than the whole cache: shown by whoever asked, not kept.
        return;
    }
    m_memory.push_back({key, std::move(image), cost});
    m_memoryIndex.insert(key, std::prev(m_memory.end()));
    m_memoryBytes += cost;
    evictCached(m_memoryLimit);
}

void ImageLoader::evictCached(qint64 limit)
{
    for (auto cached = m_memory.begin(); cached != m_memory.end() && m_memoryBytes > limit;) {
        // Held elsewhere too: dropping it would free nothing, and the next view to ask would
        // decode a second copy.
        if (cached->image.use_count() > 1) {
            ++cached;
            continue;
        }
        m_memoryBytes -= cached->cost;
        m_memoryIndex.remove(cached->key);
        cached = m_memory.erase(cached);
    }
}

void ImageLoader::setMemoryCacheLimit(qint64 bytes)
{
    m_memoryLimit = std::max<qint64>(0, bytes);
    evictCached(m_memoryLimit);
}

void ImageLoader::trimMemoryCache()
{
    evictCached(0);
    m_releaseTimer.start();
}

qint64 ImageLoader::memoryCacheLimitForWindow(QSize windowSize, double devicePixelRatio)
{
    const double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0
                             ? std::min(devicePixelRatio, 8.0)
                             : 1.0;
    const double pixels = double(std::max(0, windowSize.width())) *
                          double(std::max(0, windowSize.height())) * ratio * ratio;
    const double bytes = pixels * 4 * kCachedScreenfuls;
    return qint64(std::clamp(bytes, double(kMinMemoryCacheBytes), double(kMaxMemoryCacheBytes)));
}

void ImageLoader::withdraw(const QUrl& url, const QObject* receiver, ImageLoadOptions options)
{
    const QString key = cacheKey(url, options.fitWithin, options.cacheKey);
    const auto entry = m_entries.find(key);
    if (entry == m_entries.end() || entry->result || !receiver) {
        return;
    }
    std::erase_if(entry->waiters,
                  [receiver](const Waiter& waiter) { return waiter.receiver == receiver; });
    std::erase_if(entry->previewWaiters,
                  [receiver](const Waiter& waiter) { return waiter.receiver == receiver; });
    if (entry->waiters.empty() && !entry->started) {
        m_entries.erase(entry);
        std::erase(m_queue, key);
    }
}

void ImageLoader::load(const QUrl& url, const QObject* receiver, Callback onDone,
                       ImageLoadOptions options)
{
    Waiter waiter{QPointer<const QObject>(receiver), receiver != nullptr, std::move(onDone)};
    if (!isAllowedSource(url, options)) {
        m_ready.emplace_back(std::move(waiter),
                             ImageLoadResult::broken(ImageLoadFailure::NotAllowed));
        scheduleDelivery();
        return;
    }
    const QSize fitWithin = usableFit(options.fitWithin);
    const QString key = cacheKey(url, fitWithin, options.cacheKey);
    if (const auto entry = m_entries.find(key); entry != m_entries.end()) {
        entry->waiters.push_back(std::move(waiter));
        return;
    }
    if (auto cached = findCached(key)) {
        m_ready.emplace_back(std::move(waiter), ImageLoadResult{std::move(cached)});
        scheduleDelivery();
        return;
    }
    // A failure is of the address, whatever size was asked.
    const QString address = addressKey(url);
    if (const auto failure = m_failures.constFind(address); failure != m_failures.cend()) {
        if (nowMs() < failure->retryAtMs) {
            m_ready.emplace_back(std::move(waiter), ImageLoadResult::broken(failure->failure));
            scheduleDelivery();
            return;
        }
        m_failures.erase(failure);
    }
    Entry entry;
    entry.url = url;
    entry.fitWithin = fitWithin;
    entry.diskUrl = diskCacheUrl(url, options);
    entry.waiters.push_back(std::move(waiter));
    m_entries.insert(key, std::move(entry));
    m_queue.push_back(key);
    startQueued();
}

void ImageLoader::startQueued()
{
    while (m_unfinished < std::max(1, m_options.maxLoadsInFlight) && !m_queue.empty()) {
        const QString key = m_queue.front();
        m_queue.pop_front();
        const auto entry = m_entries.find(key);
        if (entry == m_entries.end()) {
            continue;
        }
        std::erase_if(entry->waiters,
                      [](const Waiter& waiter) { return waiter.guarded && !waiter.receiver; });
        if (entry->waiters.empty()) {
            // Everyone who asked has gone while it waited.
            m_entries.erase(entry);
            continue;
        }
        entry->started = true;
        ++m_unfinished;
        detach(run(key, entry->url, entry->fitWithin, entry->diskUrl), nullptr,
               QStringLiteral("load an image"));
    }
}

QCoro::Task<ImageLoadResult> ImageLoader::load(QUrl url, ImageLoadOptions options)
{
    struct State {
        std::optional<ImageLoadResult> result;
        std::coroutine_handle<> waiting;
    };
    // Holds a plain pointer, so that it stays trivially destructible inside co_await.
    struct Awaiter {
        State* state;
        bool await_ready() const noexcept { return state->result.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { state->waiting = handle; }
        void await_resume() const noexcept {}
    };
    const auto state = std::make_shared<State>();
    load(
        url, nullptr,
        [state](const ImageLoadResult& result) {
            state->result = result;
            if (const auto waiting = std::exchange(state->waiting, {})) {
                waiting.resume();
            }
        },
        options);
    co_await Awaiter{state.get()};
    co_return *state->result;
}

QCoro::Task<> ImageLoader::run(QString key, QUrl url, QSize fitWithin, QUrl diskUrl)
{
    const std::shared_ptr<std::atomic_bool> alive = m_alive;
    ImageLoadResult result;
    if (isNetworkScheme(url.scheme().toLower())) {
        result = co_await fetch(key, url, fitWithin, diskUrl);
    } else {
        const qint64 maxBytes = m_options.maxBodyBytes;
        const ImageDecodeLimits limits = m_options.decodeLimits;
        // Named, not a temporary inside co_await: GCC destroys such temporaries twice.
        QFuture<ImageLoadResult> reading =
            QtConcurrent::run(m_workers.get(), [alive, url, maxBytes, limits, fitWithin] {
                if (!alive->load()) {
                    return ImageLoadResult::broken(ImageLoadFailure::Cancelled);
                }
                return readAndDecodeLocal(url, maxBytes, limits, fitWithin);
            });
        result = co_await reading;
    }
    if (alive->load()) {
        finish(key, std::move(result));
    }
}

void ImageLoader::preview(const QUrl& url, int minSide, const QObject* receiver, Callback onPreview)
{
    const auto entry = m_entries.find(cacheKey(url));
    if (entry == m_entries.end() || entry->result || minSide <= 0) {
        return;
    }
    entry->previewSide = std::max(entry->previewSide, minSide);
    entry->previewWaiters.push_back(
        {QPointer<const QObject>(receiver), receiver != nullptr, std::move(onPreview)});
}

QCoro::Task<ImageLoadResult> ImageLoader::fetch(QString key, QUrl url, QSize fitWithin,
                                                QUrl diskUrl)
{
    const std::shared_ptr<std::atomic_bool> alive = m_alive;
    const std::shared_ptr<ImageDiskCache> disk = m_disk;
    const qint64 maxBytes = m_options.maxBodyBytes;
    QThreadPool* const workers = m_workers.get();

    if (disk) {
        QFuture<std::optional<QByteArray>> reading =
            QtConcurrent::run(workers, [alive, disk, diskUrl, maxBytes] {
                return alive->load() ? disk->read(diskUrl, maxBytes) : std::nullopt;
            });
        const std::optional<QByteArray> stored = co_await reading;
        if (!alive->load()) {
            co_return ImageLoadResult::broken(ImageLoadFailure::Cancelled);
        }
        if (stored) {
            const ImageLoadResult found = co_await decode(key, *stored, fitWithin, {});
            if (!found.isBroken() || found.failure == ImageLoadFailure::Cancelled) {
                co_return found;
            }
            // Not what was stored, or no longer readable: fetch it again.
            QFuture<void> removing =
                QtConcurrent::run(workers, [disk, diskUrl] { disk->remove(diskUrl); });
            co_await removing;
            if (!alive->load()) {
                co_return ImageLoadResult::broken(ImageLoadFailure::Cancelled);
            }
        }
    }

    HttpRequest request = HttpRequest::get(
        url, {{QByteArrayLiteral("Accept"),
               QByteArrayLiteral("image/webp,image/svg+xml,image/*;q=0.8,*/*;q=0.5")}});
    request.deadlineMs = m_options.deadlineMs;
    const auto body = std::make_shared<QByteArray>();
    const auto tooLarge = std::make_shared<bool>(false);
    AppHttpClient::HeadHandler onHead =
        [body, tooLarge, maxBytes](const HttpResponse& head) -> AppHttpClient::ChunkSink {
        // Runs on the client's network thread, like the sink: room for the announced length
        // (never beyond the cap) is taken once, so the body is not copied over again as it grows.
        bool known = false;
        const qint64 announced = head.headers.value("content-length").toLongLong(&known);
        if (known && announced > 0) {
            body->reserve(std::min(announced, maxBytes));
        }
        return [body, tooLarge, maxBytes](QByteArrayView chunk) {
            if (body->size() + chunk.size() > maxBytes) {
                *tooLarge = true;
                return false;
            }
            body->append(chunk);
            return true;
        };
    };
    HttpResponse response;
    try {
        response = co_await m_client->sendStreamed(std::move(request), std::move(onHead));
    } catch (const HttpTransportException&) {
        co_return ImageLoadResult::broken(*tooLarge ? ImageLoadFailure::TooLarge
                                                    : ImageLoadFailure::Network);
    }
    if (!alive->load()) {
        co_return ImageLoadResult::broken(ImageLoadFailure::Cancelled);
    }
    if (response.statusCode != 200) {
        co_return ImageLoadResult::broken(ImageLoadFailure::HttpStatus);
    }
    std::function<void(const QByteArray&)> keep;
    if (disk) {
        keep = [disk, diskUrl, contentType = response.headers.value("content-type")](
                   const QByteArray& bytes) { disk->write(diskUrl, bytes, contentType); };
    }
    co_return co_await decode(key, *body, fitWithin, std::move(keep));
}

QCoro::Task<ImageLoadResult> ImageLoader::decode(QString key, QByteArray bytes, QSize fitWithin,
                                                 std::function<void(const QByteArray&)> keep)
{
    const std::shared_ptr<std::atomic_bool> alive = m_alive;
    const ImageDecodeLimits limits = m_options.decodeLimits;
    QThreadPool* const workers = m_workers.get();
    QFuture<ImageLoadResult> decoding =
        QtConcurrent::run(workers, [alive, bytes, limits, fitWithin, keep] {
            if (!alive->load()) {
                return ImageLoadResult::broken(ImageLoadFailure::Cancelled);
            }
            ImageLoadResult decoded = decodeImageBytes(bytes, limits, fitWithin);
            if (!decoded.isBroken() && keep) {
                keep(bytes);
            }
            return decoded;
        });
    const auto entry = m_entries.constFind(key);
    const int previewSide = entry != m_entries.cend() ? entry->previewSide : 0;
    if (previewSide > 0) {
        // Beside the whole decode, on another worker.
        QFuture<std::optional<ImageLoadResult>> previewing =
            QtConcurrent::run(workers, [alive, bytes, previewSide, limits] {
                return alive->load() ? decodeImagePreview(bytes, previewSide, limits)
                                     : std::nullopt;
            });
        const std::optional<ImageLoadResult> quick = co_await previewing;
        if (!alive->load()) {
            co_return ImageLoadResult::broken(ImageLoadFailure::Cancelled);
        }
        if (quick && !decoding.isFinished()) {
            deliverPreview(key, *quick);
        }
    }
    co_return co_await decoding;
}

void ImageLoader::deliverPreview(const QString& key, const ImageLoadResult& preview)
{
    const auto entry = m_entries.find(key);
    if (entry == m_entries.end() || entry->result) {
        return;
    }
    // Called from the event loop, never from inside a caller; the callbacks touch nothing of
    // the loader.
    const std::vector<Waiter> waiters = std::exchange(entry->previewWaiters, {});
    for (const Waiter& waiter : waiters) {
        if (!waiter.guarded || waiter.receiver) {
            waiter.onDone(preview);
        }
    }
}

void ImageLoader::finish(const QString& key, ImageLoadResult result)
{
    --m_unfinished;
    startQueued();
    const auto entry = m_entries.find(key);
    if (entry == m_entries.end()) {
        return;
    }
    if (!result.isBroken()) {
        // Held by the entry until delivered, so it stays cached at least until then.
        entry->result = result;
        insertCached(key, result.image);
    } else if (result.failure != ImageLoadFailure::Cancelled) {
        const qint64 now = nowMs();
        if (m_failures.size() >= kMaxRememberedFailures) {
            m_failures.removeIf(
                [now](const auto& failure) { return failure.value().retryAtMs <= now; });
        }
        m_failures.insert(addressKey(entry->url), {now + m_options.failureRetryMs, result.failure});
    }
    entry->result = std::move(result);
    scheduleDelivery();
}

void ImageLoader::scheduleDelivery()
{
    if (m_deliveryQueued) {
        return;
    }
    if (m_unfinished == 0) {
        // Nothing else is coming: deliver at once, but not from inside the caller.
        m_deliveryQueued = true;
        m_batchTimer.stop();
        QMetaObject::invokeMethod(this, &ImageLoader::deliver, Qt::QueuedConnection);
    } else if (!m_batchTimer.isActive()) {
        m_batchTimer.start(m_options.deliveryBatchMs);
    }
}

void ImageLoader::deliver()
{
    m_deliveryQueued = false;
    m_batchTimer.stop();
    std::vector<std::pair<Waiter, ImageLoadResult>> ready = std::exchange(m_ready, {});
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if (!entry->result) {
            ++entry;
            continue;
        }
        for (Waiter& waiter : entry->waiters) {
            ready.emplace_back(std::move(waiter), *entry->result);
        }
        entry = m_entries.erase(entry);
    }
    // The callbacks touch nothing of the loader, so they all run even if one destroys it.
    const std::shared_ptr<std::atomic_bool> alive = m_alive;
    for (const auto& [waiter, result] : ready) {
        if (!waiter.guarded || waiter.receiver) {
            waiter.onDone(result);
        }
    }
    ready.clear();
    if (!alive->load()) {
        return;
    }
    // Pictures whose callers did not keep them can go now.
    evictCached(m_memoryLimit);
}

qint64 ImageLoader::nowMs() const
{
    return m_clock->nowMs();
}
