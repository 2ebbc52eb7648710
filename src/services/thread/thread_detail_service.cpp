/*
 * Loads thread pages and keeps them in memory. A request is answered from the page cache if it can
 * be; otherwise the page is fetched, read on a worker pool, and stored back on return. Two stores
 * work together: pages, kept per tid and author filter in order of use, and the main post, kept
 * per tid so that later pages can be read with it. Hold counts decide which threads survive when
 * another is loaded. A registry of live services guards the stores against a read that ends after
 * its service has gone.
 */
#include "services/thread/thread_detail_service.h"

#include "network/app_http_client.h"
#include "network/failure_reason.h"
#include "services/thread/thread_page_reader.h"
#include "utils/joined_thread.h"
#include "utils/text_rules.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <optional>

namespace {

const QString loadFailurePrefix = QStringLiteral("加载帖子失败: ");
const QString unknownFailurePrefix = QStringLiteral("未知错误: ");

// The user reads why in Chinese; what the network or the parser said goes to the log.
Result<ThreadDetail> loadFailure(const std::exception_ptr& error)
{
    qWarning().noquote() << "Failed to load a thread page:" << describeException(error);
    return Result<ThreadDetail>::failure(loadFailurePrefix + failureReason(error), error);
}

// The services alive, each with the number it got when made: a read that ends on the worker
// after its service has gone touches nothing of it. Used on the UI thread only.
QHash<const ThreadDetailService*, quint64>& liveServices()
{
    static QHash<const ThreadDetailService*, quint64> services;
    return services;
}

// Starts at 1, so 0 is free to mean "not registered", which is what liveServices().value() gives
// for an absent service.
quint64 nextServiceNumber()
{
    static quint64 number = 0;
    return ++number;
}

} // namespace

// A fresh number is needed because a new service can be created at the address of a destroyed one;
// the pointer alone would not tell them apart.
ThreadDetailService::ThreadDetailService(AppHttpClient& client)
    : m_client(client)
{
    liveServices().insert(this, nextServiceNumber());
}

ThreadDetailService::~ThreadDetailService()
{
    liveServices().remove(this);
}

// Example: tid 123, author 45 and page 3 give /123_45-3.html; without an author, page 1 gives
// /123.html. The page suffix appears only above 1. A tid or author that is not all digits gives
// none, so nothing else can enter the path.
std::optional<QUrl>
ThreadDetailService::buildThreadUri(const ForumEndpoints& endpoints, const QString& tid, int page,
                                    const std::optional<AuthorIdentity>& authorIdentity)
{
    const QString trimmedTid = text::trimmed(tid);
    if (!text::isDigitsOnly(trimmedTid)) {
        return std::nullopt;
    }
    QString path = QLatin1Char('/') + trimmedTid;
    if (authorIdentity) {
        if (!text::isDigitsOnly(authorIdentity->value())) {
            return std::nullopt;
        }
        path += QLatin1Char('_') + authorIdentity->value();
    }
    if (page > 1) {
        path += QLatin1Char('-') + QString::number(page);
    }
    path += QStringLiteral(".html");
    return endpoints.url(endpoints.forumWebHost, path);
}

// The bar is written even without an author. It ends the tid, so that the prefix "12|" used by
// clearCache does not match the keys of thread 123.
QString ThreadDetailService::cacheKey(const QString& tid,
                                      const std::optional<AuthorIdentity>& authorIdentity)
{
    QString key = text::trimmed(tid) + QLatin1Char('|');
    if (authorIdentity) {
        key += authorIdentity->toString();
    }
    return key;
}

// Runs on a worker, so it must not touch the service's members; all it needs comes in as
// arguments. Exceptions become failures here and do not travel through the future.
Result<ThreadDetail> ThreadDetailService::readThreadPage(const QString& html, int page,
                                                         const ThreadMain* rememberedMain)
{
    try {
        // The parse_error handler has to come first, since that type derives from std::exception
        // and would otherwise be caught by the general one and get the other message.
        return Result<ThreadDetail>::success(ThreadPageReader::read(html, page, rememberedMain));
    } catch (const Json::parse_error&) {
        return loadFailure(std::current_exception());
    } catch (const std::exception& error) {
        qWarning().noquote() << "Failed to read a thread page:" << describeException(error);
        return Result<ThreadDetail>::failure(unknownFailurePrefix +
                                             QStringLiteral("服务器返回的数据无法识别。"));
    }
}

// One pool shared by all services, apart from Qt's global pool, so that reading pages does not
// compete with other work there. At most two pages are read at once.
QThreadPool& ThreadDetailService::readingPool()
{
    static JoinedThreadPool pool;
    // A static initialiser runs once, even if threads race here, so the pool is set up before its
    // first use. An expiry of -1 keeps idle threads alive.
    static const bool configured = [] {
        pool.setMaxThreadCount(2);
        pool.setExpiryTimeout(-1);
        return true;
    }();
    Q_UNUSED(configured)
    return pool;
}

// Runs cache lookup, address, fetch, worker read and store in that order, and reports expected
// failures as a Result. The members are used only outside the worker lambda.
QCoro::Task<Result<ThreadDetail>> ThreadDetailService::getThreadDetail(
    QString tid, int page, std::optional<AuthorIdentity> authorIdentity, bool forceRefresh)
{
    // Pages and the main post are kept under the trimmed tid, however the caller spelled it.
    const QString thread = text::trimmed(tid);
    const QString key = cacheKey(thread, authorIdentity);
    // A forced refresh skips only the lookup; a successful read is still stored and replaces the
    // kept page.
    if (!forceRefresh) {
        if (auto cached = takeFromCache(key, page)) {
            co_return Result<ThreadDetail>::success(std::move(*cached));
        }
    }

    const auto url = buildThreadUri(m_client.endpoints(), thread, page, authorIdentity);
    if (!url) {
        co_return Result<ThreadDetail>::failure(loadFailurePrefix +
                                                QStringLiteral("帖子地址无效。"));
    }

    HttpResponse response;
    std::exception_ptr error;
    try {
        auto request = m_client.get(*url);
        HttpResponse received = co_await std::move(request);
        response = std::move(received);
        // Thrown so that a bad status takes the same path as a network error and gets its text
        // from loadFailure.
        if (response.statusCode != 200) {
            throw ThreadPageFetchException(response.statusCode);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        co_return loadFailure(error);
    }

    // A copy is taken before the work moves to the worker, because m_mainPosts may change
    // meanwhile. Page 1 is read without it, so an older main post has no part in a fresh first
    // page.
    std::optional<ThreadMain> rememberedMain;
    if (const auto remembered = m_mainPosts.constFind(thread);
        page > 1 && remembered != m_mainPosts.constEnd()) {
        rememberedMain = *remembered;
    }
    // A page can be many megabytes: it is decoded and read on a worker, so that the window
    // goes on while it is.
    const quint64 self = liveServices().value(this);
    // The lambda owns the response and the main post and does not capture this, so the worker can
    // finish even when the service is gone.
    auto reading = QtConcurrent::run(&readingPool(), [body = std::move(response), page,
                                                      rememberedMain = std::move(rememberedMain)] {
        return readThreadPage(body.text(), page, rememberedMain ? &*rememberedMain : nullptr);
    });
    Result<ThreadDetail> result = co_await reading;
    // Checked before any member is touched. A destroyed service gives 0 and a new one at the same
    // address gives another number, so both differ from self; the result is then dropped as
    // canceled.
    if (liveServices().value(this) != self) {
        co_return loadFailure(std::make_exception_ptr(HttpCancelledException()));
    }
    if (result.isSuccess()) {
        addToCache(key, result.data());
        m_mainPosts.insert(thread, result.data().thread);
        // Loading a thread nobody holds leaves it as the only unheld one kept. Loading a held
        // thread forgets nothing.
        if (!m_holds.contains(thread)) {
            forgetUnheldThreadsBut(thread);
        }
    }
    co_return result;
}

// Drops the thread's pages under every author filter, as all their keys start with the same
// prefix, and its main post too. Hold counts are left alone.
void ThreadDetailService::clearCache(const QString& tid)
{
    const QString thread = text::trimmed(tid);
    const QString prefix = thread + QLatin1Char('|');
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (it.key().startsWith(prefix)) {
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    m_mainPosts.remove(thread);
}

// Counted, because several users may hold one thread at a time; each call needs its own
// releaseThread. A first hold starts from the 0 that operator[] inserts.
void ThreadDetailService::holdThread(const QString& tid)
{
    ++m_holds[text::trimmed(tid)];
}

// With two holds, the first release goes from 2 to 1 and keeps the pages; the second reaches 0 and
// clears them. A release without a hold does nothing.
void ThreadDetailService::releaseThread(const QString& tid)
{
    const QString thread = text::trimmed(tid);
    const auto held = m_holds.find(thread);
    if (held == m_holds.end()) {
        return;
    }
    if (--*held > 0) {
        return;
    }
    // The entry is removed rather than left at 0, because other methods test for a hold with
    // contains.
    m_holds.erase(held);
    clearCache(thread);
}

void ThreadDetailService::forgetUnheldThreadsBut(const QString& thread)
{
    const auto unheldOther = [this, &thread](const QString& tid) {
        return tid != thread && !m_holds.contains(tid);
    };
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        // The part of the key before the bar is the tid, so pages with an author filter are judged
        // by their thread.
        if (unheldOther(it.key().section(QLatin1Char('|'), 0, 0))) {
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_mainPosts.begin(); it != m_mainPosts.end();) {
        if (unheldOther(it.key())) {
            it = m_mainPosts.erase(it);
        } else {
            ++it;
        }
    }
}

// Listed in order of use, the least recently used page first. An unknown key gives an empty list,
// and asking does not change the order.
QList<int> ThreadDetailService::cachedPages(const QString& key) const
{
    QList<int> pages;
    const auto it = m_pages.constFind(key);
    if (it != m_pages.constEnd()) {
        for (const CachedPage& entry : *it) {
            pages.append(entry.page);
        }
    }
    return pages;
}

std::optional<ThreadMain> ThreadDetailService::rememberedMainPost(const QString& tid) const
{
    const auto it = m_mainPosts.constFind(text::trimmed(tid));
    if (it == m_mainPosts.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

// A hit is copied out and stays in the cache, despite the method's name. It moves to the back,
// which makes the front the page unused for longest.
std::optional<ThreadDetail> ThreadDetailService::takeFromCache(const QString& key, int page)
{
    const auto it = m_pages.find(key);
    if (it == m_pages.end()) {
        return std::nullopt;
    }
    auto& entries = *it;
    const auto hit = std::find_if(entries.begin(), entries.end(),
                                  [page](const CachedPage& entry) { return entry.page == page; });
    if (hit == entries.end()) {
        return std::nullopt;
    }
    // The page becomes the most recently used.
    CachedPage entry = std::move(*hit);
    entries.erase(hit);
    entries.push_back(std::move(entry));
    return entries.back().detail;
}

void ThreadDetailService::addToCache(const QString& key, const ThreadDetail& detail)
{
    auto& entries = m_pages[key];
    // Room is made from the front, where the least recently used page stands, so a key never holds
    // more than maxCachedPagesPerKey pages.
    while (int(entries.size()) >= maxCachedPagesPerKey) {
        entries.erase(entries.begin());
    }
    const auto present =
        std::find_if(entries.begin(), entries.end(),
                     [&detail](const CachedPage& entry) { return entry.page == detail.page; });
    if (present != entries.end()) {
        present->detail = detail;
    } else {
        entries.push_back(CachedPage{detail.page, detail});
    }
}
