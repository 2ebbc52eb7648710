#include "services/message/message_follower_list_service.h"

#include "models/strict_json_reading.h"
#include "network/app_http_client.h"
#include "network/http_status_exception.h"
#include "services/thread/forum_json_request.h"
#include "utils/text_rules.h"

#include <cmath>
#include <stdexcept>

namespace {

// An integer, any other number truncated, or a text that is an integer once trimmed; none
// for anything else and for numbers outside the 64-bit range.
std::optional<qint64> readAsInteger(const Json& value)
{
    if (value.is_number_unsigned()) {
        const quint64 number = value.get<quint64>();
        return number > quint64(std::numeric_limits<qint64>::max())
                   ? std::nullopt
                   : std::optional<qint64>(qint64(number));
    }
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        if (!std::isfinite(number) || number < -9.2e18 || number > 9.2e18) {
            return std::nullopt;
        }
        return qint64(number);
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 number =
            text::trimmed(json::toQString(value.get<std::string>())).toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    return std::nullopt;
}

const Json* presentMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() ? &*found : nullptr;
}

} // namespace

QUrl MessageFollowerListService::listUrl(const std::optional<QString>& cursor,
                                         const QString& puid) const
{
    return forum_json_request::withQuery(
        m_client.apiConfig().gamesApiPath(listPath),
        {{QStringLiteral("plat"), QStringLiteral("1")},
         {QStringLiteral("pageStr"), cursor ? text::trimmed(*cursor) : QString()},
         {QStringLiteral("puid"), text::trimmed(puid)}});
}

QCoro::Task<MessageFollowerList>
MessageFollowerListService::fetchList(std::optional<QString> cursor, QString puid)
{
    if (text::trimmed(puid).isEmpty()) {
        throw std::invalid_argument("puid must not be empty.");
    }
    auto getting = m_client.get(listUrl(cursor, puid));
    const HttpResponse response = co_await std::move(getting);
    if (response.statusCode != 200) {
        throw HttpStatusException(response.statusCode,
                                  QStringLiteral("Failed to fetch follower list payload."));
    }
    co_return parseMessageFollowerListFromBody(response.body);
}

MessageFollowerList parseMessageFollowerListFromBody(QByteArrayView body)
{
    const Json root = json::parse(body);
    if (!root.is_object()) {
        throw JsonFormatException("Invalid follower list payload root object.");
    }
    if (const Json* status = presentMember(root, "status");
        status && readAsInteger(*status) != 200) {
        throw JsonFormatException("Follower list payload status is not successful.");
    }
    if (const Json* code = presentMember(root, "code")) {
        const std::optional<qint64> value = readAsInteger(*code);
        if (value != 1 && value != 200) {
            throw JsonFormatException("Follower list payload code is not successful.");
        }
    }
    const Json* data = &root;
    for (const char* key : {"result", "data"}) {
        const Json* member = presentMember(root, key);
        if (member && !member->is_null()) {
            data = member;
            break;
        }
    }
    if (!data->is_object()) {
        throw JsonFormatException("Invalid follower list payload data object.");
    }
    return MessageFollowerList::fromPayload(*data);
}
