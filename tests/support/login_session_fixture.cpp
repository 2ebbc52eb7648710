/*
 * Hands the session and the resolver to the identity controller at construction, so signIn() only
 * has to save a cookie in that same session and wait for the save.
 */
#include "support/login_session_fixture.h"

#include "auth/auth_cookie_entry.h"
#include "network/forum_endpoints.h"
#include "platform/in_memory_secure_store.h"
#include "support/task_runner.h"

LoginSessionFixture::LoginSessionFixture(const ForumEndpoints& endpoints)
    : session(endpoints, std::make_shared<InMemorySecureStore>())
{
    identity.update(&session, nullptr, &resolver);
}

void LoginSessionFixture::signIn(const QString& loginCookie)
{
    AuthCookieEntry cookie;
    cookie.name = QStringLiteral("u");
    cookie.value = loginCookie;
    cookie.domain = session.endpoints().forumDomain;
    runTask(session.saveLoginCookieEntries({cookie}));
}
