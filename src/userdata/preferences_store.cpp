/*
 * Gives the typed reads on top of the raw value of a concrete store, and a plain form of the batch
 * write. The reads check the stored type before converting, since QVariant by itself would turn a
 * value of another kind into a default such as 0 or false, which a caller could not tell from a
 * stored one.
 */
#include "userdata/preferences_store.h"

// Stores that keep only text (INI files) give every value back as a string; the typed reads
// accept the text form of their own kind.

std::optional<QString> PreferencesStore::getString(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString) {
        return v.toString();
    }
    return std::nullopt;
}

std::optional<bool> PreferencesStore::getBool(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool) {
        return v.toBool();
    }
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        // Only these exact lower-case words count; "TRUE" or "1" gives absent.
        if (text == QLatin1String("true")) {
            return true;
        }
        if (text == QLatin1String("false")) {
            return false;
        }
    }
    return std::nullopt;
}

std::optional<qint64> PreferencesStore::getInt(const QString& key) const
{
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        // The whole text must be a decimal number in range: "12" gives 12, while "12.5" and an
        // empty text give absent.
        const qint64 number = v.toString().toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> PreferencesStore::getDouble(const QString& key) const
{
    const QVariant v = value(key);
    switch (v.typeId()) {
    // Whole-number types are not accepted: a stored Int 3 gives absent, though the text "3" gives
    // 3.0.
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double number = v.toString().toDouble(&ok);
        return ok ? std::optional<double>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QStringList> PreferencesStore::getStringList(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QStringList) {
        return v.toStringList();
    }
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList list;
        for (const QVariant& item : v.toList()) {
            // One element that is not text makes the whole list absent, so a caller does not get a
            // shortened list.
            if (item.typeId() != QMetaType::QString) {
                return std::nullopt;
            }
            list.append(item.toString());
        }
        return list;
    }
    return std::nullopt;
}

bool PreferencesStore::write(const QList<PreferenceWrite>& writes)
{
    bool stored = true;
    for (const PreferenceWrite& change : writes) {
        // The call stands left of && so that it runs even after an earlier failure. If the first
        // of three changes fails, the other two are still tried and the answer is false.
        stored =
            (change.value ? setValue(change.key, *change.value) : remove(change.key)) && stored;
    }
    return stored;
}
