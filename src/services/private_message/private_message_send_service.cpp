#include "services/private_message/private_message_send_service.h"

#include "network/app_http_client.h"
#include "network/http_response.h"
#include "services/private_message/private_message_send_exception.h"
#include "services/private_message/private_message_service_helper.h"
#include "utils/text_rules.h"

#include <cmath>
#include <limits>

namespace {

QUrl sendUrlOf(const ForumEndpoints& endpoints)
{
    return endpoints.url(endpoints.userSpaceHost, QStringLiteral("/pcmapi/pc/space/v1/sendPm"));
}

// Missing or null is none; any other value as its text form, trimmed.
std::optional<QString> textMember(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    return text::trimmed(json::textForm(value));
}

} // namespace

PrivateMessageSendService::PrivateMessageSendService(HttpClient& client,
                                                     const ForumEndpoints& endpoints)
    : m_client(client)
    , m_url(sendUrlOf(endpoints))
{}

PrivateMessageSendService::PrivateMessageSendService(AppHttpClient& client)
    : PrivateMessageSendService(client, client.endpoints())
{}

Json PrivateMessageSendService::requestBody(const QString& trimmedContent, qint64 puid)
{
    Json body = Json::object();
    body["content"] = json::toStd(trimmedContent);
    body["puid"] = puid;
    body["deviceId"] = "";
    body["allowLink"] = "1";
    return body;
}

QCoro::Task<> PrivateMessageSendService::sendMessage(QString content, qint64 puid)
{
    if (puid <= 0) {
        throw PrivateMessageSendException(invalidTargetText);
    }
    const QString trimmedContent = text::trimmed(content);
    if (trimmedContent.isEmpty()) {
        throw PrivateMessageSendException(emptyContentText);
    }
    HttpRequest request = HttpRequest::post(m_url, json::dump(requestBody(trimmedContent, puid)),
                                            private_message_service_helper::jsonContentType);
    std::optional<HttpResponse> response;
    try {
        auto sending = m_client.send(std::move(request));
        response = co_await std::move(sending);
    } catch (const HttpTransportException&) {
        throw PrivateMessageSendException(defaultFailureText);
    }
    readAnswer(*response);
}

void PrivateMessageSendService::readAnswer(const HttpResponse& response)
{
    if (response.statusCode != 200) {
        throw PrivateMessageSendException(QStringLiteral("私信发送失败（") +
                                          QString::number(response.statusCode) +
                                          QStringLiteral("）。"));
    }
    const std::optional<Json> root = decodeResponseBody(response.body);
    if (!root) {
        throw PrivateMessageSendException(defaultFailureText);
    }
    const std::optional<qint64> code = parseInt(json::member(*root, "code"));
    const QString internalCode = textMember(*root, "internalCode").value_or(QString());
    if (code == 1 && internalCode == successInternalCode) {
        return;
    }
    const std::optional<QString> message = textMember(*root, "msg");
    throw PrivateMessageSendException(message && !message->isEmpty() ? *message
                                                                     : defaultFailureText);
}

std::optional<Json> PrivateMessageSendService::decodeResponseBody(QByteArrayView body)
{
    Json root = json::tryParse(body);
    if (root.is_discarded() || !root.is_object()) {
        return std::nullopt;
    }
    return root;
}

std::optional<qint64> PrivateMessageSendService::parseInt(const Json& value)
{
    if (value.is_number_unsigned()) {
        const quint64 number = value.get<quint64>();
        if (number > quint64(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return qint64(number);
    }
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        constexpr double limit = 9223372036854775808.0;
        if (!std::isfinite(number) || std::trunc(number) != number || number >= limit ||
            number < -limit) {
            return std::nullopt;
        }
        return qint64(number);
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 number =
            text::trimmed(json::toQString(value.get_ref<const std::string&>())).toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    return std::nullopt;
}
