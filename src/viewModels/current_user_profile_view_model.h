#pragma once

#include "models/user_home/current_user_profile.h"
#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>

#include <optional>

class AuthSessionManager;
class CurrentUserProfileHttpService;

// The signed-in user's profile. No profile is known until user pages are available.
class CurrentUserProfileViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    CurrentUserProfileViewModel(AuthSessionManager& session, CurrentUserProfileHttpService& service)
        : m_session(session)
        , m_service(service)
    {}

    QCoro::Task<> initialize() { co_return; }

    const std::optional<CurrentUserProfile>& profile() const { return m_profile; }
    // Replaces the profile and tells the listeners.
    void setProfile(std::optional<CurrentUserProfile> profile)
    {
        m_profile = std::move(profile);
        notifyListeners();
    }

private:
    AuthSessionManager& m_session;
    CurrentUserProfileHttpService& m_service;
    std::optional<CurrentUserProfile> m_profile;
};
