#pragma once

#include "network/forum_endpoints.h"

class FakeForumServer;

// The fake forum that every web view of a test process goes through. The web engine reads its
// proxy switches once per process, when the first web profile starts, so all web views of one
// process share this server; it is made on first use and goes when the application does.
FakeForumServer& webTestForum();
// The forum's test host names, reached through webTestForum().
ForumEndpoints webTestEndpoints();
