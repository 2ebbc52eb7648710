#pragma once

#include "userdata/preferences_store.h"

#include <QMap>

#include <memory>

class SettingsFileWriter;

// Preferences in an INI file. Every value is read once when the store is made and kept in
// memory; reads never touch the disk and see writes at once. Writes go to the file on a
// background thread (SettingsFileWriter), one file write per call, so neither a single value
// nor a batch makes the caller wait for the disk. Destroying the store waits for the file.
class SettingsPreferencesStore final : public PreferencesStore {
public:
    // The program's own file in the platform's configuration folder.
    SettingsPreferencesStore();
    explicit SettingsPreferencesStore(const QString& iniPath);
    ~SettingsPreferencesStore() override;

    bool containsKey(const QString& key) const override;
    QStringList keys() const override;
    QVariant value(const QString& key) const override;
    // These answer false when the file is known not to take writes (the last write failed);
    // the value is kept in memory all the same.
    bool setValue(const QString& key, const QVariant& value) override;
    bool remove(const QString& key) override;
    bool write(const QList<PreferenceWrite>& writes) override;

    // Waits until every write so far is in the file; false when one failed.
    bool flush();
    // Writes to the file so far.
    int fileWrites() const;

private:
    void load(const QString& iniPath);

    QMap<QString, QVariant> m_values;
    std::unique_ptr<SettingsFileWriter> m_writer;
};
