#pragma once

#include "models/app_settings.h"
#include "utils/change_notifier.h"
#include "utils/shared_task.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <memory>
#include <optional>

class ApiConfig;
class AppSettingsStore;
class PreferencesStore;
class ReplyPageLocatorCacheService;

// The one owner of the current AppSettings: every change goes through it, is applied to the
// reply locate cache and to the API version of the client's addresses, announced, then saved.
class AppSettingsViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    // Constructs and loads.
    static QCoro::Task<std::unique_ptr<AppSettingsViewModel>>
    create(ReplyPageLocatorCacheService& replyLocateCache, ApiConfig& apiConfig,
           PreferencesStore& preferences);

    // Starts with the defaults and no API version override; the locate cache keeps its own limit
    // (1024) until initialize() applies the stored one.
    AppSettingsViewModel(ReplyPageLocatorCacheService& replyLocateCache, ApiConfig& apiConfig,
                         PreferencesStore& preferences, QObject* parent = nullptr);
    ~AppSettingsViewModel() override;

    const AppSettings& settings() const { return m_settings; }

    // Loads the stored settings; later calls wait for the same load.
    QCoro::Task<> initialize();

    // Applies a change of one field, notifies, then saves; a value that changes nothing after
    // normalisation does neither. A failed save fails the task after the change was applied and
    // announced. The named operations below forward here.
    template <AppSettingsField F>
    QCoro::Task<> update(AppSettingsFieldType<F> value)
    {
        AppSettingsPatch patch;
        (patch.*AppSettingsFieldInfo<F>::patchMember).emplace(std::move(value));
        return apply(std::move(patch));
    }

    QCoro::Task<> updateThemePreference(AppThemePreference value);
    QCoro::Task<> updateSeedColor(quint32 value);
    QCoro::Task<> updateContentFontScale(double value);
    QCoro::Task<> updateTitleFontScale(double value);
    QCoro::Task<> updateMetaFontScale(double value);
    QCoro::Task<> updateImageShrinkTriggerWidthFactor(double value);
    QCoro::Task<> updateImageShrinkTargetWidthFactor(double value);
    QCoro::Task<> updateReplyLocateTotalProbeBudget(int value);
    QCoro::Task<> updateReplyLocateCacheMaxEntries(int value);
    QCoro::Task<> updateReplyLocateCoarseProbeStride(int value);
    QCoro::Task<> updateGenerateJumpLogs(bool value);
    QCoro::Task<> updateDefaultCollapseLightedReplies(bool value);
    QCoro::Task<> updateHideReplySheetSourceQuote(bool value);
    QCoro::Task<> updateAutoProbeThreadRecommendStatus(bool value);
    QCoro::Task<> updateAutoJumpToLastPageAfterReplySuccess(bool value);
    QCoro::Task<> updateUnreadMessageBadgeRefreshIntervalSeconds(int value);
    QCoro::Task<> updateVideoUploadConfigRefreshIntervalHours(int value);
    QCoro::Task<> updateShowLightUnreadBadge(bool value);
    QCoro::Task<> updateShowFollowUnreadBadge(bool value);
    QCoro::Task<> updateShowReplyUnreadBadge(bool value);
    QCoro::Task<> updateShowPrivateMessageUnreadBadge(bool value);
    // Absent clears the field.
    QCoro::Task<> updateImageSaveDirectoryPath(std::optional<QString> value);
    QCoro::Task<> updateVideoSaveDirectoryPath(std::optional<QString> value);
    QCoro::Task<> updateApiVersionOverride(std::optional<QString> value);
    QCoro::Task<> updateCustomEmotionConfigFilePath(std::optional<QString> value);

    // Back to the defaults (announced even when nothing changes); removes every stored key.
    QCoro::Task<> reset();

    QCoro::Task<> clearAllReplyLocateCache();
    // Gives the number of entries removed.
    QCoro::Task<int> clearReplyLocateCacheBefore(QDateTime time);

Q_SIGNALS:
    // Right after changed(), the fields whose values that change altered; not sent when it
    // altered none (a reset to the defaults that were already there).
    void fieldsChanged(AppSettingsFieldSet fields);

private:
    QCoro::Task<> load();
    QCoro::Task<> apply(AppSettingsPatch patch);
    // Sizes the locate cache, sets the API version override and notifies, with the fields changed
    // since the last announcement; false once disposed.
    QCoro::Task<bool> announceCurrent();

    ReplyPageLocatorCacheService& m_replyLocateCache;
    ApiConfig& m_apiConfig;
    std::unique_ptr<AppSettingsStore> m_store;
    AppSettings m_settings;
    // The record listeners were last told about.
    AppSettings m_announced;
    SharedTask<void> m_loading;
};
