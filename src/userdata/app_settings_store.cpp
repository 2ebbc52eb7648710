/*
 * Loads, saves and resets the application settings as keys in a PreferencesStore. The list of
 * fields is walked at compile time, and for each field StoredValue, chosen by the field's type,
 * converts between the setting and its stored form. Loading falls back from a field's key to its
 * legacy key and then to the field's default; saving writes the current keys and removes the
 * legacy ones in the same call. The key tables are built once, on first use, and shared by all
 * stores.
 */
#include "userdata/app_settings_store.h"

#include "userdata/preferences_store.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace {

// Divides a value found under a legacy key to give the field's present unit: 750 becomes 1.5.
constexpr double legacyEdgeToWidthFactor = 500.0;

// How a value of each field type is read from the preferences (absent for a missing key or a
// value of another kind) and written to them (absent removes the key).
template <typename T>
struct StoredValue;

template <>
struct StoredValue<bool> {
    static std::optional<bool> read(const PreferencesStore& p, const QString& key)
    {
        return p.getBool(key);
    }
    static std::optional<QVariant> write(bool value) { return QVariant(value); }
};

template <>
struct StoredValue<int> {
    static std::optional<int> read(const PreferencesStore& p, const QString& key)
    {
        const std::optional<qint64> value = p.getInt(key);
        if (!value) {
            return std::nullopt;
        }
        // Clamped before the cast, so a stored 3000000000 reads as 2147483647 instead of wrapping
        // to a negative number.
        return int(std::clamp<qint64>(*value, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max()));
    }
    static std::optional<QVariant> write(int value) { return QVariant(qint64(value)); }
};

template <>
struct StoredValue<double> {
    static std::optional<double> read(const PreferencesStore& p, const QString& key)
    {
        return p.getDouble(key);
    }
    static std::optional<QVariant> write(double value) { return QVariant(value); }
};

// A colour: the low 32 bits of a whole number.
template <>
struct StoredValue<quint32> {
    static std::optional<quint32> read(const PreferencesStore& p, const QString& key)
    {
        const std::optional<qint64> value = p.getInt(key);
        if (!value) {
            return std::nullopt;
        }
        // Higher bits are dropped and negative numbers wrap: -1 reads as 0xFFFFFFFF. write()
        // stores the value as a non-negative 64-bit number, which comes back unchanged.
        return quint32(quint64(*value) & 0xFFFFFFFFu);
    }
    static std::optional<QVariant> write(quint32 value) { return QVariant(qint64(value)); }
};

template <>
struct StoredValue<AppThemePreference> {
    static std::optional<AppThemePreference> read(const PreferencesStore& p, const QString& key)
    {
        const std::optional<QString> text = p.getString(key);
        if (!text) {
            return std::nullopt;
        }
        return AppThemePreference::fromStorage(text);
    }
    static std::optional<QVariant> write(AppThemePreference value)
    {
        return QVariant(value.storageValue());
    }
};

// The outer optional tells whether the key was there, the inner one is the setting itself, which
// may be unset.
template <>
struct StoredValue<std::optional<QString>> {
    static std::optional<std::optional<QString>> read(const PreferencesStore& p, const QString& key)
    {
        const std::optional<QString> text = p.getString(key);
        if (!text) {
            return std::nullopt;
        }
        // Building the inner optional in place makes it plain that the outer one is engaged, so
        // load() takes the value as found.
        return std::optional<std::optional<QString>>(std::in_place, text);
    }
    static std::optional<QVariant> write(const std::optional<QString>& value)
    {
        // An unset value removes its key, so the next load() finds nothing there and keeps the
        // field's default.
        return value ? std::optional<QVariant>(*value) : std::nullopt;
    }
};

// One stored key in the order the keys are written: a field's key, or a legacy key (no field)
// that saving removes.
struct StoredKey {
    QString key;
    std::optional<AppSettingsField> field;
};

// Legacy keys are held back until the run of fields that have them ends. With fields A and B
// having legacy keys a and b, followed by C without one, the order is A, B, a, b, C.
const QList<StoredKey>& storedKeys()
{
    static const QList<StoredKey> keys = [] {
        QList<StoredKey> all;
        QStringList pendingLegacy;
        forEachAppSettingsField([&]<AppSettingsField F>() {
            const QString& legacy = AppSettingsStore::legacyKeyOf(F);
            if (legacy.isEmpty()) {
                for (const QString& key : std::as_const(pendingLegacy)) {
                    all.append({key, std::nullopt});
                }
                pendingLegacy.clear();
            } else {
                pendingLegacy.append(legacy);
            }
            all.append({AppSettingsStore::keyOf(F), F});
        });
        // Needed when the last field has a legacy key: no later field would then flush the ones
        // still waiting.
        for (const QString& key : std::as_const(pendingLegacy)) {
            all.append({key, std::nullopt});
        }
        return all;
    }();
    return keys;
}

} // namespace

AppSettingsStore::AppSettingsStore(PreferencesStore& preferences)
    : m_preferences(preferences)
{}

// The enum value is the array index, so the fields must be numbered from 0 to below
// appSettingsFieldCount.
const QString& AppSettingsStore::keyOf(AppSettingsField field)
{
    static const auto keys = [] {
        std::array<QString, appSettingsFieldCount> all;
        forEachAppSettingsField([&all]<AppSettingsField F>() {
            all[std::size_t(F)] = QString::fromLatin1(AppSettingsFieldInfo<F>::key);
        });
        return all;
    }();
    return keys[std::size_t(field)];
}

// Empty for a field without a legacy key, which storedKeys() relies on to tell the two kinds
// apart.
const QString& AppSettingsStore::legacyKeyOf(AppSettingsField field)
{
    static const auto keys = [] {
        std::array<QString, appSettingsFieldCount> all;
        forEachAppSettingsField([&all]<AppSettingsField F>() {
            if constexpr (AppSettingsFieldInfo<F>::legacyEdgeKey != nullptr) {
                all[std::size_t(F)] = QString::fromLatin1(AppSettingsFieldInfo<F>::legacyEdgeKey);
            }
        });
        return all;
    }();
    return keys[std::size_t(field)];
}

// Includes the legacy keys, so reset() removes those as well.
const QStringList& AppSettingsStore::allKeys()
{
    static const QStringList keys = [] {
        QStringList all;
        for (const StoredKey& stored : storedKeys()) {
            all.append(stored.key);
        }
        return all;
    }();
    return keys;
}

AppSettings AppSettingsStore::load() const
{
    AppSettingsFields fields;
    // Fields for which nothing is stored keep the value that AppSettingsFields starts with.
    forEachAppSettingsField([&]<AppSettingsField F>() {
        using Info = AppSettingsFieldInfo<F>;
        auto& field = fields.*Info::member;
        if (auto stored = StoredValue<typename Info::Type>::read(m_preferences, keyOf(F))) {
            field = *std::move(stored);
            // Leaves the lambda for this field only; the walk goes on with the next. A current key
            // thus wins over a legacy one that is still stored.
            return;
        }
        // Decided at compile time, so a field without a legacy key needs no rule that accepts a
        // double.
        if constexpr (Info::legacyEdgeKey != nullptr) {
            if (const std::optional<double> edge = m_preferences.getDouble(legacyKeyOf(F))) {
                // The converted number passes through the field's own rule before it is kept.
                field = Info::rule(*edge / legacyEdgeToWidthFactor);
            }
        }
    });
    return AppSettings(fields);
}

void AppSettingsStore::save(const AppSettings& settings)
{
    // Gathered by field number first, because the writes below follow the order of storedKeys(),
    // where legacy keys stand between the fields.
    std::array<std::optional<QVariant>, appSettingsFieldCount> values;
    forEachAppSettingsField([&]<AppSettingsField F>() {
        values[std::size_t(F)] = StoredValue<AppSettingsFieldType<F>>::write(settings.value<F>());
    });
    QList<PreferenceWrite> writes;
    writes.reserve(storedKeys().size());
    for (const StoredKey& stored : storedKeys()) {
        // A legacy key has no field and gets no value, which removes it. Once saved, an old value
        // can't return through the fallback in load().
        writes.append(
            {stored.key, stored.field ? values[std::size_t(*stored.field)] : std::nullopt});
    }
    // All changes go in one write() call, and a failure reaches the caller as an exception, not as
    // a return value.
    if (!m_preferences.write(writes)) {
        throw std::runtime_error("could not write the settings");
    }
}

// Removes the keys instead of writing defaults, so a later load() takes whatever defaults the
// program then has.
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
