#include "viewModels/user/current_user_profile_view_model.h"

#include "auth/auth_session_manager.h"
#include "auth/current_user_identity_resolver.h"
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
    , m_puid(loginPuid())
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

void CurrentUserProfileViewModel::showStoredProfile()
{
    if (m_storedShown || isDisposed()) {
        return;
    }
    m_storedShown = true;
    const std::optional<CurrentUserProfile> stored = m_store.load();
    if (m_session.isLoggedIn()) {
        m_profile = stored;
    } else {
        m_profile.reset();
        if (stored) {
            m_store.clear();
        }
    }
    notifyListeners();
}

QCoro::Task<> CurrentUserProfileViewModel::initializeInternal()
{
    showStoredProfile();
    if (isDisposed()) {
        co_return;
    }
    if (m_session.isLoggedIn()) {
        detach(refreshProfile(), this, QStringLiteral("refresh the current user profile"));
    }
}

QCoro::Task<> CurrentUserProfileViewModel::refreshProfile()
{
    if (!m_session.isLoggedIn()) {
        co_return;
    }
    if (!m_refresh.isValid() || m_refresh.isDone() || m_refreshLogin != m_login) {
        m_refreshLogin = m_login;
        m_refresh = SharedTask<void>(refreshInternal(m_login));
    }
    // The copy keeps the shared state alive while this caller waits.
    const SharedTask<void> refresh = m_refresh;
    co_await refresh;
}

std::optional<QString> CurrentUserProfileViewModel::loginPuid() const
{
    if (!m_session.isLoggedIn()) {
        return std::nullopt;
    }
    return CurrentUserIdentityResolver::resolveCurrentUserPuidFromCookies(
        m_session.activeCookieHeader());
}

bool CurrentUserProfileViewModel::isCurrentLogin(quint64 login) const
{
    return login == m_login && m_session.isLoggedIn();
}

QCoro::Task<> CurrentUserProfileViewModel::refreshInternal(quint64 login)
{
    QPointer<CurrentUserProfileViewModel> self(this);
    ++m_runningRefreshes;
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
    --m_runningRefreshes;
    if (fetched && isCurrentLogin(login)) {
        m_store.save(*fetched);
        m_profile = fetched;
    } else if (!fetched) {
        qWarning().noquote() << "Failed to refresh current user profile:" << error;
        if (!m_profile && isCurrentLogin(login)) {
            m_profile = m_store.load();
        }
    }
    // A result for a login that has ended (a sign-out, or another account) is dropped: the
    // next account never sees it, nor uses its euid.
    notifyListeners();
}

void CurrentUserProfileViewModel::handleAuthStateChanged()
{
    const bool signedIn = m_session.isLoggedIn();
    const std::optional<QString> puid = loginPuid();
    if (signedIn == m_signedIn && puid == m_puid) {
        return;
    }
    const bool switched = signedIn && m_signedIn;
    m_signedIn = signedIn;
    m_puid = puid;
    ++m_login;
    if (!signedIn || switched) {
        // Another account without a sign-out between counts as a sign-out first.
        clearProfile();
    }
    if (signedIn) {
        detach(refreshProfile(), this, QStringLiteral("refresh the current user profile"));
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
