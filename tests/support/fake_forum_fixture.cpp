#include "support/fake_forum_fixture.h"

ForumEndpoints FakeForumFixture::endpointsFor(const FakeForumServer& server)
{
    ForumEndpoints endpoints =
        ForumEndpoints::forDomain(QStringLiteral("http"), QStringLiteral("vizu.test"),
                                  QUrl(QStringLiteral("http://api.pelorand.test")));
    endpoints.proxyHost = QStringLiteral("127.0.0.1");
    endpoints.proxyPort = server.port();
    return endpoints;
}

bool FakeForumFixture::start(ClientOptions options)
{
    if (!m_server.listen()) {
        return false;
    }
    m_endpoints = endpointsFor(m_server);
    buildClient(options);
    return true;
}

void FakeForumFixture::reset(ClientOptions options)
{
    m_server.clearRoutes();
    m_server.clearRequests();
    buildClient(options);
}

void FakeForumFixture::buildClient(const ClientOptions& options)
{
    m_client.reset();
    m_client = AppHttpClient::withAuth(m_endpoints, options.cookies);
    m_client->setTransferTimeoutMs(options.transferTimeoutMs);
}
