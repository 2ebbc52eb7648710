/*
 * Resets the forum with the login session's cookies, then signs that session in.
 */
#include "support/signed_in_forum.h"

SignedInForum::SignedInForum(FakeForumFixture& forum, FakeForumClientOptions options)
    : m_login(forum.endpoints())
{
    options.cookies = &m_login.session;
    forum.reset(options);
    m_login.signIn(loginCookie);
}
