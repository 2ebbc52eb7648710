/*
 * Ties a fake forum server to a real HTTP client that reaches it as its proxy. Starting listens
 * first, then derives the endpoints from the port and builds the client; a reset keeps the server
 * and its port but replaces the client. An interceptor asks the server before each request whether
 * a stall is set up, and shortens the time-out of just those requests.
 */
#include "support/fake_forum_fixture.h"

#include "network/auth_interceptor.h"
#include "support/try_hang_guard.h"

#include <QTest>

namespace {

// Gives the requests that the server will stall the short transfer time-out.
class StalledAnswerTimeout final : public RequestInterceptor {
public:
    explicit StalledAnswerTimeout(const FakeForumServer& server)
        : m_server(server)
    {}

    QCoro::Task<> onRequest(HttpRequest& request) override
    {
        if (m_server.answersWithStall(request.method, request.url.host(), request.url.path())) {
            request.transferTimeoutMs = FakeForumFixture::stalledAnswerTimeoutMs;
        }
        co_return;
    }

private:
    const FakeForumServer& m_server;
};

} // namespace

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
    // The port is known only once the server listens.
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
    // A waitMs of 0 skips the first wait and cancels at once. The second wait, after abortAll(),
    // lets the cancelled tasks finish; its outcome does not change the result.
    const auto ended = [&client] { return client.requestsUnderWay() == 0; };
    if (ended() || (waitMs > 0 && QTest::qWaitFor(ended, waitMs))) {
        return true;
    }
    client.abortAll();
    static_cast<void>(QTest::qWaitFor(ended, kTryHangGuardMs));
    return false;
}

void FakeForumFixture::reset(ClientOptions options)
{
    // Requests end before the log is cleared, so that none of them shows up in the next test's
    // log.
    if (m_client) {
        endRequests(*m_client, 0);
    }
    m_server.clearRoutes();
    m_server.clearRequests();
    buildClient(options);
}

void FakeForumFixture::buildClient(const ClientOptions& options)
{
    // Destroys the old client before the new one is built; the assignment alone would have both
    // alive for a moment.
    m_client.reset();
    m_client = std::make_unique<AppHttpClient>(
        m_endpoints, std::vector<std::shared_ptr<RequestInterceptor>>{
                         std::make_shared<AuthInterceptor>(m_endpoints, options.cookies),
                         std::make_shared<StalledAnswerTimeout>(m_server)});
    m_client->setTransferTimeoutMs(options.transferTimeoutMs);
}
