#include "viewModels/user/current_user_identity_controller.h"

#include "auth/auth_session_manager.h"
#include "auth/current_user_identity_resolver.h"
#include "utils/text_rules.h"
#include "viewModels/user/current_user_profile_view_model.h"

void CurrentUserIdentityController::update(AuthSessionManager* session,
                                           CurrentUserProfileViewModel* profile,
                                           const CurrentUserIdentityResolver* resolver)
{
    if (session != m_session.data()) {
        disconnect(m_sessionConnection);
        m_session = session;
        if (session) {
            m_sessionConnection = connect(session, &ChangeNotifier::changed, this,
                                          &CurrentUserIdentityController::recomputeIdentity);
        }
    }
    if (profile != m_profile.data()) {
        disconnect(m_profileConnection);
        m_profile = profile;
        if (profile) {
            m_profileConnection = connect(profile, &ChangeNotifier::changed, this,
                                          &CurrentUserIdentityController::recomputeIdentity);
        }
    }
    m_resolver = resolver;
    recomputeIdentity();
}

void CurrentUserIdentityController::recomputeIdentity()
{
    CurrentUserIdentity next;
    if (m_session && m_resolver) {
        next = m_resolver->resolve(*m_session, m_profile ? m_profile->profile() : std::nullopt);
    } else {
        next = CurrentUserIdentity::unauthenticated();
    }
    if (next == m_identity) {
        return;
    }
    m_identity = std::move(next);
    notifyListeners();
}

std::optional<QString> CurrentUserIdentityController::currentActorKey() const
{
    const QString puid = text::trimmed(m_identity.puid.value_or(QString()));
    if (!puid.isEmpty()) {
        return QStringLiteral("puid:") + puid;
    }
    if (m_identity.euid) {
        return QStringLiteral("euid:") + QString::number(*m_identity.euid);
    }
    return std::nullopt;
}

void CurrentUserIdentityController::dispose()
{
    disconnect(m_sessionConnection);
    disconnect(m_profileConnection);
    ChangeNotifier::dispose();
}
