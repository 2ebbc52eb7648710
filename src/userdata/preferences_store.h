#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// A key-value store of user preferences. Writes take effect at once and in call order.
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
