#pragma once

#include "userdata/preferences_store.h"

#include <QMap>

// Keeps preferences in memory only; used by tests.
class InMemoryPreferencesStore final : public PreferencesStore {
public:
    bool containsKey(const QString& key) const override { return m_values.contains(key); }
    QStringList keys() const override { return m_values.keys(); }
    QVariant value(const QString& key) const override { return m_values.value(key); }
    bool setValue(const QString& key, const QVariant& value) override
    {
        return write({{key, value}});
    }
    bool remove(const QString& key) override { return write({{key, std::nullopt}}); }
    bool write(const QList<PreferenceWrite>& writes) override
    {
        if (m_failWrites) {
            return false;
        }
        ++m_writeCount;
        for (const PreferenceWrite& change : writes) {
            if (change.value) {
                m_values.insert(change.key, *change.value);
            } else {
                m_values.remove(change.key);
            }
        }
        return true;
    }

    // Makes every later write fail, as a full disk would.
    void setFailWrites(bool fail) { m_failWrites = fail; }
    // Writes to storage so far: a batch counts once.
    int writeCount() const { return m_writeCount; }

private:
    QMap<QString, QVariant> m_values;
    bool m_failWrites = false;
    int m_writeCount = 0;
};
