#pragma once

#include "network/forum_endpoints.h"
#include "utils/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

class AppHttpClient;
class HttpClient;
struct HttpResponse;

// Sends one private message through the forum user-space site: a POST of {"content": the
// trimmed text, "puid": the other user as a number, "deviceId": "", "allowLink": "1"}. It
// completes when the forum answered code 1 with the internal code "PC000000"; every failure it
// recognises is a PrivateMessageSendException with the sentence to show, and nothing is retried.
class PrivateMessageSendService {
public:
    static inline const QString successInternalCode = QStringLiteral("PC000000");
    static inline const QString invalidTargetText = QStringLiteral("私信目标无效，暂时无法发送。");
    static inline const QString emptyContentText = QStringLiteral("请输入私信内容。");
    static inline const QString defaultFailureText = QStringLiteral("私信发送失败，请稍后重试。");

    PrivateMessageSendService(HttpClient& client, const ForumEndpoints& endpoints);
    explicit PrivateMessageSendService(AppHttpClient& client);
    virtual ~PrivateMessageSendService() = default;

    PrivateMessageSendService(const PrivateMessageSendService&) = delete;
    PrivateMessageSendService& operator=(const PrivateMessageSendService&) = delete;

    const QUrl& sendUrl() const { return m_url; }
    static Json requestBody(const QString& trimmedContent, qint64 puid);

    virtual QCoro::Task<> sendMessage(QString content, qint64 puid);

    // Throws PrivateMessageSendException unless the answer says the message was accepted.
    static void readAnswer(const HttpResponse& response);
    // The answer's body as a JSON object; none when it is not JSON or not an object.
    static std::optional<Json> decodeResponseBody(QByteArrayView body);
    // An integer as it is, another number without a fractional part, a decimal text (trimmed);
    // none for anything else, and for numbers beyond 64 bits.
    static std::optional<qint64> parseInt(const Json& value);

private:
    HttpClient& m_client;
    QUrl m_url;
};
