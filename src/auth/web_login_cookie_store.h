#pragma once

#include "auth/auth_cookie_jar.h"
#include "auth/web_login_cookie_manager.h"
#include "network/forum_endpoints.h"
#include "utils/clock.h"
#include "utils/shared_task.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>

// Collects the forum cookies that the login web view holds: as its pages load, one capture
// after the other, and on demand by asking the cookie manager for every forum host seen. One
// per login page.
class WebLoginCookieStore final : public QObject {
    Q_OBJECT

public:
    // The same page address is captured at most once in this time.
    static constexpr qint64 captureThrottleMs = 800;

    WebLoginCookieStore(WebLoginCookieManager& cookieManager, ForumEndpoints endpoints,
                        const Clock& clock = Clock::system(), QObject* parent = nullptr);

    // Records the URL's host and, unless frozen or throttled, captures its cookies after the
    // captures before it; completes when that capture has finished.
    QCoro::Task<> captureCookiesForUri(std::optional<QUrl> url);
    // No capture starts after this until the next reset.
    void freezeCapturedCookies();
    // The captured cookies merged with a fresh probe of every known host; probed cookies win.
    QCoro::Task<QList<AuthCookieEntry>> getAllCookies();
    // Starts a new capture session: nothing captured, not frozen, no hosts.
    void resetSessionCapture();
    // Deletes every cookie of the web view, then resets. A failure reaches the caller.
    QCoro::Task<> clearAllCookies();

    bool isFrozen() const { return m_frozen; }
    const AuthCookieJar& capturedJar() const { return m_capturedJar; }
    // Every normalised host seen in a URL or a cookie domain, in the order first seen.
    const QStringList& cookieHosts() const { return m_cookieHosts; }

    // Trimmed, lower case, one leading "." dropped, and a valid URL host; otherwise none.
    static std::optional<QString> normalizeHost(const QString& host);
    // scheme://host[:port]/path, the port only when the URL names one.
    static QString captureKey(const QUrl& url);

private:
    QCoro::Task<> runCapture(SharedTask<void> previous, int generation, QUrl url);
    void recordHost(const QString& host);
    QList<AuthCookieEntry> forumEntries(const QList<QNetworkCookie>& cookies) const;

    WebLoginCookieManager& m_cookieManager;
    ForumEndpoints m_endpoints;
    const Clock& m_clock;
    QHash<QString, QDateTime> m_captureTimes;
    QStringList m_cookieHosts;
    AuthCookieJar m_capturedJar;
    SharedTask<void> m_captureChain;
    int m_captureGeneration = 0;
    bool m_frozen = false;
};
