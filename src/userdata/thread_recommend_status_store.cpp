/*
 * Keeps the records in m_records, which is filled once from the JSON text in the preferences.
 * read() and write() first await ensureInitialized(), which starts load() or joins the one already
 * begun, and then work on the map alone. After a change, write() calls save() to replace the
 * stored text. The preferences store is asked for through the accessor at each load and save, so
 * it can be swapped.
 */
#include "userdata/thread_recommend_status_store.h"

#include "userdata/preferences_store.h"
#include "userdata/settings_preferences_store.h"
#include "utils/clock.h"
#include "utils/text_rules.h"

#include <QDebug>

#include <memory>

ThreadRecommendStatusStore::ThreadRecommendStatusStore(PreferencesAccessor preferences)
    : ThreadRecommendStatusStore(std::move(preferences), Clock::system())
{}

// Only a reference to the clock is kept, so the clock must outlive the store.
ThreadRecommendStatusStore::ThreadRecommendStatusStore(PreferencesAccessor preferences,
                                                       const Clock& clock)
    : m_preferences(std::move(preferences))
    , m_clock(clock)
{}

ThreadRecommendStatusStore& ThreadRecommendStatusStore::instance()
{
    static ThreadRecommendStatusStore store([]() -> PreferencesStore* {
        // Made by the accessor's first call, so binding another accessor before the store is first
        // used means this file is not opened here.
        static std::unique_ptr<PreferencesStore> ownFile;
        if (!ownFile) {
            ownFile = std::make_unique<SettingsPreferencesStore>();
        }
        return ownFile.get();
    });
    return store;
}

void ThreadRecommendStatusStore::setPreferencesAccessor(PreferencesAccessor preferences)
{
    m_preferences = std::move(preferences);
    // Without this reset, ensureInitialized() would take the old load for done and the emptied map
    // would pass for the new store's content.
    m_loading = SharedTask<void>();
    m_records.clear();
}

QCoro::Task<> ThreadRecommendStatusStore::ensureInitialized()
{
    if (!m_loading.isValid()) {
        m_loading = SharedTask<void>(load());
    }
    // The local copy keeps this wait on the load it began with, even if setPreferencesAccessor()
    // replaces m_loading meanwhile.
    const SharedTask<void> loading = m_loading;
    co_await loading;
}

QCoro::Task<> ThreadRecommendStatusStore::load()
{
    m_records.clear();
    try {
        PreferencesStore* preferences = m_preferences ? m_preferences() : nullptr;
        const std::optional<QString> stored =
            preferences ? preferences->getString(preferenceKey) : std::nullopt;
        if (!stored || stored->isEmpty()) {
            co_return;
        }
        const Json root = json::parse(stored->toUtf8());
        if (!root.is_object()) {
            co_return;
        }
        for (const auto& [key, value] : root.items()) {
            const QString tid = text::trimmed(json::toQString(key));
            if (tid.isEmpty() || !value.is_object()) {
                continue;
            }
            const ThreadRecommendStatusSnapshot snapshot =
                ThreadRecommendStatusSnapshot::fromJson(value);
            // Takes in just the two states that write() stores; a record with another state is
            // gone from the stored text after the next save.
            if (snapshot.state == ThreadRecommendState::recommended ||
                snapshot.state == ThreadRecommendState::notRecommended) {
                m_records.insert(tid, snapshot);
            }
        }
    } catch (const std::exception& error) {
        // An error midway would otherwise leave the records read before it as a partial map.
        m_records.clear();
        qWarning().noquote() << "Failed to load the thread recommend states:" << error.what();
    }
}

QCoro::Task<std::optional<ThreadRecommendStatusSnapshot>>
ThreadRecommendStatusStore::read(QString tid)
{
    auto loading = ensureInitialized();
    co_await std::move(loading);
    tid = text::trimmed(tid);
    const auto it = m_records.constFind(tid);
    if (tid.isEmpty() || it == m_records.cend()) {
        co_return std::nullopt;
    }
    co_return *it;
}

QCoro::Task<> ThreadRecommendStatusStore::write(ThreadRecommendState state, QString tid)
{
    // The load must come first: save() writes out the whole map, so saving before it would replace
    // the stored records with just this one.
    auto loading = ensureInitialized();
    co_await std::move(loading);
    tid = text::trimmed(tid);
    if (tid.isEmpty()) {
        co_return;
    }
    if (state == ThreadRecommendState::recommended ||
        state == ThreadRecommendState::notRecommended) {
        m_records.insert(tid, ThreadRecommendStatusSnapshot{state, m_clock.now()});
    } else {
        m_records.remove(tid);
    }
    save();
}

// A refused write is only logged; the change stays in m_records and goes out with the next save.
void ThreadRecommendStatusStore::save()
{
    Json root = Json::object();
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
        root[json::toStd(it.key())] = it.value().toJson();
    }
    PreferencesStore* preferences = m_preferences ? m_preferences() : nullptr;
    if (!preferences || !preferences->setString(preferenceKey, json::dumpToString(root))) {
        qWarning().noquote() << "Failed to save the thread recommend states: the preferences "
                                "store refused the write";
    }
}
