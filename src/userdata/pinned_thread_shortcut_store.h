#pragma once

#include "models/thread_list/pinned_thread_shortcut.h"
#include "utils/change_notifier.h"
#include "utils/shared_task.h"

#include <QCoro/QCoroTask>

#include <optional>

class PreferencesStore;

// Holds at most one pinned thread, kept under "pinned_thread_shortcuts". Listeners hear of the
// load and of every add or remove that changed something.
class PinnedThreadShortcutStore final : public ChangeNotifier {
    Q_OBJECT

public:
    static inline const QString preferenceKey = QStringLiteral("pinned_thread_shortcuts");

    // Starts loading at once.
    explicit PinnedThreadShortcutStore(PreferencesStore& preferences, QObject* parent = nullptr);

    // The one load; every call waits for the same one. Never fails.
    QCoro::Task<> ensureInitialized();

    // Answer from memory; before the load ends there is no shortcut.
    std::optional<PinnedThreadShortcut> currentShortcut() const;
    bool isPinned(const QString& tid) const;

    // Pin in place of any other; a blank tid changes nothing. Throws when the write fails.
    QCoro::Task<> add(PinnedThreadShortcut shortcut);
    // Unpins tid when it is the pinned one. Throws when the write fails.
    QCoro::Task<> remove(QString tid);

private:
    QCoro::Task<> loadFromPreferences();
    void persist();

    PreferencesStore& m_preferences;
    QList<PinnedThreadShortcut> m_shortcuts;
    SharedTask<void> m_load;
};
