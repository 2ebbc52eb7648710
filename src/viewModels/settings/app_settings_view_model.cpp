/*
 * Holds the current settings record in memory and pushes each change outward in a fixed order:
 * m_settings is replaced, the locate cache is sized, the API version override is set, listeners
 * are notified, and the store is written last. The update functions build a one-field patch and
 * pass it to apply(), while load() and reset() replace the whole record. All of them meet in
 * announceCurrent(), which compares m_settings with m_announced to tell listeners which fields
 * moved. Call initialize() before making changes, since load() replaces whatever record is there.
 */
#include "viewModels/settings/app_settings_view_model.h"

#include "network/api_config.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "userdata/app_settings_store.h"

#include <QPointer>

QCoro::Task<std::unique_ptr<AppSettingsViewModel>>
AppSettingsViewModel::create(ReplyPageLocatorCacheService& replyLocateCache, ApiConfig& apiConfig,
                             PreferencesStore& preferences)
{
    auto viewModel =
        std::make_unique<AppSettingsViewModel>(replyLocateCache, apiConfig, preferences);
    QCoro::Task<> loading = viewModel->initialize();
    // The caller gets the object only after the stored settings were applied and announced. If
    // loading throws, the exception leaves here and the object is destroyed with this frame.
    co_await std::move(loading);
    co_return viewModel;
}

// m_settings and m_announced both start default-constructed and so equal, which makes the first
// fieldsChanged() list just the stored values that differ from that start. The cache service and
// the API config are held by reference and must outlive this object.
AppSettingsViewModel::AppSettingsViewModel(ReplyPageLocatorCacheService& replyLocateCache,
                                           ApiConfig& apiConfig, PreferencesStore& preferences,
                                           QObject* parent)
    : ChangeNotifier(parent)
    , m_replyLocateCache(replyLocateCache)
    , m_apiConfig(apiConfig)
    , m_store(std::make_unique<AppSettingsStore>(preferences))
{
    // The cache is sized from the stored settings once they are loaded: sizing it to the default
    // first would drop the stored entries beyond it.
    m_apiConfig.setApiVersionOverride(std::nullopt);
}

// Defined here, where AppSettingsStore is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
AppSettingsViewModel::~AppSettingsViewModel() = default;

QCoro::Task<> AppSettingsViewModel::initialize()
{
    // Only the first call starts load(), so a later one cannot read the store again over changes
    // made since.
    if (!m_loading.isValid()) {
        m_loading = SharedTask<void>(load());
    }
    // The local copy keeps the shared load in this frame, so the wait does not depend on the
    // member staying alive.
    const SharedTask<void> loading = m_loading;
    co_await loading;
}

QCoro::Task<> AppSettingsViewModel::load()
{
    m_settings = m_store->load();
    // Nothing is saved on this path, because the record has just come from the store.
    QCoro::Task<bool> announcing = announceCurrent();
    co_await std::move(announcing);
}

// Overlapping calls share one record. If a font scale change and a badge change both wait on the
// cache, the first to resume announces both fields; the second then finds no difference, so it
// still notifies but sends no fieldsChanged().
QCoro::Task<bool> AppSettingsViewModel::announceCurrent()
{
    QPointer<AppSettingsViewModel> self(this);
    QCoro::Task<> sizing =
        m_replyLocateCache.configureMaxEntries(m_settings.replyLocateCacheMaxEntries());
    co_await std::move(sizing);
    // The object can be destroyed during the wait. Returning false before touching a member tells
    // apply() and reset() to leave the store alone.
    if (!self) {
        co_return false;
    }
    // The current record: a change made meanwhile builds on the one being announced and wins.
    m_apiConfig.setApiVersionOverride(m_settings.apiVersionOverride());
    const AppSettingsFieldSet fields = differingFields(m_announced, m_settings);
    // Updated before notifying, so a listener that changes another setting from inside the
    // notification is compared with this record and does not report the same fields again.
    m_announced = m_settings;
    notifyListeners();
    // A listener of changed() may have closed the program.
    if (self && !fields.isEmpty() && !isDisposed()) {
        Q_EMIT fieldsChanged(fields);
    }
    co_return true;
}

QCoro::Task<> AppSettingsViewModel::apply(AppSettingsPatch patch)
{
    const AppSettings next = m_settings.copyWith(patch);
    if (next == m_settings) {
        co_return;
    }
    // Replaced before the first wait, so a second change made during that wait builds on this one
    // and not on the old record.
    m_settings = next;
    QCoro::Task<bool> announcing = announceCurrent();
    if (co_await std::move(announcing)) {
        // Writes the current record rather than next, so changes that came in during the wait are
        // included whichever call saves last.
        m_store->save(m_settings);
    }
}

QCoro::Task<> AppSettingsViewModel::reset()
{
    // Unlike apply(), there is no comparison with the current record: the stored keys have to go
    // even when the values already equal the defaults.
    m_settings = AppSettings::defaults();
    QCoro::Task<bool> announcing = announceCurrent();
    if (co_await std::move(announcing)) {
        m_store->reset();
    }
}

// Goes straight to the cache service. The settings record is untouched, so listeners of this
// object are not told.
QCoro::Task<> AppSettingsViewModel::clearAllReplyLocateCache()
{
    return m_replyLocateCache.clearAll();
}

QCoro::Task<int> AppSettingsViewModel::clearReplyLocateCacheBefore(QDateTime time)
{
    return m_replyLocateCache.clearBefore(std::move(time));
}

// This and the update functions below are plain functions, not coroutines: they fix the field at
// compile time and hand back the task from apply(), so a caller can wait for the save or see it
// fail.
QCoro::Task<> AppSettingsViewModel::updateThemePreference(AppThemePreference value)
{
    return update<AppSettingsField::themePreference>(value);
}

QCoro::Task<> AppSettingsViewModel::updateSeedColor(quint32 value)
{
    return update<AppSettingsField::seedColorValue>(value);
}

QCoro::Task<> AppSettingsViewModel::updateContentFontScale(double value)
{
    return update<AppSettingsField::contentFontScale>(value);
}

QCoro::Task<> AppSettingsViewModel::updateTitleFontScale(double value)
{
    return update<AppSettingsField::titleFontScale>(value);
}

QCoro::Task<> AppSettingsViewModel::updateMetaFontScale(double value)
{
    return update<AppSettingsField::metaFontScale>(value);
}

QCoro::Task<> AppSettingsViewModel::updateImageShrinkTriggerWidthFactor(double value)
{
    return update<AppSettingsField::imageShrinkTriggerWidthFactor>(value);
}

QCoro::Task<> AppSettingsViewModel::updateImageShrinkTargetWidthFactor(double value)
{
    return update<AppSettingsField::imageShrinkTargetWidthFactor>(value);
}

QCoro::Task<> AppSettingsViewModel::updateReplyLocateTotalProbeBudget(int value)
{
    return update<AppSettingsField::replyLocateTotalProbeBudget>(value);
}

// Needs no resize of its own: announceCurrent() passes the new limit to the cache before listeners
// hear of the change.
QCoro::Task<> AppSettingsViewModel::updateReplyLocateCacheMaxEntries(int value)
{
    return update<AppSettingsField::replyLocateCacheMaxEntries>(value);
}

QCoro::Task<> AppSettingsViewModel::updateReplyLocateCoarseProbeStride(int value)
{
    return update<AppSettingsField::replyLocateCoarseProbeStride>(value);
}

QCoro::Task<> AppSettingsViewModel::updateGenerateJumpLogs(bool value)
{
    return update<AppSettingsField::generateJumpLogs>(value);
}

QCoro::Task<> AppSettingsViewModel::updateDefaultCollapseLightedReplies(bool value)
{
    return update<AppSettingsField::defaultCollapseLightedReplies>(value);
}

QCoro::Task<> AppSettingsViewModel::updateHideReplySheetSourceQuote(bool value)
{
    return update<AppSettingsField::hideReplySheetSourceQuote>(value);
}

QCoro::Task<> AppSettingsViewModel::updateAutoProbeThreadRecommendStatus(bool value)
{
    return update<AppSettingsField::autoProbeThreadRecommendStatus>(value);
}

QCoro::Task<> AppSettingsViewModel::updateAutoJumpToLastPageAfterReplySuccess(bool value)
{
    return update<AppSettingsField::autoJumpToLastPageAfterReplySuccess>(value);
}

QCoro::Task<> AppSettingsViewModel::updateUnreadMessageBadgeRefreshIntervalSeconds(int value)
{
    return update<AppSettingsField::unreadMessageBadgeRefreshIntervalSeconds>(value);
}

QCoro::Task<> AppSettingsViewModel::updateVideoUploadConfigRefreshIntervalHours(int value)
{
    return update<AppSettingsField::videoUploadConfigRefreshIntervalHours>(value);
}

QCoro::Task<> AppSettingsViewModel::updateShowLightUnreadBadge(bool value)
{
    return update<AppSettingsField::showLightUnreadBadge>(value);
}

QCoro::Task<> AppSettingsViewModel::updateShowFollowUnreadBadge(bool value)
{
    return update<AppSettingsField::showFollowUnreadBadge>(value);
}

QCoro::Task<> AppSettingsViewModel::updateShowReplyUnreadBadge(bool value)
{
    return update<AppSettingsField::showReplyUnreadBadge>(value);
}

QCoro::Task<> AppSettingsViewModel::updateShowPrivateMessageUnreadBadge(bool value)
{
    return update<AppSettingsField::showPrivateMessageUnreadBadge>(value);
}

// The optional is itself the field's value. update() emplaces it into the patch, so std::nullopt
// counts as a change to "no folder" and not as a field left out.
QCoro::Task<> AppSettingsViewModel::updateImageSaveDirectoryPath(std::optional<QString> value)
{
    return update<AppSettingsField::imageSaveDirectoryPath>(std::move(value));
}

QCoro::Task<> AppSettingsViewModel::updateVideoSaveDirectoryPath(std::optional<QString> value)
{
    return update<AppSettingsField::videoSaveDirectoryPath>(std::move(value));
}

// announceCurrent() hands the new override to the API config before notifying, so a listener that
// reacts to the change already finds it set.
QCoro::Task<> AppSettingsViewModel::updateApiVersionOverride(std::optional<QString> value)
{
    return update<AppSettingsField::apiVersionOverride>(std::move(value));
}

QCoro::Task<> AppSettingsViewModel::updateCustomEmotionConfigFilePath(std::optional<QString> value)
{
    return update<AppSettingsField::customEmotionConfigFilePath>(std::move(value));
}
