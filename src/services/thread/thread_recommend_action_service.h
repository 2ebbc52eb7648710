/*
 * Declares the calls that recommend a thread, withdraw the recommend or downvote it, with the
 * statuses and texts they report. The public calls share one private submit, and classify turns an
 * answer body into a result without touching the network.
 */
#pragma once

#include "utils/json.h"

#include <QCoro/QCoroTask>
#include <QString>

class AppHttpClient;

enum class ThreadRecommendActionStatus { success, duplicate, failure };

// "ThreadRecommendActionStatus.success" and so on.
QString textForm(ThreadRecommendActionStatus status);

struct ThreadRecommendActionResult {
    // Starts as failure, so a result nobody filled in does not read as a success.
    ThreadRecommendActionStatus status = ThreadRecommendActionStatus::failure;
    // "success" on success.
    QString message;

    // Compares the message as well as the status, so two failures with different texts are
    // unequal.
    bool operator==(const ThreadRecommendActionResult& other) const = default;
};

// Recommends a thread, takes a recommend back, or downvotes it ("点踩").
class ThreadRecommendActionService {
public:
    static inline const QString recommendPath = QStringLiteral("bbsintapi/recommend/v1/recommend");
    static inline const QString forumId = QStringLiteral("4875");
    static inline const QString recommendFailureText = QStringLiteral("推荐失败，请稍后重试。");
    static inline const QString cancelFailureText = QStringLiteral("取消推荐失败，请稍后重试。");
    static inline const QString downvoteFailureText = QStringLiteral("点踩失败，请稍后重试。");
    // Used when the forum reports a duplicate without a message of its own.
    static inline const QString duplicateText = QStringLiteral("你已推荐过该贴");

    explicit ThreadRecommendActionService(AppHttpClient& client)
        : m_client(client)
    {}

    QCoro::Task<ThreadRecommendActionResult> recommend(QString tid);
    QCoro::Task<ThreadRecommendActionResult> cancelRecommend(QString tid);
    QCoro::Task<ThreadRecommendActionResult> downvote(QString tid);

    // Reads an answer body that came with status 200.
    static ThreadRecommendActionResult classify(const Json& body, const QString& failureText);

private:
    QCoro::Task<ThreadRecommendActionResult> submit(QString recommendStatus, QString failureText,
                                                    QString tid);

    // Held by reference: the client must outlive the service and its running tasks.
    AppHttpClient& m_client;
};
