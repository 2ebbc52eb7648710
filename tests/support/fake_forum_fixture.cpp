#include "support/fake_forum_fixture.h"

#include <QTest>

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

FakeForumFixture::~FakeForumFixture()
{
    if (m_client) {
        endRequests(*m_client, 0);
    }
}

bool FakeForumFixture::endRequests(AppHttpClient& client, int waitMs)
{
    const auto ended = [&client] { return client.requestsUnderWay() == 0; };
    if (ended() || (waitMs > 0 && QTest::qWaitFor(ended, waitMs))) {
        return true;
    }
    client.abortAll();
    static_cast<void>(QTest::qWaitFor(ended));
    return false;
}

void FakeForumFixture::reset(ClientOptions options)
{
    if (m_client) {
        endRequests(*m_client, 0);
    }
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
