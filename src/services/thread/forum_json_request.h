#pragma once

#include "network/http_request.h"
#include "utils/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

class AppHttpClient;

// Small helpers shared by the services that send one request to the forum and read one JSON
// object back.
namespace forum_json_request {

using Fields = QList<QPair<QString, QString>>;

// "application/x-www-form-urlencoded" body with the fields in their order.
QByteArray formBody(const Fields& fields);

// The address with the query items in their order, each value percent-encoded.
QUrl withQuery(const QString& address, const Fields& items);

struct Answer {
    // The body, when the status was 200 and the body a JSON object.
    std::optional<Json> object;
    // The transport error, when no answer arrived.
    std::exception_ptr error;
};

// Sends the request. A status other than 200, a body that is not a JSON object and a transport
// error all answer no object; nothing else is caught.
QCoro::Task<Answer> send(AppHttpClient& client, HttpRequest request);

} // namespace forum_json_request
