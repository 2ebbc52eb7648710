/*
 * Holds the pinned thread as a list of at most one element and mirrors it as a JSON array in the
 * preferences. The constructor starts the load; add and remove wait for it first, because it
 * clears the list and would wipe out what they set. They then change the list, write it and
 * notify, while the queries answer from the list at once.
 */
#include "userdata/pinned_thread_shortcut_store.h"

#include "userdata/preferences_store.h"
#include "utils/text_rules.h"

#include <QDebug>

#include <stdexcept>

PinnedThreadShortcutStore::PinnedThreadShortcutStore(PreferencesStore& preferences, QObject* parent)
    : ChangeNotifier(parent)
    , m_preferences(preferences)
{
    m_load = SharedTask<void>(loadFromPreferences());
}

QCoro::Task<> PinnedThreadShortcutStore::ensureInitialized()
{
    auto load = m_load.get();
    co_await std::move(load);
}

std::optional<PinnedThreadShortcut> PinnedThreadShortcutStore::currentShortcut() const
{
    if (m_shortcuts.isEmpty()) {
        return std::nullopt;
    }
    return m_shortcuts.first();
}

bool PinnedThreadShortcutStore::isPinned(const QString& tid) const
{
    const QString wanted = text::trimmed(tid);
    return !m_shortcuts.isEmpty() && m_shortcuts.first().tid == wanted;
}

QCoro::Task<> PinnedThreadShortcutStore::add(PinnedThreadShortcut shortcut)
{
    auto load = ensureInitialized();
    co_await std::move(load);
    const QString tid = text::trimmed(shortcut.tid);
    if (tid.isEmpty()) {
        co_return;
    }
    QString title = text::trimmed(shortcut.title);
    if (title.isEmpty()) {
        title = PinnedThreadShortcut::fallbackTitle(tid);
    }
    // Replaces whatever was pinned. Pinning the same thread again is not a special case: it is
    // written and announced too, which lets a new title through.
    m_shortcuts = {PinnedThreadShortcut{tid, title}};
    // When the write fails, persist notifies the listeners itself and throws, so the call below is
    // skipped and they hear of the change once either way. The list in memory keeps the new pin.
    persist();
    notifyListeners();
}

QCoro::Task<> PinnedThreadShortcutStore::remove(QString tid)
{
    auto load = ensureInitialized();
    co_await std::move(load);
    const QString wanted = text::trimmed(tid);
    const qsizetype removed = m_shortcuts.removeIf(
        [&wanted](const PinnedThreadShortcut& shortcut) { return shortcut.tid == wanted; });
    if (removed == 0) {
        co_return;
    }
    persist();
    notifyListeners();
}

QCoro::Task<> PinnedThreadShortcutStore::loadFromPreferences()
{
    m_shortcuts.clear();
    try {
        const auto stored = m_preferences.getString(preferenceKey);
        if (stored && !stored->isEmpty()) {
            const Json decoded = json::parse(stored->toUtf8());
            if (decoded.is_array()) {
                for (const Json& element : decoded) {
                    if (!element.is_object()) {
                        continue;
                    }
                    const auto shortcut = PinnedThreadShortcut::fromJson(element);
                    if (!shortcut.tid.isEmpty()) {
                        // The first object with a tid wins and the rest of a longer list is
                        // ignored.
                        m_shortcuts = {shortcut};
                        break;
                    }
                }
            }
        }
    } catch (const std::exception&) {
        // Stored text that cannot be parsed counts as no pin, so those waiting for the load are
        // not handed its exception.
        m_shortcuts.clear();
    }
    notifyListeners();
    co_return;
}

void PinnedThreadShortcutStore::persist()
{
    Json list = Json::array();
    for (const auto& shortcut : std::as_const(m_shortcuts)) {
        list.push_back(shortcut.toJson());
    }
    if (!m_preferences.setString(preferenceKey, json::dumpToString(list))) {
        // Listeners still see what the store holds now; the caller hears of the failure.
        qWarning().noquote() << "Failed to store the pinned thread shortcut";
        notifyListeners();
        throw std::runtime_error("could not store the pinned thread shortcut");
    }
}
