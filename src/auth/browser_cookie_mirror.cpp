/*
 * Mirrors the forum cookies of the web view so that they can be looked up by URL without asking
 * its store. Added and removed cookies are located through indexOf, and lookups convert each held
 * cookie to an AuthCookieEntry to apply the login jar's matching rules.
 */
#include "auth/browser_cookie_mirror.h"

#include "auth/forum_cookie_rules.h"
#include "auth/web_login_cookie_mapping.h"

namespace {

QString normalizedDomain(const QNetworkCookie& cookie)
{
    return AuthCookieEntry::normalizeDomain(cookie.domain()).value_or(QString());
}

} // namespace

BrowserCookieMirror::BrowserCookieMirror(ForumEndpoints endpoints, const Clock& clock,
                                         QObject* parent)
    : QObject(parent)
    , m_endpoints(std::move(endpoints))
    , m_clock(clock)
{}

qsizetype BrowserCookieMirror::indexOf(const QNetworkCookie& cookie) const
{
    const QString domain = normalizedDomain(cookie);
    const QString path = AuthCookieEntry::normalizePath(cookie.path());
    for (qsizetype i = 0; i < m_cookies.size(); ++i) {
        const QNetworkCookie& held = m_cookies.at(i);
        // The value plays no part, so a changed cookie finds its predecessor. Domains
        // ".Example.com" and "example.com" count as the same, as do an empty path and "/".
        if (held.name() == cookie.name() && normalizedDomain(held) == domain &&
            AuthCookieEntry::normalizePath(held.path()) == path) {
            return i;
        }
    }
    return -1;
}

void BrowserCookieMirror::addCookie(const QNetworkCookie& cookie)
{
    if (cookie.name().isEmpty() ||
        !forum_cookie_rules::isForumCookie(authCookieEntryFromWebCookie(cookie), m_endpoints)) {
        return;
    }
    const qsizetype index = indexOf(cookie);
    // Replacing works even when the list is full; only a cookie with a new identity is subject to
    // the limit.
    if (index >= 0) {
        m_cookies[index] = cookie;
    } else if (m_cookies.size() < kMaxCookies) {
        m_cookies.append(cookie);
    }
}

void BrowserCookieMirror::removeCookie(const QNetworkCookie& cookie)
{
    const qsizetype index = indexOf(cookie);
    // Cookies that addCookie turned away are not found here, and their removal changes nothing.
    if (index >= 0) {
        m_cookies.removeAt(index);
    }
}

void BrowserCookieMirror::clear()
{
    m_cookies.clear();
}

QList<QNetworkCookie> BrowserCookieMirror::matchingCookies(const QUrl& url) const
{
    const QDateTime now = m_clock.now();
    QList<QNetworkCookie> result;
    for (const QNetworkCookie& cookie : m_cookies) {
        // The original cookies are returned, in the order they are held and not sorted by path as
        // in the jar's header.
        if (authCookieEntryFromWebCookie(cookie).matches(url, now)) {
            result.append(cookie);
        }
    }
    return result;
}

QCoro::Task<QList<QNetworkCookie>> BrowserCookieMirror::cookiesForUrl(const QUrl& url)
{
    co_return matchingCookies(url);
}

QCoro::Task<> BrowserCookieMirror::deleteAllCookies()
{
    // The mirror is emptied before the handler runs, so removal notices that follow find nothing
    // to remove. The handler is optional, and calling an empty std::function would throw.
    m_cookies.clear();
    if (m_deleteAll) {
        m_deleteAll();
    }
    co_return;
}
