/*
 * Remembers the session, profile view model and resolver handed over last, while the sign-in
 * answer stays a constant.
 */
#pragma once

#include "utils/change_notifier.h"

class AuthSessionManager;
class CurrentUserIdentityResolver;
class CurrentUserProfileViewModel;

// The identity of the signed-in user; not authenticated until web login is available.
class CurrentUserIdentityController final : public ChangeNotifier {
    Q_OBJECT

public:
    using ChangeNotifier::ChangeNotifier;

    void update(AuthSessionManager& session, CurrentUserProfileViewModel& profile,
                const CurrentUserIdentityResolver& resolver)
    {
        // Only addresses are stored and nothing is owned; a further call replaces all three, and
        // before the first one they are null.
        m_session = &session;
        m_profile = &profile;
        m_resolver = &resolver;
    }

    bool isAuthenticated() const { return false; }

private:
    AuthSessionManager* m_session = nullptr;
    CurrentUserProfileViewModel* m_profile = nullptr;
    const CurrentUserIdentityResolver* m_resolver = nullptr;
};
