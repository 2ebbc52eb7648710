#include "userdata/settings_preferences_store.h"

#include <QCoreApplication>
#include <QUrl>

// Keys contain dots and may contain slashes; QSettings treats "/" as a group separator and
// would fold keys, so every key is stored percent-encoded.
namespace {

QString encodeKey(const QString& key)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(key, "._-"));
}

QString decodeKey(const QString& key)
{
    return QUrl::fromPercentEncoding(key.toLatin1());
}

} // namespace

SettingsPreferencesStore::SettingsPreferencesStore()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                 QCoreApplication::applicationName())
{}

SettingsPreferencesStore::SettingsPreferencesStore(const QString& iniPath)
    : m_settings(iniPath, QSettings::IniFormat)
{}

bool SettingsPreferencesStore::containsKey(const QString& key) const
{
    return m_settings.contains(encodeKey(key));
}

QStringList SettingsPreferencesStore::keys() const
{
    QStringList result;
    for (const QString& key : m_settings.allKeys()) {
        result.append(decodeKey(key));
    }
    return result;
}

QVariant SettingsPreferencesStore::value(const QString& key) const
{
    return m_settings.value(encodeKey(key));
}

bool SettingsPreferencesStore::setValue(const QString& key, const QVariant& value)
{
    m_settings.setValue(encodeKey(key), value);
    return sync();
}

bool SettingsPreferencesStore::remove(const QString& key)
{
    m_settings.remove(encodeKey(key));
    return sync();
}

bool SettingsPreferencesStore::sync()
{
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}
