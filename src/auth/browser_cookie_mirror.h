#pragma once

#include "auth/web_login_cookie_manager.h"
#include "network/forum_endpoints.h"
#include "utils/clock.h"

#include <QList>
#include <QNetworkCookie>
#include <QObject>

#include <functional>

// A copy of the web view's cookie store, kept up to date by the store's "cookie added" and
// "cookie removed" notices, that can answer which cookies go to a URL. Only cookies of the
// forum domain are kept; the URL test follows the login cookie jar's rules.
class BrowserCookieMirror final : public QObject, public WebLoginCookieManager {
    Q_OBJECT

public:
    // The most cookies held: the web view's store is fed from another process.
    static constexpr qsizetype kMaxCookies = 300;

    explicit BrowserCookieMirror(ForumEndpoints endpoints, const Clock& clock = Clock::system(),
                                 QObject* parent = nullptr);

    // Feed from the web view's cookie store; a cookie replaces one of the same domain, path
    // and name. A new cookie beyond kMaxCookies is dropped.
    void addCookie(const QNetworkCookie& cookie);
    void removeCookie(const QNetworkCookie& cookie);
    void clear();

    // Called by deleteAllCookies to empty the web view's own store as well.
    void setDeleteAllHandler(std::function<void()> handler) { m_deleteAll = std::move(handler); }

    const QList<QNetworkCookie>& cookies() const { return m_cookies; }

    QCoro::Task<QList<QNetworkCookie>> cookiesForUrl(const QUrl& url) override;
    QCoro::Task<> deleteAllCookies() override;

    // The synchronous form of cookiesForUrl.
    QList<QNetworkCookie> matchingCookies(const QUrl& url) const;

private:
    qsizetype indexOf(const QNetworkCookie& cookie) const;

    ForumEndpoints m_endpoints;
    const Clock& m_clock;
    QList<QNetworkCookie> m_cookies;
    std::function<void()> m_deleteAll;
};
