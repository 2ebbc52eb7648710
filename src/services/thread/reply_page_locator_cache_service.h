#pragma once

#include "models/thread/reply_page_locator_cache_entry.h"
#include "utils/shared_task.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <list>
#include <memory>
#include <optional>

class Clock;
class PreferencesStore;
class ReplyPageLocatorCacheStore;

// The reply page locator's remembered answers: a least-recently-used map keyed by thread and
// reply, bounded by a configurable size and saved, debounced, into the preferences store.
class ReplyPageLocatorCacheService final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultSaveDelay{350};
    static constexpr int defaultMaxEntries = 1024;

    explicit ReplyPageLocatorCacheService(PreferencesStore& preferences, QObject* parent = nullptr);
    ReplyPageLocatorCacheService(std::unique_ptr<ReplyPageLocatorCacheStore> store,
                                 const Clock& clock, std::chrono::milliseconds saveDelay,
                                 QObject* parent = nullptr);
    ~ReplyPageLocatorCacheService() override;

    // The one load from the store; every call waits for the same load.
    QCoro::Task<> ensureInitialized();
    bool isLoaded() const { return m_loaded; }

    // A new limit drops the oldest entries beyond it and schedules a save. Limits below 1
    // count as 1.
    QCoro::Task<> configureMaxEntries(int maxEntries);
    QCoro::Task<std::optional<ReplyPageLocatorCacheEntry>> findExact(QString pid, QString tid);
    // The entry of the thread whose target pid is numerically closest to pid.
    QCoro::Task<std::optional<ReplyPageLocatorCacheEntry>> findNearestInThread(QString pid,
                                                                               QString tid);
    // Ignored for an empty tid or pid or a page below 1.
    QCoro::Task<> put(std::optional<QString> message, QString resolutionType, int resolvedPage,
                      QString pid, QString tid);
    // Removes the entries last used before the time; completes once that is saved.
    QCoro::Task<int> clearBefore(QDateTime time);
    QCoro::Task<> clearAll();
    // Saves now instead of after the delay; completes once the current entries are saved.
    QCoro::Task<> flush();

    int maxEntries() const { return m_maxEntries; }
    int size() const { return int(m_order.size()); }
    // The entries from least to most recently used.
    QList<ReplyPageLocatorCacheEntry> entries() const;

    static QString cacheKey(const QString& pid, const QString& tid);

private:
    using Order = std::list<ReplyPageLocatorCacheEntry>;

    QCoro::Task<> load();
    void insertLatest(ReplyPageLocatorCacheEntry entry);
    void removeKey(const QString& key);
    void dropOldestBeyond(int count);
    ReplyPageLocatorCacheEntry refresh(Order::iterator it);
    void scheduleSave();
    QCoro::Task<> saveNow();
    QCoro::Task<> runSaves();

    std::unique_ptr<ReplyPageLocatorCacheStore> m_store;
    const Clock& m_clock;
    Order m_order;
    QHash<QString, Order::iterator> m_index;
    SharedTask<void> m_initialization;
    QTimer m_saveTimer;
    SharedTask<void> m_saving;
    bool m_saveAgain = false;
    bool m_loaded = false;
    int m_maxEntries = defaultMaxEntries;
};
