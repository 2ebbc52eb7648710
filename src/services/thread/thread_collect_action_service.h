#pragma once

#include "utils/json.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class AppHttpClient;

enum class ThreadCollectActionStatus { success, failure };

// "ThreadCollectActionStatus.success" or "ThreadCollectActionStatus.failure".
QString textForm(ThreadCollectActionStatus status);

struct ThreadCollectActionResult {
    ThreadCollectActionStatus status = ThreadCollectActionStatus::failure;
    // Absent on success.
    std::optional<QString> message;

    bool operator==(const ThreadCollectActionResult& other) const = default;
};

// Adds a thread to the user's favourites or removes it.
class ThreadCollectActionService {
public:
    static inline const QString collectPath = QStringLiteral("threads/threadCollectAdd");
    static inline const QString uncollectPath = QStringLiteral("threads/threadCollectRemove");
    static inline const QString collectFailureText = QStringLiteral("收藏失败，请稍后重试。");
    static inline const QString uncollectFailureText = QStringLiteral("取消收藏失败，请稍后重试。");

    explicit ThreadCollectActionService(AppHttpClient& client)
        : m_client(client)
    {}

    QCoro::Task<ThreadCollectActionResult> collectThread(QString tid);
    QCoro::Task<ThreadCollectActionResult> uncollectThread(QString tid);

    // An integer, a whole floating number, or a text holding an integer; anything else is none.
    static std::optional<qint64> parseInt(const Json& value);

private:
    QCoro::Task<ThreadCollectActionResult> submit(QString path, QString expectedData,
                                                  QString failureText, QString tid);

    AppHttpClient& m_client;
};
