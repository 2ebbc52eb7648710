#pragma once

#include <QString>

#include <memory>

class FakeForumServer;
struct FakeUserHomeState;

// The thread pages behind the user homes' lists: every thread, recommend and favourite of the
// state's accounts opens as a short thread whose floors hold that thread's listed replies, so a
// reply of a user home opens at its floor. Other tids are left to the routes registered before.
void registerDemoUserHomeThreads(FakeForumServer& server, const QString& domain,
                                 std::shared_ptr<FakeUserHomeState> state);
