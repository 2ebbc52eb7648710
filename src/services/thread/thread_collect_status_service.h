#pragma once

#include "utils/json.h"
#include "utils/result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class AppHttpClient;

// Asks the forum whether the thread is in the user's favourites ("收藏").
class ThreadCollectStatusService {
public:
    static inline const QString statusPath = QStringLiteral("threads/getThreadCollectStatus");
    static inline const QString failureText = QStringLiteral("收藏状态加载失败，请稍后重试。");

    explicit ThreadCollectStatusService(AppHttpClient& client)
        : m_client(client)
    {}

    // True while the thread is a favourite.
    QCoro::Task<Result<bool>> getThreadCollectStatus(QString tid);

    // The forum's message in an answer's `error`: a non-blank text, or the first non-blank
    // text among "message", "msg", "text" and "error" of an object.
    static std::optional<QString> extractErrorMessage(const Json& error);

private:
    AppHttpClient& m_client;
};
