/*
 * Judges a navigation by its scheme, host and frame, and gives one Verdict. The tests in verdict()
 * run in a fixed order and the first match decides. The only data used besides the arguments is
 * the copy of the endpoints.
 */
#include "auth/web_login_navigation_policy.h"

#include <QStringList>

namespace {

bool isHttpScheme(const QString& scheme)
{
    const QString lower = scheme.toLower();
    return lower == QLatin1String("http") || lower == QLatin1String("https");
}

} // namespace

WebLoginNavigationPolicy::WebLoginNavigationPolicy(ForumEndpoints endpoints)
    : m_endpoints(std::move(endpoints))
{}

WebLoginNavigationPolicy::Verdict WebLoginNavigationPolicy::verdict(const QUrl& url,
                                                                    bool isMainFrame) const
{
    if (!isWebScheme(url)) {
        return Verdict::refuse;
    }
    // Comes before the site test, so a landing host gives landing whatever isForumHost says of it.
    // In a subframe the same address is allowed.
    if (isMainFrame && isLandingUrl(url)) {
        return Verdict::landing;
    }
    // A main-frame data: address passes isWebScheme but not isOnForumSite, so it ends here as
    // foreignSite.
    if (isMainFrame && !isOnForumSite(url)) {
        return Verdict::foreignSite;
    }
    return Verdict::allow;
}

bool WebLoginNavigationPolicy::isLandingUrl(const QUrl& url) const
{
    if (!isHttpScheme(url.scheme())) {
        return false;
    }
    const QString host = url.host().toLower();
    // Ruled out first, so the login site never counts as a landing, even if a landing host had the
    // same name.
    if (host.isEmpty() || host == m_endpoints.passportHost.toLower()) {
        return false;
    }
    for (const QString& landing : {m_endpoints.homeHost, m_endpoints.mobileWebHost,
                                   m_endpoints.forumWebHost, m_endpoints.userSpaceHost}) {
        if (host == landing.toLower()) {
            return true;
        }
    }
    return false;
}

bool WebLoginNavigationPolicy::isOnForumSite(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("about")) {
        return true;
    }
    if (scheme == QLatin1String("blob")) {
        // A blob address belongs to the origin that made it.
        const QUrl origin(url.path());
        return isHttpScheme(origin.scheme()) && m_endpoints.isForumHost(origin.host());
    }
    return isHttpScheme(scheme) && !url.host().isEmpty() && m_endpoints.isForumHost(url.host());
}

bool WebLoginNavigationPolicy::isWebScheme(const QUrl& url)
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("about"), QStringLiteral("data"),
                                     QStringLiteral("blob")};
    return schemes.contains(url.scheme().toLower());
}
