/*
 * Supplies the video upload configuration from memory, from a stored copy or from a fresh reading
 * of the forum's new-post page. getConfig() waits for the stored copy to load, answers from the
 * cache while that is young enough, and otherwise calls refresh(). Overlapping refreshes share one
 * reading through m_inFlight. A reading goes from the page to its route and runtime scripts, then
 * through the lazy chunks until one holds a VIDEO entry, which it caches and saves.
 */
#include "services/composer/video_upload_config_service.h"

#include "network/app_http_client.h"
#include "network/auth_interceptor.h"
#include "services/composer/video_upload_config_reader.h"
#include "utils/clock.h"
#include "utils/text_rules.h"

#include <QDebug>

namespace reader = videoUploadConfigReader;

namespace {

[[noreturn]] void failReading(const QString& message)
{
    throw VideoUploadConfigException(message);
}

} // namespace

// A null clock selects Clock::system(); a given one lets the caller control the age reckoning and
// the time stamps.
VideoUploadConfigService::VideoUploadConfigService(AppHttpClient& client,
                                                   RefreshInterval refreshInterval,
                                                   std::shared_ptr<SecureStore> store,
                                                   const Clock* clock)
    : m_client(client)
    , m_store(std::move(store))
    , m_refreshInterval(std::move(refreshInterval))
    , m_clock(clock ? *clock : Clock::system())
    , m_topicId(text::trimmed(QStringLiteral("788")))
{}

QUrl VideoUploadConfigService::pageUrl() const
{
    const ForumEndpoints& endpoints = m_client.endpoints();
    return endpoints.url(endpoints.forumWebHost, QStringLiteral("/newpost/") + m_topicId);
}

QCoro::Task<> VideoUploadConfigService::ensureInitialized()
{
    // The shared task is kept after it has ended, so later calls await the same loading and do not
    // read the store again.
    if (!m_initialization.isValid()) {
        m_initialization = SharedTask<void>(loadStored());
    }
    return m_initialization.get();
}

QCoro::Task<> VideoUploadConfigService::loadStored()
{
    auto loading = m_store.load();
    std::optional<VideoUploadConfig> stored = co_await std::move(loading);
    // A reading that finished first is newer than the stored copy.
    if (!m_cached) {
        m_cached = std::move(stored);
    }
}

bool VideoUploadConfigService::shouldRefresh() const
{
    if (!m_cached) {
        return true;
    }
    // With an interval of 60000 ms, a copy aged 59999 ms is still used and one aged 60000 ms is
    // due.
    const qint64 ageMs = m_clock.nowMs() - m_cached->fetchedAtEpochMs;
    const auto interval = std::chrono::duration_cast<std::chrono::milliseconds>(refreshInterval());
    return ageMs >= interval.count();
}

QCoro::Task<VideoUploadConfig> VideoUploadConfigService::getConfig()
{
    auto initializing = ensureInitialized();
    co_await std::move(initializing);
    // Copies: the task takes what it is given by moving from it, and the cache must keep it.
    if (m_cached && !shouldRefresh()) {
        co_return VideoUploadConfig(*m_cached);
    }
    std::exception_ptr failure;
    try {
        auto refreshing = refresh();
        co_return co_await std::move(refreshing);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed reading falls back on the copy in memory, even an outdated one; the caller sees the
    // failure when there is none.
    if (m_cached) {
        co_return VideoUploadConfig(*m_cached);
    }
    std::rethrow_exception(failure);
}

QCoro::Task<VideoUploadConfig> VideoUploadConfigService::refresh()
{
    // A direct call of refresh() has not passed through getConfig(), so the loading is awaited
    // here as well. After getConfig() it has already ended.
    auto initializing = ensureInitialized();
    co_await std::move(initializing);
    if (!m_inFlight.isValid()) {
        // The number marks this reading, so that readShared() can tell at its end whether it is
        // still the latest one started.
        const quint64 flight = ++m_flight;
        // QCoro tasks start at once, so a reading that never suspends has already run its reset of
        // m_inFlight by the time this returns. Storing it afterwards would leave later refreshes
        // with a finished result.
        SharedTask<VideoUploadConfig> reading(readShared(flight));
        // A reading that has already ended is not kept as running.
        if (!reading.isDone()) {
            m_inFlight = reading;
        }
        co_return co_await reading;
    }
    // A copy is awaited because readShared() resets m_inFlight at its end, while this caller still
    // needs the task.
    const SharedTask<VideoUploadConfig> running = m_inFlight;
    co_return co_await running;
}

QCoro::Task<VideoUploadConfig> VideoUploadConfigService::readShared(quint64 flight)
{
    std::exception_ptr failure;
    std::optional<VideoUploadConfig> config;
    try {
        auto reading = readFromForum();
        config = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs after success and failure alike, before either is passed on; otherwise later refreshes
    // would join a reading that is over and never start a new one.
    if (m_flight == flight) {
        m_inFlight = {};
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return *config;
}

// Both addresses are taken by value so that the coroutine owns them while suspended: url is needed
// again for the message after the wait, when a caller's temporary could be gone.
QCoro::Task<QString> VideoUploadConfigService::fetchText(QUrl url, QUrl referer)
{
    auto fetching =
        m_client.get(url, HttpHeaders{
                              {QByteArrayLiteral("accept"), QByteArrayLiteral("*/*")},
                              {QByteArrayLiteral("user-agent"), AuthInterceptor::userAgent},
                              {QByteArrayLiteral("referer"), referer.toEncoded()},
                          });
    const HttpResponse response = co_await std::move(fetching);
    if (!response.isSuccess()) {
        failReading(QStringLiteral("请求视频上传配置资源失败（%1）：%2")
                        .arg(response.statusCode)
                        .arg(url.toString()));
    }
    co_return QString::fromUtf8(response.body);
}

QCoro::Task<VideoUploadConfig> VideoUploadConfigService::readFromForum()
{
    const ForumEndpoints& endpoints = m_client.endpoints();
    const QUrl page = pageUrl();
    const QUrl siteRoot = endpoints.url(endpoints.forumWebHost, QStringLiteral("/"));

    auto fetchingPage = fetchText(page, siteRoot);
    const QString html = co_await std::move(fetchingPage);
    const QList<QUrl> scripts = reader::scriptUrls(html, page);
    if (scripts.isEmpty()) {
        failReading(QStringLiteral(
            "未能在新发帖页中解析到脚本资源，可能当前登录态不可用或页面结构已更新。"));
    }
    const auto routeChunk = reader::firstContaining(scripts, u"/pages/newpost/");
    if (!routeChunk) {
        failReading(QStringLiteral(
            "未能在新发帖页中定位到编辑器 route chunk，可能当前登录态不可用或页面结构已更新。"));
    }
    const auto runtimeChunk = reader::firstContaining(scripts, u"/chunks/webpack-");
    if (!runtimeChunk) {
        failReading(
            QStringLiteral("未能在新发帖页中定位到 webpack runtime chunk，可能页面结构已更新。"));
    }

    auto fetchingRoute = fetchText(*routeChunk, page);
    const QString route = co_await std::move(fetchingRoute);
    auto fetchingRuntime = fetchText(*runtimeChunk, page);
    const QString runtime = co_await std::move(fetchingRuntime);
    // The ids come from the route chunk; the runtime supplies the tables that turn them into
    // addresses.
    const QList<qint64> ids = reader::lazyChunkIds(route);
    if (ids.isEmpty()) {
        failReading(QStringLiteral("未能在 route chunk 中解析出懒加载 chunk 编号。"));
    }
    const reader::ChunkResolver resolver = reader::chunkResolver(runtime, *runtimeChunk);

    // Chunks are fetched one at a time in ascending id order, and the first with a VIDEO entry
    // ends the search. An id without an address is skipped, but a chunk that answers with an error
    // status ends the whole reading, because fetchText() throws.
    for (const qint64 id : ids) {
        const auto chunkUrl = resolver.chunkUrl(id);
        if (!chunkUrl) {
            continue;
        }
        auto fetchingChunk = fetchText(*chunkUrl, page);
        const QString chunk = co_await std::move(fetchingChunk);
        const auto entries = reader::channelEntries(chunk);
        const auto video = entries.constFind(QStringLiteral("VIDEO"));
        if (video == entries.constEnd()) {
            continue;
        }
        VideoUploadConfig config;
        config.appId = video->appId;
        config.module = video->module;
        config.path = video->path;
        config.sk = video->sk;
        config.action = video->action;
        config.host = video->host;
        config.sourcePageUrl = page.toString();
        config.sourceChunkUrl = chunkUrl->toString();
        config.fetchedAtEpochMs = m_clock.nowMs();
        // Set before the save suspends, so callers arriving meanwhile already get the new
        // configuration, and a failed save does not lose it.
        m_cached = config;
        try {
            auto saving = m_store.save(config);
            co_await std::move(saving);
        } catch (const std::exception& error) {
            // The configuration serves this run; the next start reads it again.
            qWarning().noquote() << "Failed to store the video upload configuration:"
                                 << error.what();
        }
        co_return config;
    }
    // Reached when ids were found but no chunk with an address held a readable VIDEO entry.
    failReading(QStringLiteral("未能在新发帖页懒加载脚本中解析出视频上传配置。"));
}
