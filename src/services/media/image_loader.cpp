#include "services/media/image_loader.h"

#include "network/app_http_client.h"
#include "network/local_network_address.h"
#include "network/local_network_refusal.h"
#include "services/media/image_disk_cache.h"
#include "utils/clock.h"
#include "utils/detach.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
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

QString cacheKey(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
        // A data URI can be long; its digest stands for it.
        return QStringLiteral("data:") +
               QString::fromLatin1(
                   QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex());
    }
    return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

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
                                   const ImageDecodeLimits& limits)
{
    QByteArray bytes;
    const ImageLoadResult read = isDataImageUri(url)
                                     ? readDataUri(url, maxBytes, bytes)
                                     : readLocalFile(localPath(url), maxBytes, bytes);
    if (read.failure != ImageLoadFailure::None) {
        return read;
    }
    return decodeImageBytes(bytes, limits);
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
    , m_workers(std::make_shared<QThreadPool>())
{
    m_client->setTransferTimeoutMs(m_options.transferTimeoutMs);
    m_workers->setMaxThreadCount(workerCount(m_options));
    if (!m_options.diskCacheDirectory.isEmpty()) {
        m_disk = std::make_shared<ImageDiskCache>(m_options.diskCacheDirectory,
                                                  m_options.diskCacheBytes);
    }
    m_memory.setMaxCost(m_options.memoryCacheBytes);
    m_batchTimer.setSingleShot(true);
    connect(&m_batchTimer, &QTimer::timeout, this, &ImageLoader::deliver);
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

std::shared_ptr<const DecodedImage> ImageLoader::cachedImage(const QUrl& url)
{
    const CachedImage* cached = m_memory.object(cacheKey(url));
    return cached ? cached->image : nullptr;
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
    const QString key = cacheKey(url);
    if (const auto entry = m_entries.find(key); entry != m_entries.end()) {
        entry->waiters.push_back(std::move(waiter));
        return;
    }
    if (const CachedImage* cached = m_memory.object(key)) {
        m_ready.emplace_back(std::move(waiter), ImageLoadResult{cached->image});
        scheduleDelivery();
        return;
    }
    if (const auto failure = m_failures.constFind(key); failure != m_failures.cend()) {
        if (nowMs() < failure->retryAtMs) {
            m_ready.emplace_back(std::move(waiter), ImageLoadResult::broken(failure->failure));
            scheduleDelivery();
            return;
        }
        m_failures.erase(failure);
    }
    Entry entry;
    entry.waiters.push_back(std::move(waiter));
    m_entries.insert(key, std::move(entry));
    ++m_unfinished;
    detach(run(key, url), nullptr, QStringLiteral("load an image"));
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

QCoro::Task<> ImageLoader::run(QString key, QUrl url)
{
    const std::shared_ptr<std::atomic_bool> alive = m_alive;
    ImageLoadResult result;
    if (isNetworkScheme(url.scheme().toLower())) {
        result = co_await fetch(key, url);
    } else {
        const qint64 maxBytes = m_options.maxBodyBytes;
        const ImageDecodeLimits limits = m_options.decodeLimits;
        // Named, not a temporary inside co_await: GCC destroys such temporaries twice.
        QFuture<ImageLoadResult> reading =
            QtConcurrent::run(m_workers.get(), [alive, url, maxBytes, limits] {
                if (!alive->load()) {
                    return ImageLoadResult::broken(ImageLoadFailure::Cancelled);
                }
                return readAndDecodeLocal(url, maxBytes, limits);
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

QCoro::Task<ImageLoadResult> ImageLoader::fetch(QString key, QUrl url)
{
    const std::shared_ptr<std::atomic_bool> alive = m_alive;
    const std::shared_ptr<ImageDiskCache> disk = m_disk;
    const qint64 maxBytes = m_options.maxBodyBytes;
    QThreadPool* const workers = m_workers.get();

    if (disk) {
        QFuture<std::optional<QByteArray>> reading =
            QtConcurrent::run(workers, [alive, disk, url, maxBytes] {
                return alive->load() ? disk->read(url, maxBytes) : std::nullopt;
            });
        const std::optional<QByteArray> stored = co_await reading;
        if (!alive->load()) {
            co_return ImageLoadResult::broken(ImageLoadFailure::Cancelled);
        }
        if (stored) {
            const ImageLoadResult found = co_await decode(key, *stored, {});
            if (!found.isBroken() || found.failure == ImageLoadFailure::Cancelled) {
                co_return found;
            }
            // Not what was stored, or no longer readable: fetch it again.
            QFuture<void> removing = QtConcurrent::run(workers, [disk, url] { disk->remove(url); });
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
    AppHttpClient::ChunkSink sink = [body, tooLarge, maxBytes](QByteArrayView chunk) {
        if (body->size() + chunk.size() > maxBytes) {
            *tooLarge = true;
            return false;
        }
        body->append(chunk);
        return true;
    };
    HttpResponse response;
    try {
        response = co_await m_client->sendStreamed(std::move(request), std::move(sink));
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
        keep = [disk, url, contentType = response.headers.value("content-type")](
                   const QByteArray& bytes) { disk->write(url, bytes, contentType); };
    }
    co_return co_await decode(key, *body, std::move(keep));
}

QCoro::Task<ImageLoadResult> ImageLoader::decode(QString key, QByteArray bytes,
                                                 std::function<void(const QByteArray&)> keep)
{
    const std::shared_ptr<std::atomic_bool> alive = m_alive;
    const ImageDecodeLimits limits = m_options.decodeLimits;
    QThreadPool* const workers = m_workers.get();
    QFuture<ImageLoadResult> decoding = QtConcurrent::run(workers, [alive, bytes, limits, keep] {
        if (!alive->load()) {
            return ImageLoadResult::broken(ImageLoadFailure::Cancelled);
        }
        ImageLoadResult decoded = decodeImageBytes(bytes, limits);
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
    const auto entry = m_entries.find(key);
    if (entry == m_entries.end()) {
        return;
    }
    if (!result.isBroken()) {
        m_memory.insert(key, new CachedImage{result.image}, result.image->byteCost());
    } else if (result.failure != ImageLoadFailure::Cancelled) {
        const qint64 now = nowMs();
        if (m_failures.size() >= kMaxRememberedFailures) {
            m_failures.removeIf(
                [now](const auto& failure) { return failure.value().retryAtMs <= now; });
        }
        m_failures.insert(key, {now + m_options.failureRetryMs, result.failure});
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
    for (const auto& [waiter, result] : ready) {
        if (!waiter.guarded || waiter.receiver) {
            waiter.onDone(result);
        }
    }
}

qint64 ImageLoader::nowMs() const
{
    return m_clock->nowMs();
}
