#pragma once

#include "utils/json.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class AppHttpClient;

enum class ReplyLightActionStatus {
    success,
    alreadyLighted,
    notLighted,
    alreadyUnlighted,
    failure
};

// "ReplyLightActionStatus.success" and so on.
QString textForm(ReplyLightActionStatus status);

struct ReplyLightActionResult {
    ReplyLightActionStatus status = ReplyLightActionStatus::failure;
    // Absent on success.
    std::optional<QString> message;

    bool operator==(const ReplyLightActionResult& other) const = default;
};

// Lights, unlights ("点灭") and cancels the light of a reply on the forum. Ordinary failures
// come back as results, never as errors.
class ReplyLightActionService {
public:
    static inline const QString forumId = QStringLiteral("4875");
    static inline const QString lightPath = QStringLiteral("bbslightapi/light/v1/replyLightNew");
    static inline const QString unlightPath =
        QStringLiteral("bbslightapi/light/v1/replyUnlightNew");
    static inline const QString cancelLightPath =
        QStringLiteral("bbslightapi/light/v1/cancelLight");

    static inline const QString lightFailureText = QStringLiteral("点亮失败，请稍后重试。");
    static inline const QString unlightFailureText = QStringLiteral("点灭失败，请稍后重试。");
    static inline const QString cancelLightFailureText =
        QStringLiteral("取消点亮失败，请稍后重试。");
    static inline const QString alreadyUnlightedText = QStringLiteral("你已经点灭过这个回帖了");

    explicit ReplyLightActionService(AppHttpClient& client)
        : m_client(client)
    {}

    // puid is the signed-in user's.
    QCoro::Task<ReplyLightActionResult> lightReply(QString pid, QString puid, QString tid);
    QCoro::Task<ReplyLightActionResult> unlightReply(QString pid, QString puid, QString tid);
    QCoro::Task<ReplyLightActionResult> cancelLight(QString pid, QString puid, QString tid);

    // The three classifiers of an answer body that came with status 200.
    static ReplyLightActionResult classifyLight(const Json& body);
    static ReplyLightActionResult classifyUnlight(const Json& body);
    static ReplyLightActionResult classifyCancelLight(const Json& body);

private:
    enum class Action { light, unlight, cancelLight };

    QCoro::Task<ReplyLightActionResult> submit(Action action, QString pid, QString puid,
                                               QString tid);

    AppHttpClient& m_client;
};
