#include "services/message/unread_message_schema_service.h"

#include "models/strict_json_reading.h"
#include "network/app_http_client.h"
#include "network/http_status_exception.h"
#include "services/thread/forum_json_request.h"
#include "services/user_home/current_user_profile_http_service.h"
#include "utils/json.h"
#include "utils/text_rules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Any JSON number as an integer, truncated toward zero; none for anything else.
std::optional<qint64> readInt(const Json& value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() &&
            value.get<quint64>() > quint64(std::numeric_limits<qint64>::max())) {
            return std::numeric_limits<qint64>::max();
        }
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        if (!std::isfinite(number)) {
            return std::nullopt;
        }
        return qint64(std::clamp(number, -9.2e18, 9.2e18));
    }
    return std::nullopt;
}

int addCapped(int total, qint64 more)
{
    return int(std::min<qint64>(qint64(total) + std::clamp<qint64>(more, 0, INT_MAX), INT_MAX));
}

} // namespace

QCoro::Task<UnreadMessageBadgeCounts>
UnreadMessageSchemaService::fetchUnreadMessageBadgeCounts(QString puid)
{
    const QString trimmedPuid = text::trimmed(puid);
    if (trimmedPuid.isEmpty()) {
        throw std::invalid_argument("puid must not be empty.");
    }
    const QUrl schemaUrl = forum_json_request::withQuery(
        m_client.apiConfig().gamesApiPath(schemaPath), {{QStringLiteral("puid"), trimmedPuid}});
    const QUrl reddotUrl =
        CurrentUserProfileHttpService::currentUserReddotUri(m_client.endpoints());
    // Both requests are on their way before either answer is read.
    auto schemaTask = m_client.get(schemaUrl);
    auto reddotTask = m_client.get(reddotUrl);
    std::exception_ptr schemaError;
    std::optional<HttpResponse> schema;
    try {
        schema = co_await std::move(schemaTask);
    } catch (...) {
        schemaError = std::current_exception();
    }
    const HttpResponse reddot = co_await std::move(reddotTask);
    if (schemaError) {
        std::rethrow_exception(schemaError);
    }
    if (schema->statusCode != 200) {
        throw HttpStatusException(schema->statusCode,
                                  QStringLiteral("Failed to fetch unread message badge payload."));
    }
    if (reddot.statusCode != 200) {
        throw HttpStatusException(
            reddot.statusCode, QStringLiteral("Failed to fetch private message unread payload."));
    }
    UnreadMessageBadgeCounts counts = parseUnreadMessageBadgeCountsFromBody(schema->body);
    counts.privateMessageCount = parsePrivateMessageUnreadCountFromBody(reddot.body);
    co_return counts;
}

UnreadMessageBadgeCounts parseUnreadMessageBadgeCountsFromBody(QByteArrayView body)
{
    const Json root = json::parse(body);
    if (!root.is_object()) {
        throw JsonFormatException("Invalid unread message badge payload root object.");
    }
    if (readInt(json::member(root, "status")) != 200) {
        throw JsonFormatException("Unread message badge payload status is not successful.");
    }
    const Json& result = json::member(root, "result");
    if (!result.is_object()) {
        throw JsonFormatException("Invalid unread message badge payload result object.");
    }
    const Json& list = json::member(result, "schema_list");
    if (!list.is_array()) {
        throw JsonFormatException("Invalid unread message badge payload schema list.");
    }
    UnreadMessageBadgeCounts counts;
    for (const Json& element : list) {
        if (!element.is_object()) {
            continue;
        }
        const std::optional<qint64> type = readInt(json::member(element, "msg_type"));
        const std::optional<qint64> unread = readInt(json::member(element, "unread_count"));
        if (!type || !unread) {
            continue;
        }
        switch (*type) {
        case 1:
            counts.lightCount = addCapped(counts.lightCount, *unread);
            break;
        case 2:
            counts.followCount = addCapped(counts.followCount, *unread);
            break;
        case 3:
            counts.replyCount = addCapped(counts.replyCount, *unread);
            break;
        default:
            break;
        }
    }
    return counts;
}
