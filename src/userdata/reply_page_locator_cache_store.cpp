/*
 * Keeps the cache entries as one JSON text under a single preference key, with a format version
 * beside the list. save encodes on a worker thread and then stores the text, while load reads and
 * decodes on the caller's thread. Reading is lenient and gives an empty or shorter list for what
 * it cannot use; a refused write or removal throws.
 */
#include "userdata/reply_page_locator_cache_store.h"

#include "models/model_parsing.h"
#include "userdata/preferences_store.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

ReplyPageLocatorCacheStore::ReplyPageLocatorCacheStore(PreferencesStore& preferences)
    : m_preferences(preferences)
{}

QList<ReplyPageLocatorCacheEntry> ReplyPageLocatorCacheStore::load() const
{
    const std::optional<QString> text = m_preferences.getString(preferenceKey);
    if (!text) {
        return {};
    }
    return decode(*text);
}

QCoro::Task<> ReplyPageLocatorCacheStore::save(QList<ReplyPageLocatorCacheEntry> entries)
{
    // A full cache takes milliseconds to write out: that is done on a worker thread, and only
    // the finished text is handed to the preferences store here. The store outlives the saves.
    PreferencesStore& preferences = m_preferences;
    // The list is moved into the job and encode needs no object, so the worker shares nothing with
    // this store.
    QFuture<QString> encoding = QtConcurrent::run(
        [entries = std::move(entries)] { return QString::fromUtf8(encode(entries)); });
    const QString text = co_await std::move(encoding);
    if (!preferences.setString(preferenceKey, text)) {
        throw std::runtime_error("could not write the reply locate cache");
    }
}

void ReplyPageLocatorCacheStore::clear()
{
    // Removes the key instead of storing an empty list; load gives an empty list for a missing key
    // as well.
    if (!m_preferences.remove(preferenceKey)) {
        throw std::runtime_error("could not remove the reply locate cache");
    }
}

QByteArray ReplyPageLocatorCacheStore::encode(const QList<ReplyPageLocatorCacheEntry>& entries)
{
    Json list = Json::array();
    for (const ReplyPageLocatorCacheEntry& entry : entries) {
        list.push_back(entry.toJson());
    }
    Json root = Json::object();
    root["version"] = formatVersion;
    root["entries"] = std::move(list);
    return json::dump(root);
}

QList<ReplyPageLocatorCacheEntry> ReplyPageLocatorCacheStore::decode(const QString& text)
{
    if (text.isEmpty()) {
        return {};
    }
    try {
        const Json root = json::tryParse(text.toUtf8());
        if (root.is_discarded() || !root.is_object()) {
            return {};
        }
        // Entries of another format version are dropped as a whole, not converted, so changing
        // formatVersion empties existing caches at the next load.
        if (model_parsing::parseInt(json::member(root, "version"), 0) != formatVersion) {
            return {};
        }
        const Json& list = json::member(root, "entries");
        if (!list.is_array()) {
            return {};
        }
        QList<ReplyPageLocatorCacheEntry> entries;
        for (const Json& item : list) {
            // An entry that fromJson turns down is left out alone; the others keep their stored
            // order.
            if (std::optional<ReplyPageLocatorCacheEntry> entry =
                    ReplyPageLocatorCacheEntry::fromJson(item)) {
                entries.append(std::move(*entry));
            }
        }
        return entries;
    } catch (const std::exception&) {
        // An exception part-way also discards the entries collected so far.
        return {};
    }
}
