#include "viewModels/user/me_page_view_model.h"

#include "utils/compact_count.h"
#include "utils/single_line_text.h"
#include "utils/text_rules.h"
#include "viewModels/message/unread_message_badge_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "viewModels/user/current_user_profile_view_model.h"

MePageViewModel::MePageViewModel(CurrentUserIdentityController* identity,
                                 CurrentUserProfileViewModel* profile,
                                 UnreadMessageBadgeViewModel* badges, QObject* parent)
    : ChangeNotifier(parent)
    , m_identity(identity)
    , m_profile(profile)
    , m_badges(badges)
{
    const auto follow = [this](ChangeNotifier* source) {
        if (source) {
            m_connections.append(
                connect(source, &ChangeNotifier::changed, this, [this] { notifyListeners(); }));
        }
    };
    follow(identity);
    follow(profile);
    follow(badges);
}

bool MePageViewModel::isSignedIn() const
{
    return m_identity && m_identity->identity().isAuthenticated;
}

std::optional<CurrentUserProfile> MePageViewModel::profile() const
{
    if (!isSignedIn() || !m_profile) {
        return std::nullopt;
    }
    return m_profile->profile();
}

std::optional<qint64> MePageViewModel::euid() const
{
    return m_identity ? m_identity->identity().euid : std::nullopt;
}

std::optional<QString> MePageViewModel::puid() const
{
    return m_identity ? m_identity->identity().puid : std::nullopt;
}

int MePageViewModel::followCount() const
{
    return m_badges ? m_badges->counts().followCount : 0;
}

MeHeaderAction MePageViewModel::headerAction() const
{
    if (!isSignedIn()) {
        return MeHeaderAction::login;
    }
    if (euid()) {
        return MeHeaderAction::userHomeByEuid;
    }
    if (text::trimOrAbsent(puid())) {
        return MeHeaderAction::userHomeByPuid;
    }
    return MeHeaderAction::none;
}

QString MePageViewModel::headerTitle() const
{
    if (!isSignedIn()) {
        return signedOutTitle;
    }
    const std::optional<CurrentUserProfile> shown = profile();
    return shown ? text::singleLine(shown->username) : noProfileTitle;
}

std::optional<QString> MePageViewModel::avatarUrl() const
{
    const std::optional<CurrentUserProfile> shown = profile();
    return shown ? text::trimOrAbsent(shown->avatarUrl) : std::nullopt;
}

QString MePageViewModel::statusLabel() const
{
    return isSignedIn() ? QStringLiteral("已登录") : QStringLiteral("未登录");
}

std::optional<QString> MePageViewModel::subtitle() const
{
    return isSignedIn() ? std::nullopt : std::optional<QString>(signedOutSubtitle);
}

std::optional<QString> MePageViewModel::followStatusLabel() const
{
    if (!isSignedIn()) {
        return signInFirst;
    }
    const int count = followCount();
    return count >= 1 ? std::optional<QString>(formatCompactCount(count) + QStringLiteral(" 新"))
                      : std::nullopt;
}

std::optional<QString> MePageViewModel::profileStatusLabel() const
{
    return isSignedIn() ? std::nullopt : std::optional<QString>(signInFirst);
}

void MePageViewModel::dispose()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_connections)) {
        disconnect(connection);
    }
    m_connections.clear();
    ChangeNotifier::dispose();
}
