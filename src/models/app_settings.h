#pragma once

#include "models/app_theme_preference.h"
#include "models/theme_mode.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <optional>

// The raw values of every preference, in record order; AppSettings normalises them.
struct AppSettingsFields {
    AppThemePreference themePreference = AppThemePreference::system;
    quint32 seedColorValue = 0xFF0B6E4F;
    double contentFontScale = 1.0;
    double titleFontScale = 1.0;
    double metaFontScale = 1.0;
    double imageShrinkTriggerWidthFactor = 1.4;
    double imageShrinkTargetWidthFactor = 0.5;
    int replyLocateTotalProbeBudget = 15;
    int replyLocateCacheMaxEntries = 1024;
    int replyLocateCoarseProbeStride = 100;
    bool generateJumpLogs = false;
    bool defaultCollapseLightedReplies = false;
    bool hideReplySheetSourceQuote = true;
    bool autoProbeThreadRecommendStatus = false;
    bool autoJumpToLastPageAfterReplySuccess = false;
    int unreadMessageBadgeRefreshIntervalSeconds = 60;
    int videoUploadConfigRefreshIntervalHours = 72;
    bool showLightUnreadBadge = true;
    bool showFollowUnreadBadge = true;
    bool showReplyUnreadBadge = true;
    bool showPrivateMessageUnreadBadge = true;
    std::optional<QString> imageSaveDirectoryPath;
    std::optional<QString> videoSaveDirectoryPath;
    std::optional<QString> apiVersionOverride;
    std::optional<QString> customEmotionConfigFilePath;

    friend bool operator==(const AppSettingsFields&, const AppSettingsFields&) = default;
};

// The fields a copy changes; an unset member keeps the old value. For the optional texts, a
// member set to std::optional<QString>() clears the field.
struct AppSettingsPatch {
    std::optional<AppThemePreference> themePreference;
    std::optional<quint32> seedColorValue;
    std::optional<double> contentFontScale;
    std::optional<double> titleFontScale;
    std::optional<double> metaFontScale;
    std::optional<double> imageShrinkTriggerWidthFactor;
    std::optional<double> imageShrinkTargetWidthFactor;
    std::optional<int> replyLocateTotalProbeBudget;
    std::optional<int> replyLocateCacheMaxEntries;
    std::optional<int> replyLocateCoarseProbeStride;
    std::optional<bool> generateJumpLogs;
    std::optional<bool> defaultCollapseLightedReplies;
    std::optional<bool> hideReplySheetSourceQuote;
    std::optional<bool> autoProbeThreadRecommendStatus;
    std::optional<bool> autoJumpToLastPageAfterReplySuccess;
    std::optional<int> unreadMessageBadgeRefreshIntervalSeconds;
    std::optional<int> videoUploadConfigRefreshIntervalHours;
    std::optional<bool> showLightUnreadBadge;
    std::optional<bool> showFollowUnreadBadge;
    std::optional<bool> showReplyUnreadBadge;
    std::optional<bool> showPrivateMessageUnreadBadge;
    std::optional<std::optional<QString>> imageSaveDirectoryPath;
    std::optional<std::optional<QString>> videoSaveDirectoryPath;
    std::optional<std::optional<QString>> apiVersionOverride;
    std::optional<std::optional<QString>> customEmotionConfigFilePath;
};

// Every user preference, normalised on construction so that no value is ever out of range.
class AppSettings {
public:
    // The record of all defaults.
    AppSettings();
    explicit AppSettings(const AppSettingsFields& fields);

    // The shared default record.
    static const AppSettings& defaults();

    AppSettings copyWith(const AppSettingsPatch& patch) const;

    const AppSettingsFields& fields() const { return m_fields; }

    AppThemePreference themePreference() const { return m_fields.themePreference; }
    quint32 seedColorValue() const { return m_fields.seedColorValue; }
    double contentFontScale() const { return m_fields.contentFontScale; }
    double titleFontScale() const { return m_fields.titleFontScale; }
    double metaFontScale() const { return m_fields.metaFontScale; }
    double imageShrinkTriggerWidthFactor() const { return m_fields.imageShrinkTriggerWidthFactor; }
    double imageShrinkTargetWidthFactor() const { return m_fields.imageShrinkTargetWidthFactor; }
    int replyLocateTotalProbeBudget() const { return m_fields.replyLocateTotalProbeBudget; }
    int replyLocateCacheMaxEntries() const { return m_fields.replyLocateCacheMaxEntries; }
    int replyLocateCoarseProbeStride() const { return m_fields.replyLocateCoarseProbeStride; }
    bool generateJumpLogs() const { return m_fields.generateJumpLogs; }
    bool defaultCollapseLightedReplies() const { return m_fields.defaultCollapseLightedReplies; }
    bool hideReplySheetSourceQuote() const { return m_fields.hideReplySheetSourceQuote; }
    bool autoProbeThreadRecommendStatus() const { return m_fields.autoProbeThreadRecommendStatus; }
    bool autoJumpToLastPageAfterReplySuccess() const
    {
        return m_fields.autoJumpToLastPageAfterReplySuccess;
    }
    int unreadMessageBadgeRefreshIntervalSeconds() const
    {
        return m_fields.unreadMessageBadgeRefreshIntervalSeconds;
    }
    int videoUploadConfigRefreshIntervalHours() const
    {
        return m_fields.videoUploadConfigRefreshIntervalHours;
    }
    bool showLightUnreadBadge() const { return m_fields.showLightUnreadBadge; }
    bool showFollowUnreadBadge() const { return m_fields.showFollowUnreadBadge; }
    bool showReplyUnreadBadge() const { return m_fields.showReplyUnreadBadge; }
    bool showPrivateMessageUnreadBadge() const { return m_fields.showPrivateMessageUnreadBadge; }
    const std::optional<QString>& imageSaveDirectoryPath() const
    {
        return m_fields.imageSaveDirectoryPath;
    }
    const std::optional<QString>& videoSaveDirectoryPath() const
    {
        return m_fields.videoSaveDirectoryPath;
    }
    const std::optional<QString>& apiVersionOverride() const { return m_fields.apiVersionOverride; }
    const std::optional<QString>& customEmotionConfigFilePath() const
    {
        return m_fields.customEmotionConfigFilePath;
    }

    ThemeMode themeMode() const { return m_fields.themePreference.themeMode(); }
    QColor seedColor() const { return QColor::fromRgba(m_fields.seedColorValue); }

    // The width factor rule of the image shrink factors on their own; the target rule does not
    // cap the target at the trigger.
    static double normalizeImageShrinkTriggerWidthFactor(double value);
    static double normalizeImageShrinkTargetWidthFactor(double value);

    friend bool operator==(const AppSettings&, const AppSettings&) = default;

private:
    AppSettingsFields m_fields;
};

size_t qHash(const AppSettings& settings, size_t seed = 0);
