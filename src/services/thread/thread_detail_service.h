#pragma once

#include "models/author_identity.h"
#include "models/thread/thread_detail.h"
#include "network/http_status_exception.h"
#include "utils/result.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <stdexcept>
#include <vector>

class AppHttpClient;
class QThreadPool;
struct ForumEndpoints;

// The forum answered a thread page with a status other than 200.
class ThreadPageFetchException : public HttpStatusException {
public:
    explicit ThreadPageFetchException(int statusCode)
        : HttpStatusException(statusCode, QStringLiteral("Failed to get http response."))
    {}
};

// Loads pages of a thread from the forum web site and keeps the last few of each thread and
// author filter, with the main post of each thread.
class ThreadDetailService {
public:
    static constexpr int maxCachedPagesPerKey = 5;

    explicit ThreadDetailService(AppHttpClient& client);
    virtual ~ThreadDetailService();

    ThreadDetailService(const ThreadDetailService&) = delete;
    ThreadDetailService& operator=(const ThreadDetailService&) = delete;

    // One page (1-based), optionally of one author's posts only. A cached page answers at
    // once unless forceRefresh is set. Never throws.
    virtual QCoro::Task<Result<ThreadDetail>>
    getThreadDetail(QString tid, int page,
                    std::optional<AuthorIdentity> authorIdentity = std::nullopt,
                    bool forceRefresh = false);

    // Forgets every cached page of the thread (all author filters) and its main post.
    virtual void clearCache(const QString& tid);
    // A page that shows the thread holds it while it is open: the thread's cached pages stay
    // while some page holds it and go when the last one lets it go, so that what is kept
    // follows what is on screen. Of the threads no page holds (read ahead of a page, or
    // answered after their page closed), only the last one read keeps its pages.
    void holdThread(const QString& tid);
    void releaseThread(const QString& tid);

    // "/<tid>[_<author id>][-<page>].html" on the forum web site; none when the tid or the
    // author id is not made of digits.
    static std::optional<QUrl> buildThreadUri(const ForumEndpoints& endpoints, const QString& tid,
                                              int page,
                                              const std::optional<AuthorIdentity>& authorIdentity);

    // "<trimmed tid>|" followed by "<kind>:<value>" of the filter when there is one.
    static QString cacheKey(const QString& tid,
                            const std::optional<AuthorIdentity>& authorIdentity);

    // Reads a fetched page; JSON that does not decode fails with "加载帖子失败: ", any other
    // fault of the page data with "未知错误: ", each followed by a reason in Chinese (the
    // parser's own text goes to the log).
    static Result<ThreadDetail> readThreadPage(const QString& html, int page,
                                               const ThreadMain* rememberedMain = nullptr);
    // Where fetched pages are read: two threads of their own that stay. Their heaps keep the
    // memory the last reads left free, up to the allocator's bounds (keepFreedMemoryReturnable),
    // which the next reads take again; on a thread the global pool picks, a long page's read
    // faulted most of that memory in afresh and took two to three times as long. Two, so that a
    // page that takes seconds to read (a hostile one) does not hold up the next thread opened.
    static QThreadPool& readingPool();

    // The cached page numbers of a key, least recently used first.
    QList<int> cachedPages(const QString& key) const;
    // The main post remembered for the thread; like the pages, kept under the trimmed tid.
    std::optional<ThreadMain> rememberedMainPost(const QString& tid) const;

protected:
    AppHttpClient& m_client;

private:
    struct CachedPage {
        int page;
        ThreadDetail detail;
    };

    std::optional<ThreadDetail> takeFromCache(const QString& key, int page);
    // Forgets the cached pages and main posts of every thread no page holds, but this one.
    void forgetUnheldThreadsBut(const QString& thread);
    void addToCache(const QString& key, const ThreadDetail& detail);

    QHash<QString, std::vector<CachedPage>> m_pages;
    // By trimmed tid.
    QHash<QString, ThreadMain> m_mainPosts;
    // Pages holding each thread, by trimmed tid.
    QHash<QString, int> m_holds;
};
