/*
 * Helpers with which fake API routes check the exact shape of a request, down to the order of its
 * keys, and refuse it. They keep no state, and the readers report unusable JSON as an empty
 * optional instead of throwing.
 */
#include "fake_route_checks.h"

#include <QUrl>

namespace fake_route_checks {

QRegularExpression apiPathPattern(const QString& gatewayVersion, const QString& path)
{
    // Both parts are escaped, so a dot in them matches just a dot. The middle part is exactly one
    // non-empty segment.
    return QRegularExpression(QRegularExpression::anchoredPattern(
        QStringLiteral("/") + QRegularExpression::escape(gatewayVersion) +
        QStringLiteral("/[^/]+/") + QRegularExpression::escape(path)));
}

QStringList orderedKeys(const QByteArray& encoded)
{
    QStringList keys;
    // Splitting an empty array would yield one empty key.
    if (encoded.isEmpty()) {
        return keys;
    }
    for (const QByteArray& pair : encoded.split('&')) {
        // A pair without "=" is a key as a whole: "a=1&b" gives "a", "b". Repeated keys are kept.
        const QByteArray key = pair.left(pair.indexOf('=') < 0 ? pair.size() : pair.indexOf('='));
        keys.append(QUrl::fromPercentEncoding(key));
    }
    return keys;
}

std::optional<nlohmann::ordered_json> orderedJsonObject(const QByteArray& body)
{
    // The false argument turns off exceptions; bad JSON comes back as a discarded value.
    nlohmann::ordered_json json =
        nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    return json;
}

QStringList jsonKeys(const nlohmann::ordered_json& object)
{
    QStringList keys;
    for (const auto& item : object.items()) {
        keys.append(QString::fromStdString(item.key()));
    }
    return keys;
}

std::optional<QString> jsonText(const nlohmann::ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

bool isDigits(const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        // Compares with ASCII digits, as QChar::isDigit() would also accept digits of other
        // scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

FakeHttpResponse badRequest(const QString& why)
{
    nlohmann::ordered_json body = {
        {"status", 400},
        {"success", false},
        {"msg", "参数错误"},
        {"error", {{"id", 400}, {"text", "参数错误：" + why.toStdString()}}},
    };
    return FakeHttpResponse::json(body, 400);
}

} // namespace fake_route_checks
