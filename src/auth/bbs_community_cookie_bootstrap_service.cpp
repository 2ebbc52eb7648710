/*
 * Requests the forum's root page with the login's cookies and merges the cookies it sets into the
 * jar. enrich wraps fetchAndMerge and turns any exception into the unchanged jar. fetchAndMerge
 * builds the request, calls the fetch function, maps the parsed cookies to entries and leaves
 * duplicates to AuthCookieJar::fromCookies. Since it reads members again after the wait, the
 * service and its clock must outlive the returned task.
 */
#include "auth/bbs_community_cookie_bootstrap_service.h"

#include "auth/forum_cookie_rules.h"
#include "network/app_http_client.h"
#include "network/auth_interceptor.h"
#include "utils/text_rules.h"

#include <algorithm>
#include <limits>

BbsCommunityCookieBootstrapService::BbsCommunityCookieBootstrapService(ForumEndpoints endpoints,
                                                                       const Clock& clock,
                                                                       CookieFetch fetch)
    : m_endpoints(std::move(endpoints))
    , m_clock(clock)
    , m_fetch(std::move(fetch))
{
    if (!m_fetch) {
        // The lambda captures a copy of the endpoints instead of the service, and fetchCookies
        // takes its arguments by value, so a running fetch does not depend on the service.
        m_fetch = [endpoints = m_endpoints](QUrl url, HttpHeaders headers) {
            return fetchCookies(endpoints, std::move(url), std::move(headers));
        };
    }
}

QUrl BbsCommunityCookieBootstrapService::bootstrapUrl() const
{
    return m_endpoints.url(m_endpoints.forumWebHost, QStringLiteral("/"));
}

QCoro::Task<QList<SetCookie>>
BbsCommunityCookieBootstrapService::fetchCookies(ForumEndpoints endpoints, QUrl url,
                                                 HttpHeaders headers)
{
    AppHttpClient client(endpoints, {});
    QList<SetCookie> cookies;
    try {
        auto get = client.get(url, std::move(headers));
        const HttpResponse response = co_await std::move(get);
        // A response can carry several Set-Cookie lines, each parsed separately; those that do not
        // parse are dropped. The status code is not looked at here.
        for (const QByteArray& line : response.headers.values("set-cookie")) {
            if (auto cookie = SetCookie::parse(line)) {
                cookies.append(std::move(*cookie));
            }
        }
    } catch (...) {
        // The client is closed on this path as well before the error goes on to the caller.
        client.close();
        throw;
    }
    client.close();
    co_return cookies;
}

QCoro::Task<AuthCookieJar> BbsCommunityCookieBootstrapService::enrich(AuthCookieJar jar)
{
    try {
        // fetchAndMerge gets its own copy, which leaves this jar intact for the catch block to
        // return.
        auto merge = fetchAndMerge(jar);
        co_return co_await std::move(merge);
    } catch (...) {
        co_return jar;
    }
}

QCoro::Task<AuthCookieJar> BbsCommunityCookieBootstrapService::fetchAndMerge(AuthCookieJar jar)
{
    // A raw header cannot take new entries without losing the login it holds.
    if (!jar.hasEntries()) {
        co_return jar;
    }
    const QUrl url = bootstrapUrl();
    const QString cookie =
        forum_cookie_rules::cookieHeaderWithFallback(jar, url, m_endpoints, m_clock.now());
    // With no cookie to send, the request would not be made as the signed-in visitor, so it is
    // skipped.
    if (text::trimmed(cookie).isEmpty()) {
        co_return jar;
    }
    HttpHeaders headers{
        {QByteArrayLiteral("accept"),
         QByteArrayLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8")},
        {QByteArrayLiteral("cookie"), cookie.toUtf8()},
        {QByteArrayLiteral("user-agent"), AuthInterceptor::userAgent},
    };
    auto fetch = m_fetch(url, std::move(headers));
    const QList<SetCookie> cookies = co_await std::move(fetch);
    if (cookies.isEmpty()) {
        co_return jar;
    }
    // Taken once after the response, so that relative ages of all its cookies count from the same
    // moment.
    const qint64 nowMs = m_clock.nowMs();
    QList<AuthCookieEntry> mapped;
    for (const SetCookie& set : cookies) {
        AuthCookieEntry entry;
        entry.name = set.name;
        if (entry.name.isEmpty()) {
            continue;
        }
        entry.value = text::trimmed(set.value);
        const QString domain = text::trimmed(set.domain.value_or(QString()));
        // A cookie without a domain gets the requested host, because an absent domain in an entry
        // would match all hosts.
        entry.domain = domain.isEmpty() ? url.host() : domain;
        entry.path = AuthCookieEntry::normalizePath(set.path.value_or(QString()));
        entry.isSecure = set.isSecure;
        entry.isHttpOnly = set.isHttpOnly;
        // A cookie the forum deletes (an age of 0 or less) replaces the kept one already
        // expired, so it is never sent again.
        entry.expiresDateMs = set.expiresAtMs(nowMs);
        // Cookies of other sites are never kept.
        if (forum_cookie_rules::isForumCookie(entry, m_endpoints)) {
            mapped.append(std::move(entry));
        }
    }
    if (mapped.isEmpty()) {
        co_return jar;
    }
    // The new entries come last, and fromCookies keeps the last of each domain, path and name: a
    // kept "sid" of 1 and a fetched "sid" of 2 in the same scope leave 2.
    co_return AuthCookieJar::fromCookies(jar.entries() + mapped);
}
