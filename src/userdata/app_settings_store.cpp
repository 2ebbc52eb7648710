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
    write(themePreferenceKey, s.themePreference().storageValue());
    write(seedColorKey, qint64(s.seedColorValue()));
    write(contentFontScaleKey, s.contentFontScale());
    write(titleFontScaleKey, s.titleFontScale());
    write(metaFontScaleKey, s.metaFontScale());
    write(imageShrinkTriggerWidthFactorKey, s.imageShrinkTriggerWidthFactor());
    write(imageShrinkTargetWidthFactorKey, s.imageShrinkTargetWidthFactor());
    removeKey(legacyImageShrinkTriggerMaxEdgeKey);
    removeKey(legacyImageShrinkTargetMaxEdgeKey);
    write(replyLocateTotalProbeBudgetKey, qint64(s.replyLocateTotalProbeBudget()));
    write(replyLocateCacheMaxEntriesKey, qint64(s.replyLocateCacheMaxEntries()));
    write(replyLocateCoarseProbeStrideKey, qint64(s.replyLocateCoarseProbeStride()));
    write(generateJumpLogsKey, s.generateJumpLogs());
    write(defaultCollapseLightedRepliesKey, s.defaultCollapseLightedReplies());
    write(hideReplySheetSourceQuoteKey, s.hideReplySheetSourceQuote());
    write(autoProbeThreadRecommendStatusKey, s.autoProbeThreadRecommendStatus());
    write(autoJumpToLastPageAfterReplySuccessKey, s.autoJumpToLastPageAfterReplySuccess());
    write(unreadMessageBadgeRefreshIntervalSecondsKey,
          qint64(s.unreadMessageBadgeRefreshIntervalSeconds()));
    write(videoUploadConfigRefreshIntervalHoursKey,
          qint64(s.videoUploadConfigRefreshIntervalHours()));
    write(showLightUnreadBadgeKey, s.showLightUnreadBadge());
    write(showFollowUnreadBadgeKey, s.showFollowUnreadBadge());
    write(showReplyUnreadBadgeKey, s.showReplyUnreadBadge());
    write(showPrivateMessageUnreadBadgeKey, s.showPrivateMessageUnreadBadge());
    writeText(imageSaveDirectoryPathKey, s.imageSaveDirectoryPath());
    writeText(videoSaveDirectoryPathKey, s.videoSaveDirectoryPath());
    writeText(apiVersionOverrideKey, s.apiVersionOverride());
    writeText(customEmotionConfigFilePathKey, s.customEmotionConfigFilePath());
}

void AppSettingsStore::reset()
{
    for (const QString& key : allKeys()) {
        removeKey(key);
    }
}

void AppSettingsStore::write(const QString& key, const QVariant& value)
{
    if (!m_preferences.setValue(key, value)) {
        throw std::runtime_error("could not write the preference " + key.toStdString());
    }
}

void AppSettingsStore::removeKey(const QString& key)
{
    if (!m_preferences.remove(key)) {
        throw std::runtime_error("could not remove the preference " + key.toStdString());
    }
}

void AppSettingsStore::writeText(const QString& key, const std::optional<QString>& value)
{
    if (value) {
        write(key, *value);
    } else {
        removeKey(key);
    }
}
