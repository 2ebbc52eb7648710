#pragma once

#include "models/app_settings_field.h"
#include "models/app_theme_preference.h"
#include "models/theme_mode.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <type_traits>

// The raw values of every preference, in record order; AppSettings normalises them.
struct AppSettingsFields {
#define PELORAND_APP_SETTINGS_MEMBER(Type, name, defaultValue, ...) Type name = defaultValue;
    PELORAND_APP_SETTINGS_FIELDS(PELORAND_APP_SETTINGS_MEMBER)
#undef PELORAND_APP_SETTINGS_MEMBER

    friend bool operator==(const AppSettingsFields&, const AppSettingsFields&) = default;
};

// The fields a copy changes; an unset member keeps the old value. For the optional texts, a
// member set to std::optional<QString>() clears the field.
struct AppSettingsPatch {
#define PELORAND_APP_SETTINGS_PATCH_MEMBER(Type, name, ...) std::optional<Type> name;
    PELORAND_APP_SETTINGS_FIELDS(PELORAND_APP_SETTINGS_PATCH_MEMBER)
#undef PELORAND_APP_SETTINGS_PATCH_MEMBER
};

// What the table says about one field: its value type, where it sits in the record and in the
// patch, its normalisation rule, its preference key and the earlier key (edge length) it is also
// read from, or nullptr.
template <AppSettingsField F>
struct AppSettingsFieldInfo;

#define PELORAND_APP_SETTINGS_FIELD_INFO(FieldType, name, defaultValue, fieldRule, fieldKey,       \
                                         fieldLegacyEdgeKey)                                       \
    template <>                                                                                    \
    struct AppSettingsFieldInfo<AppSettingsField::name> {                                          \
        using Type = FieldType;                                                                    \
        static constexpr Type AppSettingsFields::*member = &AppSettingsFields::name;               \
        static constexpr std::optional<Type> AppSettingsPatch::*patchMember =                      \
            &AppSettingsPatch::name;                                                               \
        static constexpr auto rule = appSettingsRules::fieldRule;                                  \
        static constexpr const char* key = fieldKey;                                               \
        static constexpr const char* legacyEdgeKey = fieldLegacyEdgeKey;                           \
    };
PELORAND_APP_SETTINGS_FIELDS(PELORAND_APP_SETTINGS_FIELD_INFO)
#undef PELORAND_APP_SETTINGS_FIELD_INFO

template <AppSettingsField F>
using AppSettingsFieldType = typename AppSettingsFieldInfo<F>::Type;

// How a field is handed out: small values by value, texts by reference.
template <typename T>
using AppSettingsValueRef = std::conditional_t<std::is_trivially_copyable_v<T>, T, const T&>;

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

    // The value of a field named by the table; the same as its accessor below.
    template <AppSettingsField F>
    AppSettingsValueRef<AppSettingsFieldType<F>> value() const
    {
        return m_fields.*AppSettingsFieldInfo<F>::member;
    }

    // One accessor per field, named after it: themePreference(), seedColorValue(), ...
#define PELORAND_APP_SETTINGS_ACCESSOR(Type, name, ...)                                            \
    AppSettingsValueRef<Type> name() const                                                         \
    {                                                                                              \
        return m_fields.name;                                                                      \
    }
    PELORAND_APP_SETTINGS_FIELDS(PELORAND_APP_SETTINGS_ACCESSOR)
#undef PELORAND_APP_SETTINGS_ACCESSOR

    ThemeMode themeMode() const
    {
        return m_fields.themePreference.themeMode();
    }
    QColor seedColor() const
    {
        return QColor::fromRgba(m_fields.seedColorValue);
    }

    // The width factor rule of the image shrink factors on their own; the target rule does not
    // cap the target at the trigger.
    static double normalizeImageShrinkTriggerWidthFactor(double value);
    static double normalizeImageShrinkTargetWidthFactor(double value);

    friend bool operator==(const AppSettings&, const AppSettings&) = default;

private:
    AppSettingsFields m_fields;
};

// The fields whose values differ between two records.
AppSettingsFieldSet differingFields(const AppSettings& a, const AppSettings& b);

size_t qHash(const AppSettings& settings, size_t seed = 0);
