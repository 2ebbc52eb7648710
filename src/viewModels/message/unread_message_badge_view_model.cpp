#include "viewModels/message/unread_message_badge_view_model.h"

#include "services/message/unread_message_schema_service.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"

#include <QDebug>
#include <QTimer>

namespace {

int sanitizeCount(int count)
{
    return std::max(count, 0);
}

} // namespace

QString unreadMessageBadgeKindName(UnreadMessageBadgeKind kind)
{
    switch (kind) {
    case UnreadMessageBadgeKind::light:
        return QStringLiteral("light");
    case UnreadMessageBadgeKind::follow:
        return QStringLiteral("follow");
    case UnreadMessageBadgeKind::reply:
        return QStringLiteral("reply");
    case UnreadMessageBadgeKind::privateMessage:
        return QStringLiteral("privateMessage");
    }
    return {};
}

QString unreadMessageBadgeKindText(UnreadMessageBadgeKind kind)
{
    return QStringLiteral("UnreadMessageBadgeKind.") + unreadMessageBadgeKindName(kind);
}

QString unreadMessageBadgeDescription(const UnreadMessageBadgeEntry& entry)
{
    const QString count = QString::number(entry.count);
    switch (entry.kind) {
    case UnreadMessageBadgeKind::light:
        return count + QStringLiteral(" 条新点亮");
    case UnreadMessageBadgeKind::follow:
        return count + QStringLiteral(" 位新粉丝");
    case UnreadMessageBadgeKind::reply:
        return count + QStringLiteral(" 条新回复和提及");
    case UnreadMessageBadgeKind::privateMessage:
        return count + QStringLiteral(" 个未读私信会话");
    }
    return {};
}

UnreadMessageBadgeViewModel::UnreadMessageBadgeViewModel(QObject* parent)
    : ChangeNotifier(parent)
{}

UnreadMessageBadgeViewModel::~UnreadMessageBadgeViewModel() = default;

void UnreadMessageBadgeViewModel::update(CurrentUserIdentityController& identity,
                                         UnreadMessageSchemaService& schema,
                                         AppSettingsViewModel& settings)
{
    m_service = &schema;
    if (m_identity.data() != &identity) {
        disconnect(m_identityConnection);
        m_identity = &identity;
        m_identityConnection = connect(&identity, &ChangeNotifier::changed, this,
                                       &UnreadMessageBadgeViewModel::handleDependenciesChanged);
    }
    if (m_settings.data() != &settings) {
        disconnect(m_settingsConnection);
        m_settings = &settings;
        m_settingsConnection = connect(&settings, &ChangeNotifier::changed, this,
                                       &UnreadMessageBadgeViewModel::handleDependenciesChanged);
    }
    handleDependenciesChanged();
}

std::optional<QString> UnreadMessageBadgeViewModel::currentPuid() const
{
    if (!m_identity) {
        return std::nullopt;
    }
    return text::trimOrAbsent(m_identity->identity().puid);
}

int UnreadMessageBadgeViewModel::refreshIntervalSeconds() const
{
    return m_settings ? m_settings->settings().unreadMessageBadgeRefreshIntervalSeconds()
                      : AppSettings().unreadMessageBadgeRefreshIntervalSeconds();
}

bool UnreadMessageBadgeViewModel::hasVisibleBadgeSetting() const
{
    const AppSettings settings = m_settings ? m_settings->settings() : AppSettings();
    return settings.showLightUnreadBadge() || settings.showFollowUnreadBadge() ||
           settings.showReplyUnreadBadge() || settings.showPrivateMessageUnreadBadge();
}

QString UnreadMessageBadgeViewModel::visibleBadgeSelectionKey() const
{
    const AppSettings settings = m_settings ? m_settings->settings() : AppSettings();
    QStringList parts;
    for (const bool on :
         {settings.showLightUnreadBadge(), settings.showFollowUnreadBadge(),
          settings.showReplyUnreadBadge(), settings.showPrivateMessageUnreadBadge()}) {
        parts.append(on ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return parts.join(QLatin1Char('|'));
}

void UnreadMessageBadgeViewModel::handleDependenciesChanged()
{
    const std::optional<QString> puid = currentPuid();
    const int interval = refreshIntervalSeconds();
    const bool visible = hasVisibleBadgeSetting();
    const QString key = visibleBadgeSelectionKey();
    const bool puidChanged = puid != m_lastPuid;
    const bool intervalChanged = interval != m_lastIntervalSeconds;
    const bool visibleChanged = visible != m_lastHasVisibleBadgeSetting;
    const bool keyChanged = key != m_lastSelectionKey;
    const bool accountSwitched = puid && m_lastPuid && puidChanged;
    m_lastPuid = puid;
    m_lastIntervalSeconds = interval;
    m_lastHasVisibleBadgeSetting = visible;
    m_lastSelectionKey = key;

    if (!puid) {
        stopRefreshTimer();
        if (m_counts != UnreadMessageBadgeCounts() || m_lastError || m_isRefreshing) {
            m_counts = UnreadMessageBadgeCounts();
            m_lastError.reset();
            m_isRefreshing = false;
            notifyListeners();
        }
        return;
    }
    if (accountSwitched && (m_counts != UnreadMessageBadgeCounts() || m_lastError)) {
        // The old account's counts never show for the new one.
        m_counts = UnreadMessageBadgeCounts();
        m_lastError.reset();
        notifyListeners();
    }
    if (!visible) {
        stopRefreshTimer();
        if (visibleChanged || keyChanged) {
            notifyListeners();
        }
        return;
    }
    if (interval < 1) {
        stopRefreshTimer();
    } else if (puidChanged || intervalChanged || !m_refreshTimer) {
        restartRefreshTimer(interval);
    }
    if (puidChanged || visibleChanged) {
        detach(refresh(), this, QStringLiteral("refresh unread message badges"));
        return;
    }
    if (intervalChanged || keyChanged) {
        notifyListeners();
    }
}

void UnreadMessageBadgeViewModel::restartRefreshTimer(int seconds)
{
    stopRefreshTimer();
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(std::chrono::seconds(seconds));
    connect(m_refreshTimer, &QTimer::timeout, this,
            [this] { detach(refresh(), this, QStringLiteral("refresh unread message badges")); });
    m_refreshTimer->start();
}

void UnreadMessageBadgeViewModel::stopRefreshTimer()
{
    delete m_refreshTimer;
    m_refreshTimer = nullptr;
}

std::optional<int> UnreadMessageBadgeViewModel::refreshTimerIntervalSeconds() const
{
    if (!m_refreshTimer || !m_refreshTimer->isActive()) {
        return std::nullopt;
    }
    return m_refreshTimer->interval() / 1000;
}

QCoro::Task<> UnreadMessageBadgeViewModel::refresh()
{
    const std::optional<QString> puid = currentPuid();
    if (!m_service || !puid || !hasVisibleBadgeSetting()) {
        co_return;
    }
    if (m_refreshInFlight.isValid() && !m_refreshInFlight.isDone() && m_refreshPuid != *puid) {
        // Started for another account: its result is dropped, and this account's own refresh
        // follows as soon as it ends.
        QPointer<UnreadMessageBadgeViewModel> self(this);
        const SharedTask<void> previous = m_refreshInFlight;
        co_await previous;
        if (!self || isDisposed()) {
            co_return;
        }
        auto again = refresh();
        co_await std::move(again);
        co_return;
    }
    if (!m_refreshInFlight.isValid() || m_refreshInFlight.isDone()) {
        ++m_requestSequence;
        m_refreshPuid = *puid;
        m_refreshInFlight = SharedTask<void>(refreshInternal(m_requestSequence, *puid, m_service));
    }
    const SharedTask<void> inFlight = m_refreshInFlight;
    co_await inFlight;
}

QCoro::Task<> UnreadMessageBadgeViewModel::refreshInternal(int sequence, QString puid,
                                                           UnreadMessageSchemaService* service)
{
    QPointer<UnreadMessageBadgeViewModel> self(this);
    if (!m_isRefreshing) {
        m_isRefreshing = true;
        notifyListeners();
    }
    std::optional<UnreadMessageBadgeCounts> counts;
    QString error;
    try {
        auto fetching = service->fetchUnreadMessageBadgeCounts(puid);
        counts = co_await std::move(fetching);
    } catch (...) {
        error = describeException(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    const bool current = currentPuid() == puid && m_droppedThroughSequence < sequence;
    if (current && counts) {
        applyCounts(*counts);
    } else if (current) {
        m_lastError = refreshError;
        qWarning().noquote() << "Failed to refresh unread message badges:" << error;
        notifyListeners();
    }
    m_isRefreshing = false;
    notifyListeners();
}

void UnreadMessageBadgeViewModel::applyCounts(const UnreadMessageBadgeCounts& counts)
{
    const bool changed = counts != m_counts || m_lastError;
    m_counts = counts;
    m_lastError.reset();
    if (changed) {
        notifyListeners();
    }
}

void UnreadMessageBadgeViewModel::syncCountsFromMessagesPage(std::optional<int> lightCount,
                                                             std::optional<int> privateMessageCount,
                                                             std::optional<int> replyCount)
{
    m_droppedThroughSequence = m_requestSequence;
    const auto sanitized = [](std::optional<int> count) -> std::optional<int> {
        return count ? std::optional<int>(sanitizeCount(*count)) : std::nullopt;
    };
    applyCounts(m_counts.copyWith(sanitized(lightCount), sanitized(replyCount),
                                  sanitized(privateMessageCount)));
}

void UnreadMessageBadgeViewModel::setCountsForTesting(int privateMessage, int reply, int light,
                                                      int follow)
{
    m_counts.privateMessageCount = privateMessage;
    m_counts.replyCount = reply;
    m_counts.lightCount = light;
    m_counts.followCount = follow;
    notifyListeners();
}

QList<UnreadMessageBadgeEntry> UnreadMessageBadgeViewModel::visibleBadges() const
{
    const AppSettings settings = m_settings ? m_settings->settings() : AppSettings();
    QList<UnreadMessageBadgeEntry> badges;
    const auto add = [&badges](UnreadMessageBadgeKind kind, int count, bool shown) {
        if (shown && count > 0) {
            badges.append({kind, count});
        }
    };
    add(UnreadMessageBadgeKind::privateMessage, m_counts.privateMessageCount,
        settings.showPrivateMessageUnreadBadge());
    add(UnreadMessageBadgeKind::reply, m_counts.replyCount, settings.showReplyUnreadBadge());
    add(UnreadMessageBadgeKind::light, m_counts.lightCount, settings.showLightUnreadBadge());
    add(UnreadMessageBadgeKind::follow, m_counts.followCount, settings.showFollowUnreadBadge());
    return badges;
}

void UnreadMessageBadgeViewModel::dispose()
{
    stopRefreshTimer();
    disconnect(m_identityConnection);
    disconnect(m_settingsConnection);
    ChangeNotifier::dispose();
}
