#pragma once

#include "userdata/preferences_store.h"

#include <QSettings>

// Preferences in an INI file through QSettings; every write is synced at once.
class SettingsPreferencesStore final : public PreferencesStore {
public:
    // The program's own file in the platform's configuration folder.
    SettingsPreferencesStore();
    explicit SettingsPreferencesStore(const QString& iniPath);

    bool containsKey(const QString& key) const override;
    QStringList keys() const override;
    QVariant value(const QString& key) const override;
    bool setValue(const QString& key, const QVariant& value) override;
    bool remove(const QString& key) override;

private:
    bool sync();

    mutable QSettings m_settings;
};
