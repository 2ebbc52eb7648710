#pragma once

#include "models/app_settings_rules.h"
#include "models/app_theme_preference.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <utility>

// Every user preference, one row each, in record order. A row gives the value type, the field
// name, the default, the normalisation rule (from appSettingsRules), the preference key and the
// earlier key that held the value as an edge length in layout units (nullptr when none). The
// record, its patch, its accessors, the field enum, loading, saving and the key list are all
// made from these rows: adding a preference is adding a row (and its update operation in
// AppSettingsViewModel). The one rule across fields lives in AppSettings: the shrink target never
// exceeds the shrink trigger.
// clang-format off
#define PELORAND_APP_SETTINGS_FIELDS(X)                                                            \
    X(AppThemePreference, themePreference, AppThemePreference::system, asIs,                       \
      "settings.theme_preference", nullptr)                                                        \
    X(quint32, seedColorValue, 0xFF0B6E4F, opaque,                                                 \
      "settings.seed_color", nullptr)                                                              \
    X(double, contentFontScale, 1.0, fontScale,                                                    \
      "settings.content_font_scale", nullptr)                                                      \
    X(double, titleFontScale, 1.0, fontScale,                                                      \
      "settings.title_font_scale", nullptr)                                                        \
    X(double, metaFontScale, 1.0, fontScale,                                                       \
      "settings.meta_font_scale", nullptr)                                                         \
    X(double, imageShrinkTriggerWidthFactor, 1.4, widthFactor(0.6, 1.8),                           \
      "settings.image_shrink_trigger_width_factor", "settings.image_shrink_trigger_max_edge_dp")   \
    X(double, imageShrinkTargetWidthFactor, 0.5, widthFactor(0.35, 0.7),                           \
      "settings.image_shrink_target_width_factor", "settings.image_shrink_target_max_edge_dp")     \
    X(int, replyLocateTotalProbeBudget, 15, clampedTo(3, 40),                                      \
      "settings.reply_locate_total_probe_budget", nullptr)                                         \
    X(int, replyLocateCacheMaxEntries, 1024, clampedTo(64, 4096),                                  \
      "settings.reply_locate_cache_max_entries", nullptr)                                          \
    X(int, replyLocateCoarseProbeStride, 100, clampedTo(20, 300),                                  \
      "settings.reply_locate_coarse_probe_stride", nullptr)                                        \
    X(bool, generateJumpLogs, false, asIs,                                                         \
      "settings.generate_jump_logs", nullptr)                                                      \
    X(bool, defaultCollapseLightedReplies, false, asIs,                                            \
      "settings.default_collapse_lighted_replies", nullptr)                                        \
    X(bool, hideReplySheetSourceQuote, true, asIs,                                                 \
      "settings.hide_reply_sheet_source_quote", nullptr)                                           \
    X(bool, autoProbeThreadRecommendStatus, false, asIs,                                           \
      "settings.auto_probe_thread_recommend_status", nullptr)                                      \
    X(bool, autoJumpToLastPageAfterReplySuccess, false, asIs,                                      \
      "settings.auto_jump_to_last_page_after_reply_success", nullptr)                              \
    X(int, unreadMessageBadgeRefreshIntervalSeconds, 60, clampedTo(0, 86400),                      \
      "settings.unread_message_badge_refresh_interval_seconds", nullptr)                           \
    X(int, videoUploadConfigRefreshIntervalHours, 72, nearestOf(6, 12, 24, 72, 168),               \
      "settings.video_upload_config_refresh_interval_hours", nullptr)                              \
    X(bool, showLightUnreadBadge, true, asIs,                                                      \
      "settings.show_light_unread_badge", nullptr)                                                 \
    X(bool, showFollowUnreadBadge, true, asIs,                                                     \
      "settings.show_follow_unread_badge", nullptr)                                                \
    X(bool, showReplyUnreadBadge, true, asIs,                                                      \
      "settings.show_reply_unread_badge", nullptr)                                                 \
    X(bool, showPrivateMessageUnreadBadge, true, asIs,                                             \
      "settings.show_private_message_unread_badge", nullptr)                                       \
    X(std::optional<QString>, imageSaveDirectoryPath, std::nullopt, trimmedOrAbsent,               \
      "settings.image_save_directory_path", nullptr)                                               \
    X(std::optional<QString>, videoSaveDirectoryPath, std::nullopt, trimmedOrAbsent,               \
      "settings.video_save_directory_path", nullptr)                                               \
    X(std::optional<QString>, apiVersionOverride, std::nullopt, trimmedOrAbsent,                   \
      "settings.api_version_override", nullptr)                                                    \
    X(std::optional<QString>, customEmotionConfigFilePath, std::nullopt, trimmedOrAbsent,          \
      "settings.custom_emotion_config_file_path", nullptr)
// clang-format on

// Names one field of AppSettings, for change sets, bindings and the typed field information.
enum class AppSettingsField {
#define PELORAND_APP_SETTINGS_ENUMERATOR(Type, name, ...) name,
    PELORAND_APP_SETTINGS_FIELDS(PELORAND_APP_SETTINGS_ENUMERATOR)
#undef PELORAND_APP_SETTINGS_ENUMERATOR
};

inline constexpr std::size_t appSettingsFieldCount = 0
#define PELORAND_APP_SETTINGS_COUNT(...) +1
    PELORAND_APP_SETTINGS_FIELDS(PELORAND_APP_SETTINGS_COUNT)
#undef PELORAND_APP_SETTINGS_COUNT
    ;

namespace appSettingsFieldDetail {

template <typename Visitor, std::size_t... I>
constexpr void forEach(Visitor& visitor, std::index_sequence<I...>)
{
    (visitor.template operator()<AppSettingsField(I)>(), ...);
}

} // namespace appSettingsFieldDetail

// Calls visitor.template operator()<F>() for every field F, in record order; a visitor is
// usually a lambda `[&]<AppSettingsField F>() { ... }`.
template <typename Visitor>
constexpr void forEachAppSettingsField(Visitor&& visitor)
{
    appSettingsFieldDetail::forEach(visitor, std::make_index_sequence<appSettingsFieldCount>{});
}

// A set of fields, such as those one change touched.
class AppSettingsFieldSet {
public:
    constexpr AppSettingsFieldSet() = default;
    constexpr AppSettingsFieldSet(std::initializer_list<AppSettingsField> fields)
    {
        for (const AppSettingsField field : fields) {
            insert(field);
        }
    }

    constexpr void insert(AppSettingsField field) { m_bits |= bit(field); }
    constexpr bool contains(AppSettingsField field) const { return (m_bits & bit(field)) != 0; }
    // True when the sets share a field: a view showing several fields asks with all of them.
    constexpr bool intersects(AppSettingsFieldSet other) const
    {
        return (m_bits & other.m_bits) != 0;
    }
    constexpr bool isEmpty() const { return m_bits == 0; }

    friend constexpr bool operator==(AppSettingsFieldSet, AppSettingsFieldSet) = default;

private:
    static constexpr quint64 bit(AppSettingsField field) { return quint64(1) << unsigned(field); }

    quint64 m_bits = 0;
};

static_assert(appSettingsFieldCount <= 64, "AppSettingsFieldSet holds at most 64 fields");
