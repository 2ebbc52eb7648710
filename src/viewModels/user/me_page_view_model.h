#pragma once

#include "models/user_home/current_user_profile.h"
#include "utils/change_notifier.h"

#include <QPointer>
#include <QString>

#include <optional>

class CurrentUserIdentityController;
class CurrentUserProfileViewModel;
class UnreadMessageBadgeViewModel;

// What the header card's tap opens.
enum class MeHeaderAction {
    // Signed out: the login page.
    login,
    // The own user home, by euid, or by puid when the identity has no euid.
    userHomeByEuid,
    userHomeByPuid,
    // Signed in without either id: nothing.
    none,
};

// What the "me" page shows of the signed-in user: who it is (from the identity and the
// profile), the header's texts and action, and the follower count of the unread badges (0
// without them). Listeners hear whenever one of the three sources changes.
class MePageViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    static inline const QString signedOutTitle = QStringLiteral("未登录");
    static inline const QString noProfileTitle = QStringLiteral("个人中心");
    static inline const QString signedOutSubtitle =
        QStringLiteral("当前未检测到登录会话，点击后前往登录页");
    static inline const QString signInFirst = QStringLiteral("先登录");

    // Each source may be missing: signed out without an identity, follow count 0 without
    // badges.
    MePageViewModel(CurrentUserIdentityController* identity, CurrentUserProfileViewModel* profile,
                    UnreadMessageBadgeViewModel* badges, QObject* parent = nullptr);

    bool isSignedIn() const;
    // The profile while signed in.
    std::optional<CurrentUserProfile> profile() const;
    std::optional<qint64> euid() const;
    std::optional<QString> puid() const;
    int followCount() const;

    MeHeaderAction headerAction() const;
    // The user's name (one line), "个人中心" before the profile arrives, "未登录" signed out.
    QString headerTitle() const;
    // The trimmed avatar address, when signed in with a profile that has one.
    std::optional<QString> avatarUrl() const;
    QString statusLabel() const;
    std::optional<QString> subtitle() const;
    // The chip of the "关注" entry: "先登录" signed out, the compact count and " 新" from one
    // follower on, else none.
    std::optional<QString> followStatusLabel() const;
    // The chip of the "个人资料" entry: "先登录" signed out, else none.
    std::optional<QString> profileStatusLabel() const;

    void dispose() override;

private:
    QPointer<CurrentUserIdentityController> m_identity;
    QPointer<CurrentUserProfileViewModel> m_profile;
    QPointer<UnreadMessageBadgeViewModel> m_badges;
    QList<QMetaObject::Connection> m_connections;
};
