#pragma once

#include "models/search/search_results.h"
#include "models/search/thread_search_sort.h"
#include "utils/json.h"
#include "utils/result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <stdexcept>

class AppHttpClient;
class HtmlNode;

// The search page has no usable `window.$$data`.
class SearchPageFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The board's thread search on the forum web site's search page, whose data sits in a script
// that assigns it to `window.$$data`. Failures come back as values; nothing is thrown.
class ThreadSearchService {
public:
    static constexpr int topicId = 788;
    static inline const QString searchFailedMessage = QStringLiteral("搜索失败，请稍后重试。");
    static inline const QString parseFailedMessage =
        QStringLiteral("解析搜索结果失败，请稍后重试。");

    explicit ThreadSearchService(AppHttpClient& client);
    virtual ~ThreadSearchService();

    ThreadSearchService(const ThreadSearchService&) = delete;
    ThreadSearchService& operator=(const ThreadSearchService&) = delete;

    // "/search" with q, topicId, sortby and page (at least 1), in this order; a space is
    // written as "+".
    QUrl searchUrl(const QString& query, int page, ThreadSearchSort sort) const;

    virtual QCoro::Task<Result<SearchResults>> searchThreads(QString query, int page,
                                                             ThreadSearchSort sort);

    // The decoded `window.$$data` object of a search page. Throws SearchPageFormatException
    // when no script holds it or it is not an object, Json::parse_error when it is not JSON.
    static Json extractWindowDataMap(const QString& html);
    // The JSON text assigned to `window.$$data` by the first script element that assigns a
    // non-empty text; throws SearchPageFormatException when none does.
    static QString extractWindowDataPayload(const QList<HtmlNode*>& scripts);

private:
    AppHttpClient& m_client;
};
