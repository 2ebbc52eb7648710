#pragma once

#include "support/fake_forum_fixture.h"
#include "support/login_session_fixture.h"

#include <QString>

// A signed-in visitor of the fake forum: resets the fixture with a client that sends the
// cookies of a login session over an in-memory store, and stores the forum's login cookie "u"
// (user 10086) in that session. Build one per test; it must outlive the client's requests.
class SignedInForum {
public:
    static inline const QString loginCookie = QStringLiteral("10086|demo");

    // `options.cookies` is replaced by this session.
    explicit SignedInForum(FakeForumFixture& forum, FakeForumClientOptions options = {});
    SignedInForum(const SignedInForum&) = delete;
    SignedInForum& operator=(const SignedInForum&) = delete;

    AuthSessionManager& session() { return m_login.session; }

private:
    LoginSessionFixture m_login;
};
