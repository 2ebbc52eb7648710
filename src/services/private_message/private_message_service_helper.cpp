#include "services/private_message/private_message_service_helper.h"

#include "models/strict_json_reading.h"
#include "network/http_client.h"
#include "network/http_status_exception.h"

#include <string>

namespace private_message_service_helper {

QCoro::Task<Json> postPrivateMessageData(Json body, HttpClient& client, QString invalidPayloadText,
                                         QString failureText, QUrl url)
{
    HttpRequest request = HttpRequest::post(url, json::dump(body), jsonContentType);
    auto sending = client.send(std::move(request));
    const HttpResponse response = co_await std::move(sending);
    if (response.statusCode != 200) {
        throw HttpStatusException(response.statusCode, failureText);
    }
    co_return readData(response.body, invalidPayloadText);
}

Json readData(QByteArrayView body, const QString& invalidPayloadText)
{
    Json root;
    try {
        root = json::parse(body);
    } catch (const Json::parse_error& error) {
        throw JsonFormatException(std::string("The answer is not JSON: ") + error.what());
    }
    strict_json_reading::requireObject(root, "The answer");
    Json& data = root["data"];
    if (!data.is_object()) {
        throw JsonFormatException(invalidPayloadText.toStdString());
    }
    return std::move(data);
}

} // namespace private_message_service_helper
