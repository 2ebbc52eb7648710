#pragma once

#include <QString>

#include <memory>

class FakeForumServer;
struct FakeThreadListState;

// The board's thread list on its three boards, the pinned threads and the search page of the
// demo forum. The rows of the demo threads open their pages; every other row opens a page
// served here. Call after registerDemoThreads. Answers the list's state.
std::shared_ptr<FakeThreadListState> registerDemoThreadList(FakeForumServer& server,
                                                            const QString& domain);
