/*
 * Keeps settings records normalised by sending every construction, copies with changes included,
 * through one constructor that applies the field table's rules. Comparison and hashing walk the
 * same table, so a new row is covered without changes here.
 */
#include "models/app_settings.h"

#include <QHashFunctions>

namespace {

template <typename T>
size_t hashOf(const T& value)
{
    return qHash(value);
}

size_t hashOf(AppThemePreference value)
{
    return qHash(int(value));
}

size_t hashOf(const std::optional<QString>& value)
{
    return value ? qHash(*value) : qHash(-1);
}

} // namespace

AppSettings::AppSettings()
    : AppSettings(AppSettingsFields{})
{}

AppSettings::AppSettings(const AppSettingsFields& fields)
    : m_fields(fields)
{
    forEachAppSettingsField([this]<AppSettingsField F>() {
        using Info = AppSettingsFieldInfo<F>;
        auto& value = m_fields.*Info::member;
        value = Info::rule(value);
    });
    // Runs after the loop because it compares normalised values. A trigger of 0.6 with a target of
    // 0.7 lowers the target to 0.6, which is still within the target's own range.
    if (m_fields.imageShrinkTriggerWidthFactor < m_fields.imageShrinkTargetWidthFactor) {
        m_fields.imageShrinkTargetWidthFactor = m_fields.imageShrinkTriggerWidthFactor;
    }
}

const AppSettings& AppSettings::defaults()
{
    static const AppSettings record;
    return record;
}

// The rules run again on the whole record, so a patch that only lowers the trigger can lower the
// target too. Raising the trigger later does not bring the old target back.
AppSettings AppSettings::copyWith(const AppSettingsPatch& patch) const
{
    AppSettingsFields fields = m_fields;
    forEachAppSettingsField([&]<AppSettingsField F>() {
        using Info = AppSettingsFieldInfo<F>;
        if (const auto& value = patch.*Info::patchMember) {
            fields.*Info::member = *value;
        }
    });
    return AppSettings(fields);
}

double AppSettings::normalizeImageShrinkTriggerWidthFactor(double value)
{
    return AppSettingsFieldInfo<AppSettingsField::imageShrinkTriggerWidthFactor>::rule(value);
}

double AppSettings::normalizeImageShrinkTargetWidthFactor(double value)
{
    return AppSettingsFieldInfo<AppSettingsField::imageShrinkTargetWidthFactor>::rule(value);
}

AppSettingsFieldSet differingFields(const AppSettings& a, const AppSettings& b)
{
    AppSettingsFieldSet fields;
    forEachAppSettingsField([&]<AppSettingsField F>() {
        // Comparison is exact, doubles included; the rules have already replaced NaN, which would
        // differ from itself.
        if (!(a.value<F>() == b.value<F>())) {
            fields.insert(F);
        }
    });
    return fields;
}

size_t qHash(const AppSettings& settings, size_t seed)
{
    // Each step feeds the previous hash in as the seed, so the result depends on field order.
    forEachAppSettingsField(
        [&]<AppSettingsField F>() { seed = qHashMulti(seed, hashOf(settings.value<F>())); });
    return seed;
}
