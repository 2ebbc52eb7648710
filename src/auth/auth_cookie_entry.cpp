/*
 * Converts a login cookie between JSON and a normalised entry, and decides whether that entry may
 * go with a request. fromJson runs domain, path and expiry through the normalize functions, which
 * the jar also uses, and toJson writes the member names that fromJson reads. matches starts with
 * isExpiredAt and then tests scheme, host and path in turn, so one failed test holds the cookie
 * back.
 */
#include "auth/auth_cookie_entry.h"

#include "utils/text_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Read as milliseconds this is early March 1973, read as seconds it lies beyond the year 5000, so
// present-day expiries fall clearly on one side or the other.
constexpr qint64 secondsLimit = 100'000'000'000LL;

// Text or absent (a JSON null counts as absent); anything else is an error.
std::optional<QString> optionalText(const Json& json, std::string_view key)
{
    const Json& value = json::member(json, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string()) {
        throw std::invalid_argument("cookie member " + std::string(key) + " is not text");
    }
    return json::toQString(value.get_ref<const std::string&>());
}

std::optional<qint64> expiryFromJson(const Json& value)
{
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_unsigned()) {
        const quint64 raw = value.get<quint64>();
        return raw > quint64(std::numeric_limits<qint64>::max())
                   ? std::numeric_limits<qint64>::max()
                   : qint64(raw);
    }
    if (value.is_number_float()) {
        // The fraction is cut first, so 1700000000.9 becomes 1700000000. The bounds below sit just
        // inside the 64-bit range (about 9.223e18), because casting a double from outside it is
        // undefined.
        const double raw = std::trunc(value.get<double>());
        if (std::isnan(raw)) {
            return std::nullopt;
        }
        // Out-of-range fractions are clamped rather than cast.
        if (raw >= 9.2e18) {
            return std::numeric_limits<qint64>::max();
        }
        if (raw <= -9.2e18) {
            return std::numeric_limits<qint64>::min();
        }
        return qint64(raw);
    }
    // Text, booleans, null and a missing member all mean no expiry here, whereas optionalText
    // throws for a wrong type.
    return std::nullopt;
}

} // namespace

qint64 AuthCookieEntry::normalizeExpiryMs(qint64 value)
{
    // For example 1700000000 becomes 1700000000000, while 50000000 would give 50000000000, still
    // below the limit, and is raised to 100000000000. Zero and negative values pass through
    // unchanged.
    if (value <= 0 || value >= secondsLimit) {
        return value;
    }
    // Seconds. Ones so small that they would still read as seconds (before 1973) stay at the
    // limit, so that reading a saved jar again never moves an expired cookie into the future.
    return std::max(value * 1000, secondsLimit);
}

std::optional<QString> AuthCookieEntry::normalizeDomain(const std::optional<QString>& domain)
{
    if (!domain) {
        return std::nullopt;
    }
    QString result = text::trimmed(*domain).toLower();
    if (result.startsWith(QLatin1Char('.'))) {
        result.remove(0, 1);
    }
    if (result.isEmpty()) {
        return std::nullopt;
    }
    return result;
}

QString AuthCookieEntry::normalizePath(const QString& path)
{
    const QString result = text::trimmed(path);
    if (result.isEmpty()) {
        return QStringLiteral("/");
    }
    return result.startsWith(QLatin1Char('/')) ? result : QLatin1Char('/') + result;
}

std::optional<AuthCookieEntry> AuthCookieEntry::fromJson(const Json& json)
{
    // All four texts are read before the name is tested, so a member of the wrong type throws even
    // when the name is blank.
    const std::optional<QString> name = optionalText(json, "name");
    const std::optional<QString> value = optionalText(json, "value");
    const std::optional<QString> domain = optionalText(json, "domain");
    const std::optional<QString> path = optionalText(json, "path");
    const QString trimmedName = name ? text::trimmed(*name) : QString();
    if (trimmedName.isEmpty()) {
        return std::nullopt;
    }
    AuthCookieEntry entry;
    entry.name = trimmedName;
    entry.value = value ? text::trimmed(*value) : QString();
    entry.domain = normalizeDomain(domain);
    entry.path = normalizePath(path.value_or(QString()));
    const Json& secure = json::member(json, "isSecure");
    const Json& httpOnly = json::member(json, "isHttpOnly");
    // Only a JSON true sets a flag; a missing member or another type reads as false instead of
    // throwing.
    entry.isSecure = secure.is_boolean() && secure.get<bool>();
    entry.isHttpOnly = httpOnly.is_boolean() && httpOnly.get<bool>();
    if (const auto expiry = expiryFromJson(json::member(json, "expiresDateMs"))) {
        entry.expiresDateMs = normalizeExpiryMs(*expiry);
    }
    return entry;
}

Json AuthCookieEntry::toJson() const
{
    Json json = Json::object();
    json["name"] = json::toStd(name);
    json["value"] = json::toStd(value);
    json["domain"] = domain ? Json(json::toStd(*domain)) : Json(nullptr);
    json["path"] = json::toStd(path);
    json["isSecure"] = isSecure;
    json["isHttpOnly"] = isHttpOnly;
    // The field is public and may have been set in seconds, so it is normalised again; a value
    // that was already normalised does not change.
    json["expiresDateMs"] = expiresDateMs ? Json(normalizeExpiryMs(*expiresDateMs)) : Json(nullptr);
    return json;
}

QString AuthCookieEntry::requestPair() const
{
    return name + QLatin1Char('=') + value;
}

bool AuthCookieEntry::isExpiredAt(const QDateTime& time) const
{
    if (!expiresDateMs) {
        return false;
    }
    // The comparison is strict: a cookie whose expiry equals the given time still counts as valid.
    return normalizeExpiryMs(*expiresDateMs) < time.toMSecsSinceEpoch();
}

bool AuthCookieEntry::matches(const QUrl& url, const QDateTime& time) const
{
    if (isExpiredAt(time)) {
        return false;
    }
    if (isSecure && url.scheme().toLower() != QLatin1String("https")) {
        return false;
    }
    if (const auto cookieDomain = normalizeDomain(domain)) {
        const QString host = text::trimmed(url.host()).toLower();
        // The added dot limits the suffix test to whole labels: "example.com" accepts
        // "bbs.example.com" but not "notexample.com".
        if (host != *cookieDomain && !host.endsWith(QLatin1Char('.') + *cookieDomain)) {
            return false;
        }
    }
    const QString urlPath = normalizePath(url.path(QUrl::FullyEncoded));
    return urlPath.startsWith(path);
}
