#pragma once

#include "support/fake_forum_fixture.h"
#include "support/gift_test_environment.h"

#include <memory>

// The fake forum of a gift test case with a fresh GiftTestEnvironment for each test: start()
// once, reset() before each test, clear() after it. The environment's members are reached
// through ->.
class GiftTestForum {
public:
    [[nodiscard]] bool start() { return m_forum.start(); }
    // A forum without routes, requests or client state, and a new environment over it.
    void reset(GiftTestEnvironment::Parts parts = {});
    // Pictures still on their way finish first (the image loader is not torn down mid-load),
    // then the environment goes.
    void clear();

    GiftTestEnvironment* operator->() const { return m_environment.get(); }

private:
    FakeForumFixture m_forum;
    // After the forum, so that it goes first.
    std::unique_ptr<GiftTestEnvironment> m_environment;
};
