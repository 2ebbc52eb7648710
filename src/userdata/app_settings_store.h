#pragma once

#include "models/app_settings.h"

#include <QString>
#include <QStringList>

class PreferencesStore;

// Loads, saves and removes AppSettings under the "settings." preference keys, all from the table
// of fields: each field is stored under its key as a whole number (whole numbers and the seed
// colour), a fraction, a flag or a text (the theme choice and the optional texts).
class AppSettingsStore {
public:
    // The key of each field, named after it: themePreferenceKey, seedColorValueKey, ...
#define PELORAND_APP_SETTINGS_KEY(Type, name, defaultValue, rule, key, ...)                        \
    static inline const QString name##Key = QStringLiteral(key);
    PELORAND_APP_SETTINGS_FIELDS(PELORAND_APP_SETTINGS_KEY)
#undef PELORAND_APP_SETTINGS_KEY

    explicit AppSettingsStore(PreferencesStore& preferences);

    // Missing keys give defaults; a field whose key is missing is read from its legacy key when
    // that is there; every stored value goes through the record's normalisation.
    AppSettings load() const;
    // Writes every field in record order and drops the legacy keys, as one write to storage; an
    // absent text removes its key. Throws std::runtime_error when the store refuses the write.
    void save(const AppSettings& settings);
    // Removes all 27 keys in one write; throws std::runtime_error when the store refuses it.
    void reset();

    static const QString& keyOf(AppSettingsField field);
    // The earlier key of a field, which held the value as an edge length in layout units; empty
    // for a field without one.
    static const QString& legacyKeyOf(AppSettingsField field);

    // The 25 keys in record order; a run of fields with legacy keys is followed by those keys
    // (the two legacy keys come after the target factor's key).
    static const QStringList& allKeys();

private:
    PreferencesStore& m_preferences;
};
