#include "userdata/app_settings_store.h"

#include "userdata/preferences_store.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

constexpr double legacyEdgeToWidthFactor = 500.0;

int toIntField(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

} // namespace

AppSettingsStore::AppSettingsStore(PreferencesStore& preferences)
    : m_preferences(preferences)
{}

const QStringList& AppSettingsStore::allKeys()
{
    static const QStringList keys{themePreferenceKey,
                                  seedColorKey,
                                  contentFontScaleKey,
                                  titleFontScaleKey,
                                  metaFontScaleKey,
                                  imageShrinkTriggerWidthFactorKey,
                                  imageShrinkTargetWidthFactorKey,
                                  legacyImageShrinkTriggerMaxEdgeKey,
                                  legacyImageShrinkTargetMaxEdgeKey,
                                  replyLocateTotalProbeBudgetKey,
                                  replyLocateCacheMaxEntriesKey,
                                  replyLocateCoarseProbeStrideKey,
                                  generateJumpLogsKey,
                                  defaultCollapseLightedRepliesKey,
                                  hideReplySheetSourceQuoteKey,
                                  autoProbeThreadRecommendStatusKey,
                                  autoJumpToLastPageAfterReplySuccessKey,
                                  unreadMessageBadgeRefreshIntervalSecondsKey,
                                  videoUploadConfigRefreshIntervalHoursKey,
                                  showLightUnreadBadgeKey,
                                  showFollowUnreadBadgeKey,
                                  showReplyUnreadBadgeKey,
                                  showPrivateMessageUnreadBadgeKey,
                                  imageSaveDirectoryPathKey,
                                  videoSaveDirectoryPathKey,
                                  apiVersionOverrideKey,
                                  customEmotionConfigFilePathKey};
    return keys;
}

AppSettings AppSettingsStore::load() const
{
    const PreferencesStore& p = m_preferences;
    const AppSettingsFields defaults;
    AppSettingsFields f;
    const auto readInt = [&p](const QString& key, int fallback) {
        const std::optional<qint64> value = p.getInt(key);
        return value ? toIntField(*value) : fallback;
    };
    const auto readFactor = [&p](const QString& key, const QString& legacyKey, double fallback,
                                 double (*rule)(double)) {
        if (const std::optional<double> value = p.getDouble(key)) {
            return *value;
        }
        if (const std::optional<double> edge = p.getDouble(legacyKey)) {
            return rule(*edge / legacyEdgeToWidthFactor);
        }
        return fallback;
    };

    f.themePreference = AppThemePreference::fromStorage(p.getString(themePreferenceKey));
    if (const std::optional<qint64> seed = p.getInt(seedColorKey)) {
        f.seedColorValue = quint32(quint64(*seed) & 0xFFFFFFFFu);
    }
    f.contentFontScale = p.getDouble(contentFontScaleKey).value_or(defaults.contentFontScale);
    f.titleFontScale = p.getDouble(titleFontScaleKey).value_or(defaults.titleFontScale);
    f.metaFontScale = p.getDouble(metaFontScaleKey).value_or(defaults.metaFontScale);
    f.imageShrinkTriggerWidthFactor =
        readFactor(imageShrinkTriggerWidthFactorKey, legacyImageShrinkTriggerMaxEdgeKey,
                   defaults.imageShrinkTriggerWidthFactor,
                   &AppSettings::normalizeImageShrinkTriggerWidthFactor);
    f.imageShrinkTargetWidthFactor = readFactor(
        imageShrinkTargetWidthFactorKey, legacyImageShrinkTargetMaxEdgeKey,
        defaults.imageShrinkTargetWidthFactor, &AppSettings::normalizeImageShrinkTargetWidthFactor);
    f.replyLocateTotalProbeBudget =
        readInt(replyLocateTotalProbeBudgetKey, defaults.replyLocateTotalProbeBudget);
    f.replyLocateCacheMaxEntries =
        readInt(replyLocateCacheMaxEntriesKey, defaults.replyLocateCacheMaxEntries);
    f.replyLocateCoarseProbeStride =
        readInt(replyLocateCoarseProbeStrideKey, defaults.replyLocateCoarseProbeStride);
    f.generateJumpLogs = p.getBool(generateJumpLogsKey).value_or(defaults.generateJumpLogs);
    f.defaultCollapseLightedReplies = p.getBool(defaultCollapseLightedRepliesKey)
                                          .value_or(defaults.defaultCollapseLightedReplies);
    f.hideReplySheetSourceQuote =
        p.getBool(hideReplySheetSourceQuoteKey).value_or(defaults.hideReplySheetSourceQuote);
    f.autoProbeThreadRecommendStatus = p.getBool(autoProbeThreadRecommendStatusKey)
                                           .value_or(defaults.autoProbeThreadRecommendStatus);
    f.autoJumpToLastPageAfterReplySuccess =
        p.getBool(autoJumpToLastPageAfterReplySuccessKey)
            .value_or(defaults.autoJumpToLastPageAfterReplySuccess);
    f.unreadMessageBadgeRefreshIntervalSeconds =
        readInt(unreadMessageBadgeRefreshIntervalSecondsKey,
                defaults.unreadMessageBadgeRefreshIntervalSeconds);
    f.videoUploadConfigRefreshIntervalHours = readInt(
        videoUploadConfigRefreshIntervalHoursKey, defaults.videoUploadConfigRefreshIntervalHours);
    f.showLightUnreadBadge =
        p.getBool(showLightUnreadBadgeKey).value_or(defaults.showLightUnreadBadge);
    f.showFollowUnreadBadge =
        p.getBool(showFollowUnreadBadgeKey).value_or(defaults.showFollowUnreadBadge);
    f.showReplyUnreadBadge =
        p.getBool(showReplyUnreadBadgeKey).value_or(defaults.showReplyUnreadBadge);
    f.showPrivateMessageUnreadBadge = p.getBool(showPrivateMessageUnreadBadgeKey)
                                          .value_or(defaults.showPrivateMessageUnreadBadge);
    f.imageSaveDirectoryPath = p.getString(imageSaveDirectoryPathKey);
    f.videoSaveDirectoryPath = p.getString(videoSaveDirectoryPathKey);
    f.apiVersionOverride = p.getString(apiVersionOverrideKey);
    f.customEmotionConfigFilePath = p.getString(customEmotionConfigFilePathKey);
    return AppSettings(f);
}

void AppSettingsStore::save(const AppSettings& s)
{
    const auto text = [](const std::optional<QString>& value) {
        return value ? std::optional<QVariant>(*value) : std::nullopt;
    };
    const QList<PreferenceWrite> writes{
        {themePreferenceKey, s.themePreference().storageValue()},
        {seedColorKey, qint64(s.seedColorValue())},
        {contentFontScaleKey, s.contentFontScale()},
        {titleFontScaleKey, s.titleFontScale()},
        {metaFontScaleKey, s.metaFontScale()},
        {imageShrinkTriggerWidthFactorKey, s.imageShrinkTriggerWidthFactor()},
        {imageShrinkTargetWidthFactorKey, s.imageShrinkTargetWidthFactor()},
        {legacyImageShrinkTriggerMaxEdgeKey, std::nullopt},
        {legacyImageShrinkTargetMaxEdgeKey, std::nullopt},
        {replyLocateTotalProbeBudgetKey, qint64(s.replyLocateTotalProbeBudget())},
        {replyLocateCacheMaxEntriesKey, qint64(s.replyLocateCacheMaxEntries())},
        {replyLocateCoarseProbeStrideKey, qint64(s.replyLocateCoarseProbeStride())},
        {generateJumpLogsKey, s.generateJumpLogs()},
        {defaultCollapseLightedRepliesKey, s.defaultCollapseLightedReplies()},
        {hideReplySheetSourceQuoteKey, s.hideReplySheetSourceQuote()},
        {autoProbeThreadRecommendStatusKey, s.autoProbeThreadRecommendStatus()},
        {autoJumpToLastPageAfterReplySuccessKey, s.autoJumpToLastPageAfterReplySuccess()},
        {unreadMessageBadgeRefreshIntervalSecondsKey,
         qint64(s.unreadMessageBadgeRefreshIntervalSeconds())},
        {videoUploadConfigRefreshIntervalHoursKey,
         qint64(s.videoUploadConfigRefreshIntervalHours())},
        {showLightUnreadBadgeKey, s.showLightUnreadBadge()},
        {showFollowUnreadBadgeKey, s.showFollowUnreadBadge()},
        {showReplyUnreadBadgeKey, s.showReplyUnreadBadge()},
        {showPrivateMessageUnreadBadgeKey, s.showPrivateMessageUnreadBadge()},
        {imageSaveDirectoryPathKey, text(s.imageSaveDirectoryPath())},
        {videoSaveDirectoryPathKey, text(s.videoSaveDirectoryPath())},
        {apiVersionOverrideKey, text(s.apiVersionOverride())},
        {customEmotionConfigFilePathKey, text(s.customEmotionConfigFilePath())},
    };
    if (!m_preferences.write(writes)) {
        throw std::runtime_error("could not write the settings");
    }
}

void AppSettingsStore::reset()
{
    QList<PreferenceWrite> writes;
    for (const QString& key : allKeys()) {
        writes.append({key, std::nullopt});
    }
    if (!m_preferences.write(writes)) {
        throw std::runtime_error("could not remove the settings");
    }
}
