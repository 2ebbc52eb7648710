#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkCookie>
#include <QUrl>

// The login web view's cookies, as the login flow asks for them.
class WebLoginCookieManager {
public:
    virtual ~WebLoginCookieManager() = default;

    // The cookies the web view would send to the URL.
    virtual QCoro::Task<QList<QNetworkCookie>> cookiesForUrl(const QUrl& url) = 0;
    // Deletes every cookie of the web view.
    virtual QCoro::Task<> deleteAllCookies() = 0;
};
