#pragma once

#include "utils/change_notifier.h"

#include <QList>

class AppSettingsViewModel;
class CurrentUserIdentityController;
class UnreadMessageSchemaService;

enum class UnreadMessageBadgeKind { privateMessage, reply, light, follow };

struct UnreadMessageBadgeEntry {
    UnreadMessageBadgeKind kind;
    int count = 0;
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

    QList<UnreadMessageBadgeEntry> visibleBadges() const { return {}; }

private:
    CurrentUserIdentityController* m_identity = nullptr;
    UnreadMessageSchemaService* m_schema = nullptr;
    AppSettingsViewModel* m_settings = nullptr;
};
