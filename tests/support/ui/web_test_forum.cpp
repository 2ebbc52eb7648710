#include "support/ui/web_test_forum.h"

#include "support/fake_forum_fixture.h"

#include <QCoreApplication>

namespace {

FakeForumServer* server = nullptr;

void dropServer()
{
    delete server;
    server = nullptr;
}

} // namespace

FakeForumServer& webTestForum()
{
    if (!server) {
        server = new FakeForumServer();
        if (!server->listen()) {
            qFatal("The web test forum cannot listen: %s", qPrintable(server->errorString()));
        }
        // Registered before the web engine starts, so it runs after the engine's own cleanup.
        qAddPostRoutine(dropServer);
    }
    return *server;
}

ForumEndpoints webTestEndpoints()
{
    return FakeForumFixture::endpointsFor(webTestForum());
}
