/*
 * Reads the signed-in user's profile and the unread private-message count, both from the same kind
 * of red-dot answer. fetchCurrentUserProfile awaits the GET, checks the status and hands the body
 * with the current time to the profile parser; the count parser works on a body its caller
 * supplies. Both go through reddotData, which checks the root, the code and the data object. After
 * that they differ: the profile parser throws on a bad field, while the counter takes odd shapes
 * as nothing unread.
 */
#include "services/user_home/current_user_profile_http_service.h"

#include "models/strict_json_reading.h"
#include "network/app_http_client.h"
#include "network/http_status_exception.h"
#include "utils/json.h"
#include "utils/text_rules.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace {

const QString reddotPath = QStringLiteral("/pcmapi/pc/space/v1/getReddot");

[[noreturn]] void fail(const char* message)
{
    throw JsonFormatException(message);
}

// An integral value of any JSON number, truncated toward zero; none for other values and for
// numbers outside the 64-bit range.
std::optional<qint64> integerOf(const Json& value)
{
    if (value.is_number_integer()) {
        // Without this test a value above the signed range would wrap: 18446744073709551615 would
        // come out as -1.
        if (value.is_number_unsigned() &&
            value.get<quint64>() > quint64(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        // 3.9 gives 3 and -3.9 gives -3. The limit of 9.2e18 lies just inside the qint64 range,
        // because converting a double beyond that range is undefined behavior.
        const double number = std::trunc(value.get<double>());
        if (!std::isfinite(number) || number < -9.2e18 || number > 9.2e18) {
            return std::nullopt;
        }
        return qint64(number);
    }
    return std::nullopt;
}

// The data object of a red-dot answer.
Json reddotData(QByteArrayView body)
{
    Json root = json::parse(body);
    if (!root.is_object()) {
        fail("Invalid current user profile payload root object.");
    }
    const Json& code = json::member(root, "code");
    // An empty optional never equals 1, so a missing code or the text "1" fails here, while 1.0
    // passes.
    if (integerOf(code) != 1) {
        fail("Current user profile payload code is not successful.");
    }
    // Copied, not referenced, because root is destroyed when the function returns.
    Json data = json::member(root, "data");
    if (!data.is_object()) {
        fail("Invalid current user profile payload data object.");
    }
    return data;
}

// Returns the trimmed text, so a string of white space alone counts as empty and throws.
QString requireNonEmptyString(const Json& object, const char* field)
{
    const Json& value = json::member(object, field);
    if (!value.is_string()) {
        throw JsonFormatException(QStringLiteral("Invalid current user profile field: %1.")
                                      .arg(QLatin1String(field))
                                      .toStdString());
    }
    const QString text = text::trimmed(json::toQString(value.get<std::string>()));
    if (text.isEmpty()) {
        throw JsonFormatException(QStringLiteral("Empty current user profile field: %1.")
                                      .arg(QLatin1String(field))
                                      .toStdString());
    }
    return text;
}

// A missing key, a value that is not a string and a blank string all give none.
std::optional<QString> optionalString(const Json& object, const char* key)
{
    const Json& value = json::member(object, key);
    if (!value.is_string()) {
        return std::nullopt;
    }
    QString text = text::trimmed(json::toQString(value.get<std::string>()));
    return text.isEmpty() ? std::nullopt : std::optional<QString>(std::move(text));
}

// Accepts a number or its text: 7 and " 7 " both give 7. A negative value, or text that is not a
// whole number such as "3.5", gives 0, though the JSON number 3.5 gives 3.
qint64 nonNegativeCount(const Json& value)
{
    std::optional<qint64> count = integerOf(value);
    if (!count && value.is_string()) {
        bool ok = false;
        const qint64 parsed =
            text::trimmed(json::toQString(value.get<std::string>())).toLongLong(&ok);
        if (ok) {
            count = parsed;
        }
    }
    return count && *count > 0 ? *count : 0;
}

} // namespace

QUrl CurrentUserProfileHttpService::currentUserReddotUri(const ForumEndpoints& endpoints)
{
    return endpoints.url(endpoints.userSpaceHost, reddotPath);
}

QCoro::Task<CurrentUserProfile> CurrentUserProfileHttpService::fetchCurrentUserProfile()
{
    auto getting = m_client.get(currentUserReddotUri(m_client.endpoints()));
    const HttpResponse response = co_await std::move(getting);
    if (response.statusCode != 200) {
        throw HttpStatusException(response.statusCode,
                                  QStringLiteral("Failed to fetch current user profile payload."));
    }
    // The time is taken after the answer has arrived and passed in, so the parser itself does not
    // depend on the clock.
    co_return parseCurrentUserProfileFromBody(response.body, QDateTime::currentMSecsSinceEpoch());
}

CurrentUserProfile parseCurrentUserProfileFromBody(QByteArrayView body, qint64 nowMs)
{
    const Json data = reddotData(body);
    const Json& userInfo = json::member(data, "userInfo");
    if (!userInfo.is_object()) {
        fail("Invalid current user profile payload userInfo object.");
    }
    CurrentUserProfile profile;
    profile.username = requireNonEmptyString(userInfo, "username");
    profile.avatarUrl = requireNonEmptyString(userInfo, "header");
    // The euid lies in data, beside userInfo and not inside it. Zero is accepted; a value
    // integerOf cannot read is not.
    const std::optional<qint64> euid = integerOf(json::member(data, "euid"));
    if (!euid) {
        fail("Invalid current user profile field: euid.");
    }
    profile.euid = *euid;
    profile.updatedAtMs = nowMs;
    return profile;
}

int parsePrivateMessageUnreadCountFromBody(QByteArrayView body)
{
    const Json data = reddotData(body);
    const Json& groups = json::member(data, "simpleReddots");
    if (!groups.is_array()) {
        return 0;
    }
    qint64 total = 0;
    for (const Json& group : groups) {
        const Json& entries = json::member(group, "sub");
        if (!entries.is_array()) {
            continue;
        }
        for (const Json& entry : entries) {
            if (!entry.is_object()) {
                continue;
            }
            // Either mark is enough, and an entry with both is still counted once. A missing key
            // gives an empty optional, which equals neither text.
            const bool letters =
                optionalString(entry, "block") == QStringLiteral("pc.pc_pLetter") ||
                optionalString(entry, "id") == QStringLiteral("pc_pLetter");
            if (letters) {
                // Count and total are each held to the int maximum, so a sum is at most
                // 4294967294. That fits in a qint64, and the final cast to int loses nothing.
                const qint64 count =
                    std::min<qint64>(nonNegativeCount(json::member(entry, "content")),
                                     std::numeric_limits<int>::max());
                total = std::min<qint64>(total + count, std::numeric_limits<int>::max());
            }
        }
    }
    return int(total);
}
