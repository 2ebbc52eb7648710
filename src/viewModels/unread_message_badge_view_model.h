#pragma once

#include "utils/change_notifier.h"
#include "viewModels/app_settings_view_model.h"

#include <QList>

class AppSettingsViewModel;
class CurrentUserIdentityController;
class UnreadMessageSchemaService;

enum class UnreadMessageBadgeKind { privateMessage, reply, light, follow };

struct UnreadMessageBadgeEntry {
    UnreadMessageBadgeKind kind;
    int count = 0;

    bool operator==(const UnreadMessageBadgeEntry& other) const = default;
};

// The unread counts drawn as badges on the navigation shell; all zero until messages arrive.
class UnreadMessageBadgeViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    using ChangeNotifier::ChangeNotifier;

    void update(CurrentUserIdentityController& identity, UnreadMessageSchemaService& schema,
                AppSettingsViewModel& settings)
    {
        m_identity = &identity;
        m_schema = &schema;
        m_settings = &settings;
    }

    // Tests set the counts directly.
    void setCountsForTesting(int privateMessage, int reply, int light, int follow)
    {
        m_privateMessageCount = privateMessage;
        m_replyCount = reply;
        m_lightCount = light;
        m_followCount = follow;
        notifyListeners();
    }

    // Each kind whose count is above 0 and whose badge is switched on, in the order private
    // message, reply, light, follow.
    QList<UnreadMessageBadgeEntry> visibleBadges() const
    {
        const AppSettings* settings = m_settings ? &m_settings->settings() : nullptr;
        QList<UnreadMessageBadgeEntry> badges;
        const auto add = [&badges](UnreadMessageBadgeKind kind, int count, bool shown) {
            if (shown && count > 0) {
                badges.append({kind, count});
            }
        };
        add(UnreadMessageBadgeKind::privateMessage, m_privateMessageCount,
            !settings || settings->showPrivateMessageUnreadBadge());
        add(UnreadMessageBadgeKind::reply, m_replyCount,
            !settings || settings->showReplyUnreadBadge());
        add(UnreadMessageBadgeKind::light, m_lightCount,
            !settings || settings->showLightUnreadBadge());
        add(UnreadMessageBadgeKind::follow, m_followCount,
            !settings || settings->showFollowUnreadBadge());
        return badges;
    }

private:
    CurrentUserIdentityController* m_identity = nullptr;
    UnreadMessageSchemaService* m_schema = nullptr;
    AppSettingsViewModel* m_settings = nullptr;
    int m_privateMessageCount = 0;
    int m_replyCount = 0;
    int m_lightCount = 0;
    int m_followCount = 0;
};
