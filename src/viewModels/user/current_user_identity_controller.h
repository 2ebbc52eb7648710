#pragma once

#include "auth/current_user_identity.h"
#include "utils/change_notifier.h"

#include <QPointer>

#include <optional>

class AuthSessionManager;
class CurrentUserIdentityResolver;
class CurrentUserProfileViewModel;

// The one app-wide answer to "who is signed in", recomputed whenever the session or the profile
// changes; listeners hear only of real changes.
class CurrentUserIdentityController final : public ChangeNotifier {
    Q_OBJECT

public:
    using ChangeNotifier::ChangeNotifier;

    // Listens to the given session and profile (dropping earlier ones) and recomputes.
    void update(AuthSessionManager* session, CurrentUserProfileViewModel* profile,
                const CurrentUserIdentityResolver* resolver);
    void update(AuthSessionManager& session, CurrentUserProfileViewModel& profile,
                const CurrentUserIdentityResolver& resolver)
    {
        update(&session, &profile, &resolver);
    }

    const CurrentUserIdentity& identity() const { return m_identity; }
    bool isAuthenticated() const { return m_identity.isAuthenticated; }
    // "puid:<puid>" when the puid is known, else "euid:<euid>", else none.
    std::optional<QString> currentActorKey() const;

    // Stops listening to both sources.
    void dispose() override;

private:
    void recomputeIdentity();

    QPointer<AuthSessionManager> m_session;
    QPointer<CurrentUserProfileViewModel> m_profile;
    const CurrentUserIdentityResolver* m_resolver = nullptr;
    QMetaObject::Connection m_sessionConnection;
    QMetaObject::Connection m_profileConnection;
    CurrentUserIdentity m_identity;
};
