#include "viewModels/user/current_user_profile_view_model.h"

#include "auth/auth_session_manager.h"
#include "services/user_home/current_user_profile_http_service.h"
#include "utils/detach.h"

#include <QDebug>
#include <QPointer>

CurrentUserProfileViewModel::CurrentUserProfileViewModel(AuthSessionManager& session,
                                                         CurrentUserProfileHttpService& service,
                                                         PreferencesStore& preferences,
                                                         QObject* parent)
    : ChangeNotifier(parent)
    , m_session(session)
    , m_service(service)
    , m_store(preferences)
    , m_signedIn(session.isLoggedIn())
{
    m_sessionConnection = connect(&session, &ChangeNotifier::changed, this,
                                  &CurrentUserProfileViewModel::handleAuthStateChanged);
}

QCoro::Task<> CurrentUserProfileViewModel::initialize()
{
    if (!m_initialization.isValid()) {
        m_initialization = SharedTask<void>(initializeInternal());
    }
    return m_initialization.get();
}

QCoro::Task<> CurrentUserProfileViewModel::initializeInternal()
{
    const std::optional<CurrentUserProfile> stored = m_store.load();
    if (isDisposed()) {
        co_return;
    }
    if (m_session.isLoggedIn()) {
        m_profile = stored;
    } else {
        m_profile.reset();
        if (stored) {
            m_store.clear();
        }
    }
    notifyListeners();
    if (m_session.isLoggedIn()) {
        detach(refreshProfile(), this, QStringLiteral("refresh the current user profile"));
    }
}

QCoro::Task<> CurrentUserProfileViewModel::refreshProfile()
{
    if (!m_session.isLoggedIn()) {
        co_return;
    }
    if (!isRefreshing()) {
        m_refresh = SharedTask<void>(refreshInternal());
    }
    // The copy keeps the shared state alive while this caller waits.
    const SharedTask<void> refresh = m_refresh;
    co_await refresh;
}

QCoro::Task<> CurrentUserProfileViewModel::refreshInternal()
{
    QPointer<CurrentUserProfileViewModel> self(this);
    notifyListeners();
    std::optional<CurrentUserProfile> fetched;
    QString error;
    try {
        auto fetching = m_service.fetchCurrentUserProfile();
        fetched = co_await std::move(fetching);
    } catch (...) {
        error = describeException(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (fetched && m_session.isLoggedIn()) {
        // A sign-out while the fetch ran has already removed the profile: it stays removed.
        m_store.save(*fetched);
        m_profile = fetched;
    } else if (!fetched) {
        qWarning().noquote() << "Failed to refresh current user profile:" << error;
        if (!m_profile && m_session.isLoggedIn()) {
            m_profile = m_store.load();
        }
    }
    notifyListeners();
}

void CurrentUserProfileViewModel::handleAuthStateChanged()
{
    const bool signedIn = m_session.isLoggedIn();
    if (signedIn == m_signedIn) {
        return;
    }
    m_signedIn = signedIn;
    if (signedIn) {
        detach(refreshProfile(), this, QStringLiteral("refresh the current user profile"));
    } else {
        clearProfile();
    }
}

void CurrentUserProfileViewModel::clearProfile()
{
    m_store.clear();
    m_profile.reset();
    notifyListeners();
}

void CurrentUserProfileViewModel::dispose()
{
    disconnect(m_sessionConnection);
    ChangeNotifier::dispose();
}
