/*
 * Builds a network manager whose cookie jar stores and supplies nothing, which follows no redirect
 * itself and has its proxy set explicitly.
 */
#include "network/network_factory.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>

namespace {

// The session manager is the only cookie authority; the network layer keeps nothing.
class DiscardingCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

} // namespace

std::unique_ptr<QNetworkAccessManager> NetworkFactory::create(const ForumEndpoints& endpoints)
{
    auto manager = std::make_unique<QNetworkAccessManager>();
    manager->setCookieJar(new DiscardingCookieJar(manager.get()));
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Both a host and a non-zero port are needed; with one of them missing the connection is
    // direct.
    if (!endpoints.proxyHost.isEmpty() && endpoints.proxyPort != 0) {
        manager->setProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, endpoints.proxyHost, endpoints.proxyPort));
    } else {
        // Set explicitly, because a manager without a proxy of its own falls back on the
        // application-wide one.
        manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
    return manager;
}
