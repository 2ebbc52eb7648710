#pragma once

#include "models/app_settings.h"

#include <QString>
#include <QStringList>

class PreferencesStore;

// Loads, saves and removes AppSettings under the "settings." preference keys.
class AppSettingsStore {
public:
    static inline const QString themePreferenceKey = QStringLiteral("settings.theme_preference");
    static inline const QString seedColorKey = QStringLiteral("settings.seed_color");
    static inline const QString contentFontScaleKey = QStringLiteral("settings.content_font_scale");
    static inline const QString titleFontScaleKey = QStringLiteral("settings.title_font_scale");
    static inline const QString metaFontScaleKey = QStringLiteral("settings.meta_font_scale");
    static inline const QString imageShrinkTriggerWidthFactorKey =
        QStringLiteral("settings.image_shrink_trigger_width_factor");
    static inline const QString imageShrinkTargetWidthFactorKey =
        QStringLiteral("settings.image_shrink_target_width_factor");
    // Earlier form of the two factors: an edge length in layout units.
    static inline const QString legacyImageShrinkTriggerMaxEdgeKey =
        QStringLiteral("settings.image_shrink_trigger_max_edge_dp");
    static inline const QString legacyImageShrinkTargetMaxEdgeKey =
        QStringLiteral("settings.image_shrink_target_max_edge_dp");
    static inline const QString replyLocateTotalProbeBudgetKey =
        QStringLiteral("settings.reply_locate_total_probe_budget");
    static inline const QString replyLocateCacheMaxEntriesKey =
        QStringLiteral("settings.reply_locate_cache_max_entries");
    static inline const QString replyLocateCoarseProbeStrideKey =
        QStringLiteral("settings.reply_locate_coarse_probe_stride");
    static inline const QString generateJumpLogsKey = QStringLiteral("settings.generate_jump_logs");
    static inline const QString defaultCollapseLightedRepliesKey =
        QStringLiteral("settings.default_collapse_lighted_replies");
    static inline const QString hideReplySheetSourceQuoteKey =
        QStringLiteral("settings.hide_reply_sheet_source_quote");
    static inline const QString autoProbeThreadRecommendStatusKey =
        QStringLiteral("settings.auto_probe_thread_recommend_status");
    static inline const QString autoJumpToLastPageAfterReplySuccessKey =
        QStringLiteral("settings.auto_jump_to_last_page_after_reply_success");
    static inline const QString unreadMessageBadgeRefreshIntervalSecondsKey =
        QStringLiteral("settings.unread_message_badge_refresh_interval_seconds");
    static inline const QString videoUploadConfigRefreshIntervalHoursKey =
        QStringLiteral("settings.video_upload_config_refresh_interval_hours");
    static inline const QString showLightUnreadBadgeKey =
        QStringLiteral("settings.show_light_unread_badge");
    static inline const QString showFollowUnreadBadgeKey =
        QStringLiteral("settings.show_follow_unread_badge");
    static inline const QString showReplyUnreadBadgeKey =
        QStringLiteral("settings.show_reply_unread_badge");
    static inline const QString showPrivateMessageUnreadBadgeKey =
        QStringLiteral("settings.show_private_message_unread_badge");
    static inline const QString imageSaveDirectoryPathKey =
        QStringLiteral("settings.image_save_directory_path");
    static inline const QString videoSaveDirectoryPathKey =
        QStringLiteral("settings.video_save_directory_path");
    static inline const QString apiVersionOverrideKey =
        QStringLiteral("settings.api_version_override");
    static inline const QString customEmotionConfigFilePathKey =
        QStringLiteral("settings.custom_emotion_config_file_path");

    explicit AppSettingsStore(PreferencesStore& preferences);

    // Missing keys give defaults; every stored value goes through the record's normalisation.
    AppSettings load() const;
    // Writes every field in record order and drops the legacy keys, as one write to storage; an
    // absent text removes its key. Throws std::runtime_error when the store refuses the write.
    void save(const AppSettings& settings);
    // Removes all 27 keys in one write; throws std::runtime_error when the store refuses it.
    void reset();

    // The 25 keys in record order, with the two legacy keys after the target factor's key.
    static const QStringList& allKeys();

private:
    PreferencesStore& m_preferences;
};
