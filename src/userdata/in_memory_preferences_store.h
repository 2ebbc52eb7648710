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
        if (m_failWrites) {
            return false;
        }
        m_values.insert(key, value);
        return true;
    }
    bool remove(const QString& key) override
    {
        if (m_failWrites) {
            return false;
        }
        m_values.remove(key);
        return true;
    }

    // Makes every later write fail, as a full disk would.
    void setFailWrites(bool fail) { m_failWrites = fail; }

private:
    QMap<QString, QVariant> m_values;
    bool m_failWrites = false;
};
