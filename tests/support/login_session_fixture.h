#pragma once

#include "auth/auth_session_manager.h"
#include "auth/current_user_identity_resolver.h"
#include "viewModels/user/current_user_identity_controller.h"

#include <QString>

struct ForumEndpoints;

// A login session over an in-memory secure store and the identity that view models read from
// it, signed out until signIn().
class LoginSessionFixture {
public:
    explicit LoginSessionFixture(const ForumEndpoints& endpoints);

    // Stores the forum's login cookie "u" with this value; its part before '|' is the user's
    // puid.
    void signIn(const QString& loginCookie);

    AuthSessionManager session;
    CurrentUserIdentityResolver resolver;
    CurrentUserIdentityController identity;
};
