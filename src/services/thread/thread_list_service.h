#pragma once

#include "models/thread_list/normal_thread_list.h"
#include "models/thread_list/single_thread_title.h"
#include "network/http_status_exception.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>

#include <optional>
#include <stdexcept>

class AppHttpClient;

// The forum answered a thread list request with a status other than 200.
class ThreadListHttpException : public HttpStatusException {
public:
    ThreadListHttpException(int statusCode, const char* message)
        : HttpStatusException(statusCode, QString::fromUtf8(message))
    {}
};

// Pages of the board's thread list and its pinned threads, from the forum mobile API. Every
// failure is thrown: transport errors unchanged, a status other than 200 as
// ThreadListHttpException, a malformed body or row as JsonFormatException. A request never
// answers part of a list.
class ThreadListService {
public:
    static constexpr int topicId = 788;

    explicit ThreadListService(AppHttpClient& client);
    virtual ~ThreadListService();

    ThreadListService(const ThreadListService&) = delete;
    ThreadListService& operator=(const ThreadListService&) = delete;

    // "topics/getTopicThreads" with topic_id, tab_type, zoneId (when given) and page (when
    // above 1), in this order; a page below 1 counts as 1.
    QUrl threadListUrl(int page, int tabType, std::optional<qint64> zoneId = std::nullopt) const;
    // "topics/788", without a query.
    QUrl pinnedThreadsUrl() const;

    virtual QCoro::Task<NormalThreadList> getNormalThreads(QUrl url);
    // Every row reads as pinned.
    virtual QCoro::Task<QList<SingleThreadTitle>> getPinnedThreads();

    // The readers of the two answers' bodies.
    static NormalThreadList parseNormalThreads(const QByteArray& body);
    static QList<SingleThreadTitle> parsePinnedThreads(const QByteArray& body);

private:
    AppHttpClient& m_client;
};
