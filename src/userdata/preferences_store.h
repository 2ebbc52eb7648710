#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// One change of a batch: a value to store, or absent to remove the key.
struct PreferenceWrite {
    QString key;
    std::optional<QVariant> value;
};

// A key-value store of user preferences. Writes take effect at once for later reads and reach
// storage in call order.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    virtual bool containsKey(const QString& key) const = 0;
    virtual QStringList keys() const = 0;
    // The stored value as written, or an invalid QVariant.
    virtual QVariant value(const QString& key) const = 0;
    // Answers false when the value could not be stored.
    virtual bool setValue(const QString& key, const QVariant& value) = 0;
    virtual bool remove(const QString& key) = 0;
    // Applies the changes in order as one write to storage; false when they could not be
    // stored. This one writes them one by one.
    virtual bool write(const QList<PreferenceWrite>& writes);

    // Typed reads answer absent for a missing key or a value of another kind.
    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    bool setString(const QString& key, const QString& value) { return setValue(key, value); }
    bool setBool(const QString& key, bool value) { return setValue(key, value); }
    bool setInt(const QString& key, qint64 value) { return setValue(key, value); }
    bool setDouble(const QString& key, double value) { return setValue(key, value); }
    bool setStringList(const QString& key, const QStringList& value)
    {
        return setValue(key, value);
    }
};
