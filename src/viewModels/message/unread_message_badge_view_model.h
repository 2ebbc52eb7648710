#pragma once

#include "models/message/unread_message_badge_counts.h"
#include "utils/change_notifier.h"
#include "utils/shared_task.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <optional>

class AppSettingsViewModel;
class CurrentUserIdentityController;
class QTimer;
class UnreadMessageSchemaService;

enum class UnreadMessageBadgeKind { light, follow, reply, privateMessage };

// "light", "follow", "reply" or "privateMessage".
QString unreadMessageBadgeKindName(UnreadMessageBadgeKind kind);
// "UnreadMessageBadgeKind." followed by the name.
QString unreadMessageBadgeKindText(UnreadMessageBadgeKind kind);

struct UnreadMessageBadgeEntry {
    UnreadMessageBadgeKind kind;
    int count = 0;

    bool operator==(const UnreadMessageBadgeEntry& other) const = default;
};

// What a badge counts, with its count, for its tooltip: "5 条新点亮".
QString unreadMessageBadgeDescription(const UnreadMessageBadgeEntry& entry);

// The unread counts drawn as badges on the navigation shell. It follows the signed-in user
// (by puid) and the badge settings: with a user and at least one badge switched on it refreshes
// at once and then every interval; signed out the counts are zero and nothing is fetched. At most
// one refresh runs; a result for a user who is no longer signed in, or older than counts handed
// in by the messages page, is dropped. A failed refresh keeps the counts and logs.
//
// Counts belong to one account: when the puid changes to another one, the counts go to zero at
// once, and a refresh still running for the old puid is followed, as soon as it ends, by one for
// the new puid.
class UnreadMessageBadgeViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    static inline const QString refreshError = QStringLiteral("消息提醒刷新失败");

    explicit UnreadMessageBadgeViewModel(QObject* parent = nullptr);
    ~UnreadMessageBadgeViewModel() override;

    // Keeps the service, listens to the identity and the settings (dropping earlier ones) and
    // re-checks what to show and when to refresh.
    void update(CurrentUserIdentityController& identity, UnreadMessageSchemaService& schema,
                AppSettingsViewModel& settings);
    // Fetches the counts now; callers during a refresh share it. Never fails.
    QCoro::Task<> refresh();
    // Counts the messages page has just read; refreshes already under way are dropped.
    void syncCountsFromMessagesPage(std::optional<int> lightCount,
                                    std::optional<int> privateMessageCount,
                                    std::optional<int> replyCount);

    const UnreadMessageBadgeCounts& counts() const { return m_counts; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    bool isRefreshing() const { return m_isRefreshing; }
    // The periodic refresh, when one runs.
    std::optional<int> refreshTimerIntervalSeconds() const;

    // Tests set the counts directly.
    void setCountsForTesting(int privateMessage, int reply, int light, int follow);

    // Each kind whose count is above 0 and whose badge is switched on, in the order private
    // message, reply, light, follow.
    QList<UnreadMessageBadgeEntry> visibleBadges() const;

    void dispose() override;

private:
    void handleDependenciesChanged();
    std::optional<QString> currentPuid() const;
    int refreshIntervalSeconds() const;
    bool hasVisibleBadgeSetting() const;
    QString visibleBadgeSelectionKey() const;
    void restartRefreshTimer(int seconds);
    void stopRefreshTimer();
    QCoro::Task<> refreshInternal(int sequence, QString puid, UnreadMessageSchemaService* service);
    void applyCounts(const UnreadMessageBadgeCounts& counts);

    UnreadMessageSchemaService* m_service = nullptr;
    QPointer<CurrentUserIdentityController> m_identity;
    QPointer<AppSettingsViewModel> m_settings;
    QMetaObject::Connection m_identityConnection;
    QMetaObject::Connection m_settingsConnection;
    SharedTask<void> m_refreshInFlight;
    // The puid the refresh in flight was started for.
    QString m_refreshPuid;
    QTimer* m_refreshTimer = nullptr;
    bool m_isRefreshing = false;
    int m_requestSequence = 0;
    int m_droppedThroughSequence = 0;
    std::optional<QString> m_lastPuid;
    std::optional<int> m_lastIntervalSeconds;
    bool m_lastHasVisibleBadgeSetting = false;
    std::optional<QString> m_lastSelectionKey;
    std::optional<QString> m_lastError;
    UnreadMessageBadgeCounts m_counts;
};
