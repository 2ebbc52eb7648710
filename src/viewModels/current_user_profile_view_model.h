#pragma once

#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>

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

private:
    AuthSessionManager& m_session;
    CurrentUserProfileHttpService& m_service;
};
