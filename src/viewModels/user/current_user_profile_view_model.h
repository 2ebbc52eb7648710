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
//
// A profile belongs to the login it was fetched for. Each sign-in starts a new login, and so
// does a change of the login's puid without a sign-out between (a sign-out and a sign-in). A
// refresh remembers its login; its result is stored and shown only while that login lasts, and
// a refresh asked for under a later login sends its own request instead of joining the old one.
// Within one login there is one request at a time.
class CurrentUserProfileViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    CurrentUserProfileViewModel(AuthSessionManager& session, CurrentUserProfileHttpService& service,
                                PreferencesStore& preferences, QObject* parent = nullptr);

    // Shows the stored profile (or removes it while signed out); only the first call reads the
    // store. Start-up calls it before the first frame, so the stored name is there at once.
    void showStoredProfile();
    // Shows the stored profile as above, then refreshes when signed in. Later calls answer the
    // same task.
    QCoro::Task<> initialize();
    // Fetches the profile while signed in; callers during a fetch share it. Never fails.
    QCoro::Task<> refreshProfile();

    const std::optional<CurrentUserProfile>& profile() const { return m_profile; }
    // A request is on its way, for this login or an earlier one.
    bool isRefreshing() const { return m_runningRefreshes > 0; }

    // Tests set the profile directly; listeners hear of it.
    void setProfile(std::optional<CurrentUserProfile> profile)
    {
        m_profile = std::move(profile);
        notifyListeners();
    }

    void dispose() override;

private:
    QCoro::Task<> initializeInternal();
    QCoro::Task<> refreshInternal(quint64 login);
    void handleAuthStateChanged();
    std::optional<QString> loginPuid() const;
    bool isCurrentLogin(quint64 login) const;
    void clearProfile();

    AuthSessionManager& m_session;
    CurrentUserProfileHttpService& m_service;
    CurrentUserProfileStore m_store;
    SharedTask<void> m_initialization;
    SharedTask<void> m_refresh;
    bool m_storedShown = false;
    bool m_signedIn = false;
    std::optional<QString> m_puid;
    // Counts the logins seen; the refresh in flight belongs to m_refreshLogin.
    quint64 m_login = 0;
    quint64 m_refreshLogin = 0;
    int m_runningRefreshes = 0;
    std::optional<CurrentUserProfile> m_profile;
    QMetaObject::Connection m_sessionConnection;
};
