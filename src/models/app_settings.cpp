#include "models/app_settings.h"

#include "utils/text_rules.h"

#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double widthFactorStep = 0.05;

double normalizeFontScale(double value)
{
    if (!std::isfinite(value)) {
        return 1.0;
    }
    return std::clamp(value, 0.85, 1.35);
}

double normalizeWidthFactor(double value, double low, double high)
{
    if (!std::isfinite(value)) {
        value = low;
    }
    value = std::clamp(value, low, high);
    // std::round takes halves away from zero; the text round trip leaves exactly two decimals.
    const double stepped = std::round(value / widthFactorStep) * widthFactorStep;
    return QString::number(stepped, 'f', 2).toDouble();
}

int snapRefreshIntervalHours(int hours)
{
    constexpr std::array<int, 5> choices{6, 12, 24, 72, 168};
    const int clamped = std::clamp(hours, 6, 168);
    int best = choices.front();
    for (const int choice : choices) {
        if (std::abs(choice - clamped) < std::abs(best - clamped)) {
            best = choice;
        }
    }
    return best;
}

template <typename T>
void applyIfSet(T& field, const std::optional<T>& value)
{
    if (value) {
        field = *value;
    }
}

} // namespace

AppSettings::AppSettings()
    : AppSettings(AppSettingsFields{})
{}

AppSettings::AppSettings(const AppSettingsFields& fields)
    : m_fields(fields)
{
    AppSettingsFields& f = m_fields;
    f.imageShrinkTriggerWidthFactor =
        normalizeImageShrinkTriggerWidthFactor(f.imageShrinkTriggerWidthFactor);
    f.imageShrinkTargetWidthFactor =
        normalizeImageShrinkTargetWidthFactor(f.imageShrinkTargetWidthFactor);
    f.contentFontScale = normalizeFontScale(f.contentFontScale);
    f.titleFontScale = normalizeFontScale(f.titleFontScale);
    f.metaFontScale = normalizeFontScale(f.metaFontScale);
    if (f.imageShrinkTriggerWidthFactor < f.imageShrinkTargetWidthFactor) {
        f.imageShrinkTargetWidthFactor = f.imageShrinkTriggerWidthFactor;
    }
    f.replyLocateTotalProbeBudget = std::clamp(f.replyLocateTotalProbeBudget, 3, 40);
    f.replyLocateCacheMaxEntries = std::clamp(f.replyLocateCacheMaxEntries, 64, 4096);
    f.replyLocateCoarseProbeStride = std::clamp(f.replyLocateCoarseProbeStride, 20, 300);
    f.unreadMessageBadgeRefreshIntervalSeconds =
        std::clamp(f.unreadMessageBadgeRefreshIntervalSeconds, 0, 86400);
    f.videoUploadConfigRefreshIntervalHours =
        snapRefreshIntervalHours(f.videoUploadConfigRefreshIntervalHours);
    f.imageSaveDirectoryPath = text::trimOrAbsent(f.imageSaveDirectoryPath);
    f.videoSaveDirectoryPath = text::trimOrAbsent(f.videoSaveDirectoryPath);
    f.apiVersionOverride = text::trimOrAbsent(f.apiVersionOverride);
    f.customEmotionConfigFilePath = text::trimOrAbsent(f.customEmotionConfigFilePath);
    f.seedColorValue |= 0xFF000000u;
}

const AppSettings& AppSettings::defaults()
{
    static const AppSettings record;
    return record;
}

AppSettings AppSettings::copyWith(const AppSettingsPatch& patch) const
{
    AppSettingsFields f = m_fields;
    applyIfSet(f.themePreference, patch.themePreference);
    applyIfSet(f.seedColorValue, patch.seedColorValue);
    applyIfSet(f.contentFontScale, patch.contentFontScale);
    applyIfSet(f.titleFontScale, patch.titleFontScale);
    applyIfSet(f.metaFontScale, patch.metaFontScale);
    applyIfSet(f.imageShrinkTriggerWidthFactor, patch.imageShrinkTriggerWidthFactor);
    applyIfSet(f.imageShrinkTargetWidthFactor, patch.imageShrinkTargetWidthFactor);
    applyIfSet(f.replyLocateTotalProbeBudget, patch.replyLocateTotalProbeBudget);
    applyIfSet(f.replyLocateCacheMaxEntries, patch.replyLocateCacheMaxEntries);
    applyIfSet(f.replyLocateCoarseProbeStride, patch.replyLocateCoarseProbeStride);
    applyIfSet(f.generateJumpLogs, patch.generateJumpLogs);
    applyIfSet(f.defaultCollapseLightedReplies, patch.defaultCollapseLightedReplies);
    applyIfSet(f.hideReplySheetSourceQuote, patch.hideReplySheetSourceQuote);
    applyIfSet(f.autoProbeThreadRecommendStatus, patch.autoProbeThreadRecommendStatus);
    applyIfSet(f.autoJumpToLastPageAfterReplySuccess, patch.autoJumpToLastPageAfterReplySuccess);
    applyIfSet(f.unreadMessageBadgeRefreshIntervalSeconds,
               patch.unreadMessageBadgeRefreshIntervalSeconds);
    applyIfSet(f.videoUploadConfigRefreshIntervalHours,
               patch.videoUploadConfigRefreshIntervalHours);
    applyIfSet(f.showLightUnreadBadge, patch.showLightUnreadBadge);
    applyIfSet(f.showFollowUnreadBadge, patch.showFollowUnreadBadge);
    applyIfSet(f.showReplyUnreadBadge, patch.showReplyUnreadBadge);
    applyIfSet(f.showPrivateMessageUnreadBadge, patch.showPrivateMessageUnreadBadge);
    applyIfSet(f.imageSaveDirectoryPath, patch.imageSaveDirectoryPath);
    applyIfSet(f.videoSaveDirectoryPath, patch.videoSaveDirectoryPath);
    applyIfSet(f.apiVersionOverride, patch.apiVersionOverride);
    applyIfSet(f.customEmotionConfigFilePath, patch.customEmotionConfigFilePath);
    return AppSettings(f);
}

double AppSettings::normalizeImageShrinkTriggerWidthFactor(double value)
{
    return normalizeWidthFactor(value, 0.6, 1.8);
}

double AppSettings::normalizeImageShrinkTargetWidthFactor(double value)
{
    return normalizeWidthFactor(value, 0.35, 0.7);
}

namespace {

size_t hashOptional(const std::optional<QString>& value, size_t seed)
{
    return value ? qHash(*value, seed) : qHash(-1, seed);
}

} // namespace

size_t qHash(const AppSettings& settings, size_t seed)
{
    const AppSettingsFields& f = settings.fields();
    seed = qHashMulti(seed, int(f.themePreference), f.seedColorValue, f.contentFontScale,
                      f.titleFontScale, f.metaFontScale, f.imageShrinkTriggerWidthFactor,
                      f.imageShrinkTargetWidthFactor, f.replyLocateTotalProbeBudget,
                      f.replyLocateCacheMaxEntries, f.replyLocateCoarseProbeStride);
    seed = qHashMulti(
        seed, f.generateJumpLogs, f.defaultCollapseLightedReplies, f.hideReplySheetSourceQuote,
        f.autoProbeThreadRecommendStatus, f.autoJumpToLastPageAfterReplySuccess,
        f.unreadMessageBadgeRefreshIntervalSeconds, f.videoUploadConfigRefreshIntervalHours,
        f.showLightUnreadBadge, f.showFollowUnreadBadge, f.showReplyUnreadBadge,
        f.showPrivateMessageUnreadBadge);
    seed = hashOptional(f.imageSaveDirectoryPath, seed);
    seed = hashOptional(f.videoSaveDirectoryPath, seed);
    seed = hashOptional(f.apiVersionOverride, seed);
    return hashOptional(f.customEmotionConfigFilePath, seed);
}
