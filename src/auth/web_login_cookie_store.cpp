/*
 * Gathers forum cookies from the web view along two paths: captures queued one behind the other on
 * m_captureChain fill m_capturedJar, and getAllCookies adds a direct probe of the hosts. Both
 * paths pass through forumEntries, which drops cookies of other sites. The frozen flag and the
 * generation number decide whether a queued capture may still write its result. A coroutine can
 * outlive the store while it waits, hence the QPointer guards.
 */
#include "auth/web_login_cookie_store.h"

#include "auth/forum_cookie_rules.h"
#include "auth/web_login_cookie_mapping.h"
#include "utils/text_rules.h"

#include <QPointer>

namespace {

// Serves as the first link of a chain, so that the first capture has a predecessor to await like
// the later ones.
QCoro::Task<> completed()
{
    co_return;
}

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

WebLoginCookieStore::WebLoginCookieStore(WebLoginCookieManager& cookieManager,
                                         ForumEndpoints endpoints, const Clock& clock,
                                         QObject* parent)
    : QObject(parent)
    , m_cookieManager(cookieManager)
    , m_endpoints(std::move(endpoints))
    , m_clock(clock)
    , m_captureChain(completed())
{}

std::optional<QString> WebLoginCookieStore::normalizeHost(const QString& host)
{
    QString result = text::trimmed(host).toLower();
    if (result.startsWith(QLatin1Char('.'))) {
        result.remove(0, 1);
    }
    if (result.isEmpty()) {
        return std::nullopt;
    }
    // The round trip through QUrl rejects text that is more than a host: "example.com:8080" parses
    // to the host "example.com", which differs from the input, so the result is none.
    const QUrl url(QStringLiteral("https://") + result + QLatin1Char('/'), QUrl::StrictMode);
    if (!url.isValid() || url.host().toLower() != result) {
        return std::nullopt;
    }
    return result;
}

// Query and fragment are left out, so /login?a=1 and /login?a=2 on one host share a throttle slot.
QString WebLoginCookieStore::captureKey(const QUrl& url)
{
    QString key = url.scheme().toLower() + QStringLiteral("://") + url.host().toLower();
    if (url.port() != -1) {
        key += QLatin1Char(':') + QString::number(url.port());
    }
    const QString path = url.path(QUrl::FullyEncoded);
    return key + (text::trimmed(path).isEmpty() ? QStringLiteral("/") : path);
}

void WebLoginCookieStore::recordHost(const QString& host)
{
    if (const auto normalized = normalizeHost(host)) {
        if (!m_cookieHosts.contains(*normalized)) {
            m_cookieHosts.append(*normalized);
        }
    }
}

QList<AuthCookieEntry> WebLoginCookieStore::forumEntries(const QList<QNetworkCookie>& cookies) const
{
    QList<AuthCookieEntry> entries;
    for (const QNetworkCookie& cookie : cookies) {
        AuthCookieEntry entry = authCookieEntryFromWebCookie(cookie);
        // Cookies of other sites are never collected.
        if (forum_cookie_rules::isForumCookie(entry, m_endpoints)) {
            entries.append(std::move(entry));
        }
    }
    return entries;
}

QCoro::Task<> WebLoginCookieStore::captureCookiesForUri(std::optional<QUrl> url)
{
    if (!url || !isWebScheme(*url) || text::trimmed(url->host()).isEmpty()) {
        co_return;
    }
    // Comes before the frozen and throttle checks, so getAllCookies probes this host later even
    // when no capture runs now.
    recordHost(url->host());
    if (m_frozen) {
        co_return;
    }
    const QString key = captureKey(*url);
    const QDateTime now = m_clock.now();
    const auto last = m_captureTimes.constFind(key);
    // A repeat 799 ms after the last capture is dropped, one after 800 ms goes ahead. A dropped
    // call does not renew the stored time, so steady repeats cannot hold captures off for good.
    if (last != m_captureTimes.constEnd() && last->msecsTo(now) < captureThrottleMs) {
        co_return;
    }
    m_captureTimes.insert(key, now);
    // The new capture waits for the old tail and becomes the tail itself, which keeps captures in
    // call order.
    const SharedTask<void> previous = m_captureChain;
    m_captureChain = SharedTask<void>(runCapture(previous, m_captureGeneration, *url));
    // The local copy keeps the awaited task fixed, as a later call or a reset may replace
    // m_captureChain meanwhile.
    const SharedTask<void> capture = m_captureChain;
    co_await capture;
}

QCoro::Task<> WebLoginCookieStore::runCapture(SharedTask<void> previous, int generation, QUrl url)
{
    QPointer<WebLoginCookieStore> guard(this);
    try {
        co_await previous;
    } catch (...) {
        // A failed capture does not stop the ones after it.
    }
    // The store may have been destroyed, frozen or reset during the wait. The guard is tested
    // first because the other tests read members.
    if (!guard || m_frozen || m_captureGeneration != generation) {
        co_return;
    }
    QList<QNetworkCookie> cookies;
    try {
        auto ask = m_cookieManager.cookiesForUrl(url);
        cookies = co_await std::move(ask);
    } catch (...) {
        co_return;
    }
    // Asking the cookie manager is a second wait, so the same tests are repeated: an answer that
    // arrives after a freeze or a reset is discarded.
    if (!guard || m_frozen || m_captureGeneration != generation || cookies.isEmpty()) {
        co_return;
    }
    for (const QNetworkCookie& cookie : cookies) {
        recordHost(cookie.domain());
    }
    const QList<AuthCookieEntry> entries = forumEntries(cookies);
    if (!entries.isEmpty()) {
        // New entries follow those already held, the same order by which getAllCookies lets probed
        // cookies win.
        m_capturedJar = AuthCookieJar::fromCookies(m_capturedJar.entries() + entries);
    }
}

void WebLoginCookieStore::freezeCapturedCookies()
{
    m_frozen = true;
}

QCoro::Task<QList<AuthCookieEntry>> WebLoginCookieStore::getAllCookies()
{
    QPointer<WebLoginCookieStore> guard(this);
    const SharedTask<void> chain = m_captureChain;
    // Lets the captures queued so far finish, so that their cookies are in the jar when it is read
    // below.
    co_await chain;
    if (!guard) {
        co_return {};
    }
    QStringList hosts;
    for (const QString& host :
         {m_endpoints.forumDomain, m_endpoints.passportHost, m_endpoints.userSpaceHost,
          m_endpoints.forumWebHost, m_endpoints.homeHost, m_endpoints.mobileWebHost}) {
        const QString lower = host.toLower();
        if (!lower.isEmpty() && !hosts.contains(lower)) {
            hosts.append(lower);
        }
    }
    for (const QString& host : m_cookieHosts) {
        if (!hosts.contains(host)) {
            hosts.append(host);
        }
    }
    QList<AuthCookieEntry> entries = m_capturedJar.entries();
    // Walks a local list, because a capture may add to m_cookieHosts while a probe is awaited.
    for (const QString& host : hosts) {
        const QUrl probe = m_endpoints.url(host, QStringLiteral("/"));
        QList<QNetworkCookie> cookies;
        try {
            auto ask = m_cookieManager.cookiesForUrl(probe);
            cookies = co_await std::move(ask);
        } catch (...) {
            // A host that cannot be probed costs only its own fresh cookies; the captured ones are
            // already in the list.
            continue;
        }
        if (!guard) {
            co_return {};
        }
        entries += forumEntries(cookies);
    }
    co_return AuthCookieJar::fromCookies(entries).entries();
}

void WebLoginCookieStore::resetSessionCapture()
{
    // Captures still waiting carry the old number and end at their next check, so they cannot
    // write into the new session. The fresh chain below spares new captures from queuing behind
    // them.
    ++m_captureGeneration;
    m_frozen = false;
    m_capturedJar = AuthCookieJar();
    m_captureChain = SharedTask<void>(completed());
    m_captureTimes.clear();
    m_cookieHosts.clear();
}

QCoro::Task<> WebLoginCookieStore::clearAllCookies()
{
    QPointer<WebLoginCookieStore> guard(this);
    auto remove = m_cookieManager.deleteAllCookies();
    // When the deletion throws, the reset is skipped and the captured jar stays as it was.
    co_await std::move(remove);
    if (guard) {
        resetSessionCapture();
    }
}
