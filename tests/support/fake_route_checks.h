#pragma once

#include "fake_http_request.h"
#include "fake_http_response.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// Request checks shared by the fake forum's API routes.
namespace fake_route_checks {

// "/<gatewayVersion>/<any api version>/<path>", matched as a whole.
QRegularExpression apiPathPattern(const QString& gatewayVersion, const QString& path);

// The keys of a form body or a query string, in their order.
QStringList orderedKeys(const QByteArray& encoded);

// The body as JSON with its key order kept; none when it is not a JSON object.
std::optional<nlohmann::ordered_json> orderedJsonObject(const QByteArray& body);

// The keys of a JSON object, in their order.
QStringList jsonKeys(const nlohmann::ordered_json& object);

// A string member as text; none when missing or not a string.
std::optional<QString> jsonText(const nlohmann::ordered_json& object, const char* key);

bool isDigits(const QString& text);

// The forum's answer to a malformed request: HTTP 400 with a JSON body.
FakeHttpResponse badRequest(const QString& why);

} // namespace fake_route_checks
