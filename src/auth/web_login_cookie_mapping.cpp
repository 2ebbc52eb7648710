/*
 * Copies the fields of one QNetworkCookie into an AuthCookieEntry, the form the cookie store
 * filters and merges.
 */
#include "auth/web_login_cookie_mapping.h"

AuthCookieEntry authCookieEntryFromWebCookie(const QNetworkCookie& cookie)
{
    AuthCookieEntry entry;
    entry.name = QString::fromUtf8(cookie.name());
    entry.value = QString::fromUtf8(cookie.value());
    if (!cookie.domain().isEmpty()) {
        entry.domain = cookie.domain();
    }
    entry.path = cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
    entry.isSecure = cookie.isSecure();
    entry.isHttpOnly = cookie.isHttpOnly();
    // Without a valid expiry date the entry keeps its default expiry, so a session cookie is not
    // given an invented date.
    if (!cookie.isSessionCookie() && cookie.expirationDate().isValid()) {
        entry.expiresDateMs =
            AuthCookieEntry::normalizeExpiryMs(cookie.expirationDate().toMSecsSinceEpoch());
    }
    return entry;
}
