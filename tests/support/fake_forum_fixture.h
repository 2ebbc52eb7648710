#pragma once

#include "network/app_http_client.h"
#include "network/forum_endpoints.h"
#include "support/fake_forum_server.h"

#include <memory>

class CookieHeaderSource;

// How FakeForumFixture builds its client.
struct FakeForumClientOptions {
    // The login cookies the client sends; none sends the user agent alone.
    const CookieHeaderSource* cookies = nullptr;
    int transferTimeoutMs = AppHttpClient::defaultTransferTimeoutMs;
};

// The set-up shared by tests that talk to the forum: the fake forum, the endpoints that lead
// to it (the forum's hosts under the test domain vizu.test, over http, with the fake forum as
// their proxy) and a client over them, built the way start-up builds it. Start it once per
// test case; reset it before each test so that no route, request or client state carries over.
class FakeForumFixture {
public:
    ~FakeForumFixture();

    // The transfer time-out of a request whose answer the server stalls (set by setResponse()
    // or queueResponses()), so that the stall fails the test quickly. Every other request keeps
    // the client's own, far longer than any loopback answer takes on a loaded machine.
    static constexpr int stalledAnswerTimeoutMs = 1000;

    using ClientOptions = FakeForumClientOptions;

    // The forum's hosts under vizu.test, over http, reached through that server as a proxy.
    static ForumEndpoints endpointsFor(const FakeForumServer& server);

    // Listens on a free loopback port and builds the client; false when it cannot listen.
    [[nodiscard]] bool start(ClientOptions options = {});
    // Forgets every route, queued answer and logged request and builds a new client; requests
    // that the last test left under way end as cancelled first.
    void reset(ClientOptions options = {});

    // Lets the client's requests end before whatever waits on them goes: waits up to waitMs for
    // them, then cancels those still under way (an answer held and never released) and lets
    // their tasks end too. False when some had to be cancelled.
    static bool endRequests(AppHttpClient& client, int waitMs = 5000);

    FakeForumServer& server() { return m_server; }
    const FakeForumServer& server() const { return m_server; }
    const ForumEndpoints& endpoints() const { return m_endpoints; }
    AppHttpClient& client() { return *m_client; }

private:
    void buildClient(const ClientOptions& options);

    FakeForumServer m_server;
    ForumEndpoints m_endpoints;
    // After the server, so that the client and its connections go first.
    std::unique_ptr<AppHttpClient> m_client;
};
