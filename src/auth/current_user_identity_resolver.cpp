/*
 * Turns a session and an optional profile into an identity. The session's cookie source decides
 * whether anyone is signed in, the profile supplies the euid, and the active cookie header goes
 * through a lookup that tries several cookie names by way of cookieDigits().
 */
#include "auth/current_user_identity_resolver.h"

#include "auth/auth_session_manager.h"
#include "utils/text_rules.h"

#include <QRegularExpression>

namespace {

std::optional<QString> cookieDigits(const QString& header, const QString& name)
{
    // The name must stand at the start of the header or after a semicolon, so "u" does not match
    // inside "puid": "puid=7; u=5" gives 5.
    const QRegularExpression pattern(QStringLiteral("(?:^|;\\s*)") +
                                     QRegularExpression::escape(name) + QStringLiteral("=([^;]+)"));
    const QRegularExpressionMatch match = pattern.match(header);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // Decoding comes before the search for the bar, which may itself be encoded: "42%7Cabc"
    // becomes "42|abc" and then "42".
    QString value = QUrl::fromPercentEncoding(match.captured(1).toUtf8());
    const qsizetype bar = value.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        value.truncate(bar);
    }
    value = text::trimmed(value);
    return text::isDigitsOnly(value) ? std::optional<QString>(value) : std::nullopt;
}

} // namespace

CurrentUserIdentity
CurrentUserIdentityResolver::resolve(const AuthSessionManager& session,
                                     const std::optional<CurrentUserProfile>& profile) const
{
    // Without a cookie source the profile is ignored, so one left over from before gives no euid.
    if (session.source() == AuthCookieSource::none) {
        return CurrentUserIdentity::unauthenticated();
    }
    CurrentUserIdentity identity;
    identity.isAuthenticated = true;
    if (profile) {
        identity.euid = profile->euid;
    }
    identity.puid = resolveCurrentUserPuidFromCookies(session.activeCookieHeader());
    return identity;
}

std::optional<QString>
CurrentUserIdentityResolver::resolveCurrentUserPuidFromCookies(const QString& header)
{
    const QString trimmedHeader = text::trimmed(header);
    if (trimmedHeader.isEmpty()) {
        return std::nullopt;
    }
    // The list order is the precedence, and a value that is not all digits passes the turn on:
    // "uid=abc; puid=12" gives 12.
    for (const QString& name : {QStringLiteral("uid"), QStringLiteral("puid"), QStringLiteral("u"),
                                QStringLiteral("g")}) {
        if (auto digits = cookieDigits(trimmedHeader, name)) {
            return digits;
        }
    }
    return std::nullopt;
}
