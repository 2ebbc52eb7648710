#pragma once

#include "network/forum_endpoints.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_forum_server.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <utility>

// A fake forum on a thread of its own, so that serving what it holds costs the UI thread
// nothing. setUp registers its routes there and returns what the benchmark keeps of them.
template <typename Routes>
class ForumThread {
public:
    explicit ForumThread(std::function<Routes(FakeForumServer&, const ForumEndpoints&)> setUp)
    {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        onForumThread([this, &setUp] {
            m_server = new FakeForumServer;
            m_listening = m_server->listen();
            m_endpoints = FakeForumFixture::endpointsFor(*m_server);
            m_routes = setUp(*m_server, m_endpoints);
        });
    }

    ~ForumThread()
    {
        onForumThread([this] { delete m_server; });
        m_thread.quit();
        m_thread.wait();
    }

    ForumThread(const ForumThread&) = delete;
    ForumThread& operator=(const ForumThread&) = delete;

    bool listening() const { return m_listening; }
    const ForumEndpoints& endpoints() const { return m_endpoints; }
    const Routes& routes() const { return m_routes; }

    // Runs work with the server on the forum's thread and waits for it.
    template <typename Work>
    void withServer(Work work)
    {
        onForumThread([this, &work] { work(*m_server); });
    }

private:
    template <typename Work>
    void onForumThread(Work work)
    {
        QMetaObject::invokeMethod(&m_anchor, std::move(work), Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject m_anchor;
    FakeForumServer* m_server = nullptr;
    ForumEndpoints m_endpoints;
    Routes m_routes;
    bool m_listening = false;
};
