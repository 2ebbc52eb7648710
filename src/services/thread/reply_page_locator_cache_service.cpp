#include "services/thread/reply_page_locator_cache_service.h"

#include "models/model_parsing.h"
#include "userdata/reply_page_locator_cache_store.h"
#include "utils/clock.h"
#include "utils/detach.h"
#include "utils/text_rules.h"

#include <QPointer>

#include <algorithm>

ReplyPageLocatorCacheService::ReplyPageLocatorCacheService(PreferencesStore& preferences,
                                                           QObject* parent)
    : ReplyPageLocatorCacheService(std::make_unique<ReplyPageLocatorCacheStore>(preferences),
                                   Clock::system(), defaultSaveDelay, parent)
{}

ReplyPageLocatorCacheService::ReplyPageLocatorCacheService(
    std::unique_ptr<ReplyPageLocatorCacheStore> store, const Clock& clock,
    std::chrono::milliseconds saveDelay, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_clock(clock)
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelay);
    connect(&m_saveTimer, &QTimer::timeout, this,
            [this] { detach(saveNow(), this, QStringLiteral("save the reply locate cache")); });
}

ReplyPageLocatorCacheService::~ReplyPageLocatorCacheService() = default;

QString ReplyPageLocatorCacheService::cacheKey(const QString& pid, const QString& tid)
{
    return text::trimmed(tid) + QLatin1Char('|') + text::trimmed(pid);
}

QList<ReplyPageLocatorCacheEntry> ReplyPageLocatorCacheService::entries() const
{
    return QList<ReplyPageLocatorCacheEntry>(m_order.begin(), m_order.end());
}

QCoro::Task<> ReplyPageLocatorCacheService::ensureInitialized()
{
    if (!m_initialization.isValid()) {
        m_initialization = SharedTask<void>(load());
    }
    const SharedTask<void> initialization = m_initialization;
    co_await initialization;
}

QCoro::Task<> ReplyPageLocatorCacheService::load()
{
    const QList<ReplyPageLocatorCacheEntry> stored = m_store->load();
    m_order.clear();
    m_index.clear();
    // A later duplicate replaces an earlier one and takes its later position.
    for (const ReplyPageLocatorCacheEntry& entry : stored) {
        removeKey(cacheKey(entry.targetPid, entry.tid));
        insertLatest(entry);
    }
    dropOldestBeyond(m_maxEntries);
    m_loaded = true;
    co_return;
}

QCoro::Task<> ReplyPageLocatorCacheService::configureMaxEntries(int maxEntries)
{
    // A limit of 0 would leave no room for a new entry.
    const int limit = std::max(1, maxEntries);
    // A limit given before the stored entries are read is the one they are cut to; the default
    // would drop those beyond it for good.
    if (!m_initialization.isValid()) {
        m_maxEntries = limit;
    }
    co_await ensureInitialized();
    if (limit == m_maxEntries) {
        co_return;
    }
    m_maxEntries = limit;
    dropOldestBeyond(limit);
    scheduleSave();
}

QCoro::Task<std::optional<ReplyPageLocatorCacheEntry>>
ReplyPageLocatorCacheService::findExact(QString pid, QString tid)
{
    co_await ensureInitialized();
    const auto found = m_index.constFind(cacheKey(pid, tid));
    if (found == m_index.constEnd()) {
        co_return std::nullopt;
    }
    co_return refresh(found.value());
}

QCoro::Task<std::optional<ReplyPageLocatorCacheEntry>>
ReplyPageLocatorCacheService::findNearestInThread(QString pid, QString tid)
{
    co_await ensureInitialized();
    const QString thread = text::trimmed(tid);
    const std::optional<qint64> target = model_parsing::parseIntegerLiteral(text::trimmed(pid));
    if (thread.isEmpty() || !target) {
        co_return std::nullopt;
    }
    std::optional<Order::iterator> best;
    quint64 bestDistance = 0;
    for (auto it = m_order.begin(); it != m_order.end(); ++it) {
        if (it->tid != thread) {
            continue;
        }
        const std::optional<qint64> number = model_parsing::parseIntegerLiteral(it->targetPid);
        if (!number) {
            continue;
        }
        // Unsigned difference: no overflow even between the extremes of qint64.
        const quint64 distance = *number > *target ? quint64(*number) - quint64(*target)
                                                   : quint64(*target) - quint64(*number);
        if (!best || distance < bestDistance ||
            (distance == bestDistance && it->updatedAtEpochMs > (*best)->updatedAtEpochMs)) {
            best = it;
            bestDistance = distance;
        }
    }
    if (!best) {
        co_return std::nullopt;
    }
    co_return refresh(*best);
}

QCoro::Task<> ReplyPageLocatorCacheService::put(std::optional<QString> message,
                                                QString resolutionType, int resolvedPage,
                                                QString pid, QString tid)
{
    co_await ensureInitialized();
    ReplyPageLocatorCacheEntry entry;
    entry.tid = text::trimmed(tid);
    entry.targetPid = text::trimmed(pid);
    if (entry.tid.isEmpty() || entry.targetPid.isEmpty() || resolvedPage <= 0) {
        co_return;
    }
    entry.resolvedPage = resolvedPage;
    entry.resolutionType = std::move(resolutionType);
    entry.message = std::move(message);
    entry.updatedAtEpochMs = m_clock.nowMs();
    removeKey(cacheKey(entry.targetPid, entry.tid));
    dropOldestBeyond(m_maxEntries - 1);
    insertLatest(std::move(entry));
    scheduleSave();
}

QCoro::Task<int> ReplyPageLocatorCacheService::clearBefore(QDateTime time)
{
    co_await ensureInitialized();
    const qint64 cutoff = time.toMSecsSinceEpoch();
    int removed = 0;
    for (auto it = m_order.begin(); it != m_order.end();) {
        if (it->updatedAtEpochMs < cutoff) {
            m_index.remove(cacheKey(it->targetPid, it->tid));
            it = m_order.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    co_await flush();
    co_return removed;
}

QCoro::Task<> ReplyPageLocatorCacheService::clearAll()
{
    co_await ensureInitialized();
    m_order.clear();
    m_index.clear();
    // A save in flight still holds the old entries; removing the key before it lands would let
    // it bring them back.
    if (m_saving.isValid() && !m_saving.isDone()) {
        const SharedTask<void> saving = m_saving;
        QPointer<ReplyPageLocatorCacheService> self(this);
        try {
            co_await saving;
        } catch (const std::exception&) {
            // That save's own callers hear of its failure.
        }
        if (!self) {
            co_return;
        }
    }
    m_store->clear();
}

QCoro::Task<> ReplyPageLocatorCacheService::flush()
{
    co_await ensureInitialized();
    m_saveTimer.stop();
    co_await saveNow();
}

void ReplyPageLocatorCacheService::insertLatest(ReplyPageLocatorCacheEntry entry)
{
    const QString key = cacheKey(entry.targetPid, entry.tid);
    m_order.push_back(std::move(entry));
    m_index.insert(key, std::prev(m_order.end()));
}

void ReplyPageLocatorCacheService::removeKey(const QString& key)
{
    const auto found = m_index.constFind(key);
    if (found == m_index.constEnd()) {
        return;
    }
    m_order.erase(found.value());
    m_index.erase(found);
}

void ReplyPageLocatorCacheService::dropOldestBeyond(int count)
{
    while (!m_order.empty() && int(m_order.size()) > std::max(0, count)) {
        m_index.remove(cacheKey(m_order.front().targetPid, m_order.front().tid));
        m_order.pop_front();
    }
}

ReplyPageLocatorCacheEntry ReplyPageLocatorCacheService::refresh(Order::iterator it)
{
    *it = it->copyWith(m_clock.nowMs());
    m_order.splice(m_order.end(), m_order, it);
    scheduleSave();
    return *it;
}

void ReplyPageLocatorCacheService::scheduleSave()
{
    m_saveTimer.start();
}

QCoro::Task<> ReplyPageLocatorCacheService::saveNow()
{
    if (m_saving.isValid() && !m_saving.isDone()) {
        // The running saves go round once more, so they finish only with this state saved.
        m_saveAgain = true;
        const SharedTask<void> saving = m_saving;
        co_await saving;
        co_return;
    }
    m_saving = SharedTask<void>(runSaves());
    const SharedTask<void> saving = m_saving;
    co_await saving;
}

QCoro::Task<> ReplyPageLocatorCacheService::runSaves()
{
    QPointer<ReplyPageLocatorCacheService> self(this);
    do {
        m_saveAgain = false;
        QCoro::Task<> save = m_store->save(entries());
        co_await std::move(save);
        if (!self) {
            co_return;
        }
    } while (m_saveAgain);
}
