#pragma once

#include "network/forum_endpoints.h"

#include <QUrl>

// Where the login web view may go. The web view asks for every navigation and needs its answer
// at once, so the web login helper applies these rules itself; the login flow applies the same
// rules to the navigation it is told about, and acts on the landings and refusals.
class WebLoginNavigationPolicy final {
public:
    enum class Verdict {
        allow,
        // A scheme the web view must not hand to an outside program.
        refuse,
        // The forum leaves the login page after a login: stopped, and the login synchronised.
        landing,
        // A main-frame page off the forum's hosts: stopped, and the reader told.
        foreignSite,
    };

    explicit WebLoginNavigationPolicy(ForumEndpoints endpoints);

    Verdict verdict(const QUrl& url, bool isMainFrame) const;

    // A main-frame target that the forum uses after a login: a web address on one of the
    // landing hosts, other than the passport site.
    bool isLandingUrl(const QUrl& url) const;
    // A main-frame address the login view may show: a page of the forum's own hosts (or a blob
    // made by one), or about:blank.
    bool isOnForumSite(const QUrl& url) const;
    // Schemes the web view may open; anything else would need an outside handler.
    static bool isWebScheme(const QUrl& url);

private:
    ForumEndpoints m_endpoints;
};
