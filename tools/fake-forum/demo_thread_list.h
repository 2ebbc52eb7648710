#pragma once

#include <QString>

class FakeForumServer;

// The board's thread list on its three boards, the pinned threads and the search page of the
// demo forum. The rows of the demo threads open their pages; every other row opens a page
// served here. Call after registerDemoThreads.
void registerDemoThreadList(FakeForumServer& server, const QString& domain);
