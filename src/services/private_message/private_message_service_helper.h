#pragma once

#include "utils/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

class HttpClient;

// The POST routine shared by the conversation list and the conversation pages.
namespace private_message_service_helper {

// The one content type of every private-message request.
inline constexpr char jsonContentType[] = "application/json;charset=UTF-8";

// Posts the body as JSON text with the content type above and answers the answer's "data"
// object. A status other than 200 throws HttpStatusException with failureText; a body that is
// not JSON or whose root is not an object throws JsonFormatException; a "data" that is missing
// or not an object throws JsonFormatException with invalidPayloadText. Transport errors pass
// unchanged.
QCoro::Task<Json> postPrivateMessageData(Json body, HttpClient& client, QString invalidPayloadText,
                                         QString failureText, QUrl url);

// The "data" object of a 200 answer's body, by the rules above.
Json readData(QByteArrayView body, const QString& invalidPayloadText);

} // namespace private_message_service_helper
