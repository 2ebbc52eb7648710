#pragma once

#include "network/forum_endpoints.h"
#include "support/fake_forum_server.h"

// The forum's host names under a test domain, all reached through the fake forum as a proxy.
inline ForumEndpoints testEndpoints(const FakeForumServer& server)
{
    ForumEndpoints endpoints =
        ForumEndpoints::forDomain(QStringLiteral("http"), QStringLiteral("vizu.test"),
                                  QUrl(QStringLiteral("http://api.pelorand.test")));
    endpoints.proxyHost = QStringLiteral("127.0.0.1");
    endpoints.proxyPort = server.port();
    return endpoints;
}
