#pragma once

#include "models/thread/thread_recommend_status_snapshot.h"
#include "utils/shared_task.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

class Clock;
class PreferencesStore;

// The recommend states learned per thread, one store for the whole program, kept as one JSON
// object under a preference key. It never reports errors: a broken stored value is dropped.
class ThreadRecommendStatusStore {
public:
    static inline const QString preferenceKey = QStringLiteral("thread_recommend_status_records");

    // Yields the preferences store when the store first needs it.
    using PreferencesAccessor = std::function<PreferencesStore*()>;

    explicit ThreadRecommendStatusStore(PreferencesAccessor preferences);
    ThreadRecommendStatusStore(PreferencesAccessor preferences, const Clock& clock);

    // The program-wide store; until start-up binds it, it uses the program's own preferences
    // file.
    static ThreadRecommendStatusStore& instance();

    // Uses another preferences store from now on; what was loaded is forgotten.
    void setPreferencesAccessor(PreferencesAccessor preferences);

    // The one load; every call waits for the same load.
    QCoro::Task<> ensureInitialized();
    // None for a blank tid or a thread without a learned state.
    QCoro::Task<std::optional<ThreadRecommendStatusSnapshot>> read(QString tid);
    // recommended and notRecommended are stored with the current time, the other states remove
    // the thread; the whole map is then written back.
    QCoro::Task<> write(ThreadRecommendState state, QString tid);

private:
    QCoro::Task<> load();
    void save();

    PreferencesAccessor m_preferences;
    const Clock& m_clock;
    SharedTask<void> m_loading;
    QMap<QString, ThreadRecommendStatusSnapshot> m_records;
};
