/*
 * Serves reads from the m_values map and passes each change on to a SettingsFileWriter. load()
 * fills the map before it makes the writer; setValue() and remove() both go through write(), which
 * updates memory first and then queues the change. The map holds plain keys, the file encoded
 * ones. m_values has no lock, so calls must not overlap across threads.
 */
#include "userdata/settings_preferences_store.h"

#include "userdata/settings_file_writer.h"

#include <QCoreApplication>
#include <QSettings>
#include <QUrl>

// Keys contain dots and may contain slashes; QSettings treats "/" as a group separator and
// would fold keys, so every key is stored percent-encoded.
namespace {

// For example, "a/b" becomes "a%2Fb", which has no slash for QSettings to split on; decodeKey()
// turns it back when the file is loaded.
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
{
    load(QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                   QCoreApplication::applicationName())
             .fileName());
}

SettingsPreferencesStore::SettingsPreferencesStore(const QString& iniPath)
{
    load(iniPath);
}

// Defined here because the unique_ptr needs the complete SettingsFileWriter type, which the header
// only declares.
SettingsPreferencesStore::~SettingsPreferencesStore() = default;

void SettingsPreferencesStore::load(const QString& iniPath)
{
    const QSettings settings(iniPath, QSettings::IniFormat);
    for (const QString& key : settings.allKeys()) {
        m_values.insert(decodeKey(key), settings.value(key));
    }
    m_writer = std::make_unique<SettingsFileWriter>(iniPath);
}

bool SettingsPreferencesStore::containsKey(const QString& key) const
{
    return m_values.contains(key);
}

QStringList SettingsPreferencesStore::keys() const
{
    return m_values.keys();
}

QVariant SettingsPreferencesStore::value(const QString& key) const
{
    return m_values.value(key);
}

bool SettingsPreferencesStore::setValue(const QString& key, const QVariant& value)
{
    return write({{key, value}});
}

bool SettingsPreferencesStore::remove(const QString& key)
{
    return write({{key, std::nullopt}});
}

bool SettingsPreferencesStore::write(const QList<PreferenceWrite>& writes)
{
    QList<PreferenceWrite> encoded;
    encoded.reserve(writes.size());
    for (const PreferenceWrite& change : writes) {
        if (change.value) {
            m_values.insert(change.key, *change.value);
        } else {
            m_values.remove(change.key);
        }
        encoded.append({encodeKey(change.key), change.value});
    }
    m_writer->enqueue(std::move(encoded));
    // Reflects the latest finished file write, or the writer's first check of the file; the batch
    // just queued may still be waiting, and flush() waits for it.
    return !m_writer->failed();
}

bool SettingsPreferencesStore::flush()
{
    return m_writer->flush();
}

int SettingsPreferencesStore::fileWrites() const
{
    return m_writer->fileWrites();
}
