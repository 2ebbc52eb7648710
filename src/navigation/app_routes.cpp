/*
 * Turns typed arguments into the location strings of the routes and turns raw route values back
 * into typed ones. Builders trim their text, collect the query items that carry something, and let
 * withQuery join them, with encodeComponent escaping the variable parts. Defaults stay out of a
 * location, such as page 1 or the reply tab, and the parsers give the same defaults for an absent
 * value, so both directions agree. Conflicting or unusable ids give no location and one log line,
 * while the page and tab parsers fall back to a default.
 */
#include "navigation/app_routes.h"

#include "utils/text_rules.h"

#include <QDebug>
#include <QList>
#include <QPair>
#include <QUrl>
#include <limits>

#include <limits>

namespace {

using QueryItems = QList<QPair<QString, QString>>;

// The separator is a question mark for the first item and an ampersand after it, so the items
// page=3 and targetPid=7 on /thread/42 give /thread/42?page=3&targetPid=7. The path must come in
// already encoded, as only keys and values are escaped here.
QString withQuery(const QString& path, const QueryItems& items)
{
    if (items.isEmpty()) {
        return path;
    }
    QString result = path;
    QChar separator = QLatin1Char('?');
    for (const auto& [key, value] : items) {
        result += separator + AppRoutes::encodeComponent(key) + QLatin1Char('=') +
                  AppRoutes::encodeComponent(value);
        separator = QLatin1Char('&');
    }
    return result;
}

// Appends the trimmed text, or leaves the key out altogether when text::trimOrAbsent gives
// nothing.
void addIfPresent(QueryItems& items, const QString& key, const std::optional<QString>& value)
{
    if (const auto text = text::trimOrAbsent(value)) {
        items.append({key, *text});
    }
}

void logInvalid(const char* action, const char* error)
{
    qWarning().noquote()
        << QStringLiteral("Failed to build the %1 location:").arg(QString::fromLatin1(action))
        << QString::fromLatin1(error);
}

// Base 10 is fixed, so "0x10" fails, as do empty text, "3.5" and numbers beyond 64 bits. The
// qint64 result lets callers check their own narrower range before converting.
std::optional<qint64> parseInteger(const std::optional<QString>& value)
{
    if (!value) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = text::trimmed(*value).toLongLong(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return number;
}

} // namespace

// Percent-encoding escapes "/", "?", "&" and "=", so a value cannot break out of its segment or
// query item: "a/b" becomes "a%2Fb". The encoded bytes are plain ASCII, which makes the Latin-1
// conversion lossless.
QString AppRoutes::encodeComponent(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString AppRoutes::threadDetailPathForTid(const QString& tid)
{
    return QStringLiteral("/thread/") + encodeComponent(text::trimmed(tid));
}

std::optional<QString> AppRoutes::threadDetailLocation(const QString& tid,
                                                       const ThreadDetailLocationOptions& options)
{
    // Both filters are trimmed before they are compared, so a blank one does not count as given.
    const auto onlyEuid = text::trimOrAbsent(options.onlyEuid);
    const auto onlyPuid = text::trimOrAbsent(options.onlyPuid);
    if (onlyEuid && onlyPuid) {
        logInvalid("thread", "onlyEuid and onlyPuid are mutually exclusive.");
        return std::nullopt;
    }
    QueryItems items;
    // Page 1 is left out because parseThreadPage answers 1 for a missing value.
    if (options.page > 1) {
        items.append({QStringLiteral("page"), QString::number(options.page)});
    }
    addIfPresent(items, QStringLiteral("targetPid"), options.targetPid);
    addIfPresent(items, QStringLiteral("onlyEuid"), onlyEuid);
    addIfPresent(items, QStringLiteral("onlyPuid"), onlyPuid);
    return withQuery(threadDetailPathForTid(tid), items);
}

std::optional<QString> AppRoutes::userHomeLocation(const std::optional<QString>& rawId,
                                                   const UserHomeIdentityOptions& options)
{
    std::optional<AuthorIdentity> identity = AuthorIdentity::fromTyped(options.euid, options.puid);
    // The raw id is tried only when both typed ids are blank. A typed id that was given but
    // rejected ends in no location instead of silently opening the user of the raw id.
    if (!identity && !text::trimOrAbsent(options.euid) && !text::trimOrAbsent(options.puid)) {
        identity = AuthorIdentity::infer(rawId);
    }
    if (!identity) {
        logInvalid("user home", "User home identity must be a valid euid or puid.");
        return std::nullopt;
    }
    return withQuery(QStringLiteral("/user/") + encodeComponent(identity->value()),
                     {{QStringLiteral("idType"), authorIdentityKindName(identity->kind())}});
}

QString AppRoutes::messagesLocation(MentionTab tab)
{
    QueryItems items;
    if (const auto value = mentionTab::queryValue(tab)) {
        items.append({QStringLiteral("tab"), *value});
    }
    return withQuery(QStringLiteral("/messages"), items);
}

QString AppRoutes::privateMessageDetailLocation(qint64 puid, const std::optional<QString>& title,
                                                const std::optional<QString>& avatar)
{
    QueryItems items;
    addIfPresent(items, QStringLiteral("title"), title);
    addIfPresent(items, QStringLiteral("avatar"), avatar);
    return withQuery(QStringLiteral("/messages/") + QString::number(puid), items);
}

QString AppRoutes::editThreadLocation(const QString& tid)
{
    return QStringLiteral("/compose/thread/edit/") + encodeComponent(text::trimmed(tid));
}

// Anything but a whole number from 1 to the largest int gives page 1: "3" gives 3, while "0",
// "-2", "abc" and "3000000000" give 1. The upper bound is checked before the cast, which would
// otherwise change the number.
int AppRoutes::parseThreadPage(const std::optional<QString>& value)
{
    const auto page = parseInteger(value);
    return page && *page >= 1 && *page <= std::numeric_limits<int>::max() ? int(*page) : 1;
}

// Unlike parseThreadPage this has no default: zero, negative and unreadable values give none, so
// the caller can tell a bad id from a real one.
std::optional<qint64> AppRoutes::parsePositiveInt(const std::optional<QString>& value)
{
    const auto number = parseInteger(value);
    if (!number || *number < 1) {
        return std::nullopt;
    }
    return number;
}

std::optional<AuthorIdentity>
AppRoutes::parseThreadAuthorIdentity(const std::optional<QString>& onlyEuid,
                                     const std::optional<QString>& onlyPuid)
{
    return AuthorIdentity::fromTyped(onlyEuid, onlyPuid);
}

std::optional<AuthorIdentity>
AppRoutes::parseUserHomeIdentity(const std::optional<QString>& value,
                                 const std::optional<QString>& rawType)
{
    const auto id = text::trimOrAbsent(value);
    if (!id) {
        return std::nullopt;
    }
    const QString type = rawType ? text::trimmed(*rawType) : QString();
    // Without a type the kind is inferred from the id. A type that is neither "euid" nor "puid",
    // compared case-sensitively, gives none instead of a guess.
    if (type.isEmpty()) {
        return AuthorIdentity::infer(id);
    }
    if (type == u"euid") {
        return AuthorIdentity::fromTyped(id, std::nullopt);
    }
    if (type == u"puid") {
        return AuthorIdentity::fromTyped(std::nullopt, id);
    }
    return std::nullopt;
}

MentionTab AppRoutes::parseMessagesTab(const std::optional<QString>& value)
{
    // "reply" and anything unknown open the reply tab.
    return mentionTab::fromQueryValue(value);
}
