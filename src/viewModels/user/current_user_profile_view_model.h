#pragma once

#include "models/user_home/current_user_profile.h"
#include "userdata/current_user_profile_store.h"
#include "utils/change_notifier.h"
#include "utils/shared_task.h"

#include <QCoro/QCoroTask>

#include <optional>

class AuthSessionManager;
class CurrentUserProfileHttpService;
class PreferencesStore;

// The signed-in user's own profile for every page. It follows the login: a sign-in fetches
// the profile, a sign-out removes it and its stored copy. The stored copy shows at start-up
// until the forum answers; a failed fetch keeps what is shown (or falls back to the stored
// copy) and only logs.
class CurrentUserProfileViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    CurrentUserProfileViewModel(AuthSessionManager& session, CurrentUserProfileHttpService& service,
                                PreferencesStore& preferences, QObject* parent = nullptr);

    // Shows the stored profile (or removes it while signed out), then refreshes when signed in.
    // Later calls answer the same task.
    QCoro::Task<> initialize();
    // Fetches the profile while signed in; callers during a fetch share it. Never fails.
    QCoro::Task<> refreshProfile();

    const std::optional<CurrentUserProfile>& profile() const { return m_profile; }
    bool isRefreshing() const { return m_refresh.isValid() && !m_refresh.isDone(); }

    // Tests set the profile directly; listeners hear of it.
    void setProfile(std::optional<CurrentUserProfile> profile)
    {
        m_profile = std::move(profile);
        notifyListeners();
    }

    void dispose() override;

private:
    QCoro::Task<> initializeInternal();
    QCoro::Task<> refreshInternal();
    void handleAuthStateChanged();
    void clearProfile();

    AuthSessionManager& m_session;
    CurrentUserProfileHttpService& m_service;
    CurrentUserProfileStore m_store;
    SharedTask<void> m_initialization;
    SharedTask<void> m_refresh;
    bool m_signedIn = false;
    std::optional<CurrentUserProfile> m_profile;
    QMetaObject::Connection m_sessionConnection;
};
