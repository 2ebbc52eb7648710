/*
 * Checks a cache of located reply pages that is limited in size, keeps its entries from least to
 * most recently used, and writes them to the preferences after a delay. Two kinds of time are in
 * play: a manual clock stamps the entries, while the save delay passes in real time, so tests poll
 * for scheduled saves or set a delay of one hour to leave saving to explicit calls. A scripted
 * store can hold a save in flight, which lets a test change the cache meanwhile and see which
 * write each change lands in.
 */
#include "services/thread/reply_page_locator_cache_service.h"
#include "support/manual_clock.h"
#include "support/task_runner.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/reply_page_locator_cache_store.h"
#include "utils/detach.h"

#include <QCoro/QCoroSignal>
#include <QTest>

namespace {

using Entry = ReplyPageLocatorCacheEntry;
using namespace std::chrono_literals;

// Emitting the signal wakes only a save that is already waiting. An emission with no one waiting
// is lost, so a test clears held as well when later saves should run through.
class Gate final : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void opened();
};

// Counts saves and, while held, keeps each save in flight until the gate opens.
class ScriptedStore final : public ReplyPageLocatorCacheStore {
public:
    using ReplyPageLocatorCacheStore::ReplyPageLocatorCacheStore;

    QCoro::Task<> save(QList<Entry> entries) override
    {
        // Counted on entry, whereas saved grows only after the write has succeeded. A started
        // count above the size of saved therefore means a save in flight or a failed one.
        ++started;
        // The flag is read once for each save. Opening the gate while it is still true releases
        // this save and stops the next one.
        if (held) {
            co_await qCoro(&gate, &Gate::opened);
        }
        QCoro::Task<> write = ReplyPageLocatorCacheStore::save(entries);
        co_await std::move(write);
        saved.append(entries);
    }

    Gate gate;
    bool held = false;
    int started = 0;
    QList<QList<Entry>> saved;
};

// The target pids in order, joined by blanks.
QString pidsOf(const QList<Entry>& entries)
{
    QStringList pids;
    for (const Entry& entry : entries) {
        pids.append(entry.targetPid);
    }
    return pids.join(QLatin1Char(' '));
}

} // namespace

class TestReplyPageLocatorCacheService final : public QObject {
    Q_OBJECT

private:
    InMemoryPreferencesStore m_preferences;
    ManualClock m_clock;
    // Points into the store owned by m_service, so it is valid only as long as that service lives.
    ScriptedStore* m_store = nullptr;
    std::unique_ptr<ReplyPageLocatorCacheService> m_service;

    // May be called again inside a test to get another delay. The new service replaces the one
    // from init and loads from the same preferences.
    void startService(std::chrono::milliseconds saveDelay = 10ms)
    {
        auto store = std::make_unique<ScriptedStore>(m_preferences);
        // The address has to be taken before the store is moved into the service.
        m_store = store.get();
        m_service =
            std::make_unique<ReplyPageLocatorCacheService>(std::move(store), m_clock, saveDelay);
        runTask(m_service->ensureInitialized());
    }

    void put(const char* pid, int page = 1, const char* tid = "7")
    {
        runTask(m_service->put(std::nullopt, QStringLiteral("exact"), page, QString::fromUtf8(pid),
                               QString::fromUtf8(tid)));
        // Moving the clock after each put gives successive entries stamps one second apart, so
        // their age is never in doubt.
        m_clock.advanceMs(1000);
    }

    std::optional<Entry> nearest(const char* pid, const char* tid = "7")
    {
        return runTask(
            m_service->findNearestInThread(QString::fromUtf8(pid), QString::fromUtf8(tid)));
    }

    // Reads through a store of its own, so it shows what has really been written and not what the
    // service holds in memory.
    QList<Entry> storedEntries() { return ReplyPageLocatorCacheStore(m_preferences).load(); }

private Q_SLOTS:
    void init()
    {
        m_preferences = InMemoryPreferencesStore();
        startService();
    }

    void cleanup()
    {
        if (m_store) {
            // A test may stop while a save is still held. Releasing it first lets the save go on
            // before the reset destroys the store and the gate it waits on.
            m_store->held = false;
            Q_EMIT m_store->gate.opened();
        }
        m_service.reset();
        m_store = nullptr;
    }

    void putTrimsAndRejects()
    {
        runTask(m_service->put(QStringLiteral(" 原因 "), QStringLiteral("bracket"), 3,
                               QStringLiteral(" 34 "), QStringLiteral(" 12 ")));
        // These three are refused without an error: page 0 is below the first page, one pid is
        // empty and one tid is blank. The size stays at 1.
        put("35", 0);
        put("", 2);
        put("36", 2, "  ");
        QCOMPARE(m_service->size(), 1);
        const std::optional<Entry> hit =
            runTask(m_service->findExact(QStringLiteral("34"), QStringLiteral("12")));
        QVERIFY(hit);
        QCOMPARE(hit->tid, QStringLiteral("12"));
        QCOMPARE(hit->targetPid, QStringLiteral("34"));
        QCOMPARE(hit->resolvedPage, 3);
        QCOMPARE(hit->resolutionType, QStringLiteral("bracket"));
        // Unlike the pid and the tid, the message keeps its blanks.
        QCOMPARE(hit->message, std::optional<QString>(QStringLiteral(" 原因 ")));
        // The key puts the thread first, although the arguments give the pid first.
        QCOMPARE(
            ReplyPageLocatorCacheService::cacheKey(QStringLiteral(" 34"), QStringLiteral("12 ")),
            QStringLiteral("12|34"));
        QVERIFY(!runTask(m_service->findExact(QStringLiteral("34"), QStringLiteral("13"))));
    }

    void leastRecentlyUsedIsEvicted()
    {
        runTask(m_service->configureMaxEntries(2));
        put("1");
        put("2");
        const qint64 lookedUpAt = m_clock.nowMs();
        // A lookup counts as use: it stamps entry 1 with the current time and moves it to the end.
        // That makes 2 the oldest, so putting 3 evicts 2 and not 1.
        const std::optional<Entry> hit =
            runTask(m_service->findExact(QStringLiteral("1"), QStringLiteral("7")));
        QCOMPARE(hit->updatedAtEpochMs, lookedUpAt);
        put("3");
        QCOMPARE(pidsOf(m_service->entries()), QStringLiteral("1 3"));

        // Putting a key again replaces it without evicting another.
        put("1", 5);
        QCOMPARE(pidsOf(m_service->entries()), QStringLiteral("3 1"));
        QCOMPARE(m_service->entries().constLast().resolvedPage, 5);
    }

    void lowerLimitTrimsOldestAndSaves()
    {
        for (int i = 1; i <= 70; ++i) {
            put(QByteArray::number(i).constData());
        }
        QTRY_COMPARE(storedEntries().size(), 70);
        // Going from 70 entries to 64 drops the six oldest, 1 to 6, so the list now begins with 7.
        // The change of limit also triggers a save without any further put.
        runTask(m_service->configureMaxEntries(64));
        QCOMPARE(m_service->size(), 64);
        QCOMPARE(m_service->entries().constFirst().targetPid, QStringLiteral("7"));
        QTRY_COMPARE(storedEntries().size(), 64);
        // A limit below 1 keeps room for one entry.
        runTask(m_service->configureMaxEntries(0));
        put("99");
        QCOMPARE(pidsOf(m_service->entries()), QStringLiteral("99"));
    }

    void nearestEntryInThread_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("tid");
        QTest::addColumn<QString>("expected");
        QTest::newRow("equal distance, more recent wins") << "110"
                                                          << "7"
                                                          << "120";
        QTest::newRow("closest below") << "101"
                                       << "7"
                                       << "100";
        QTest::newRow("far above") << "99999999999"
                                   << "7"
                                   << "120";
        QTest::newRow("other thread") << "110"
                                      << "8"
                                      << "500";
        QTest::newRow("tid trimmed") << " 110 "
                                     << " 8 "
                                     << "500";
        QTest::newRow("pid not a number") << "abc"
                                          << "7"
                                          << "";
        QTest::newRow("thread unknown") << "110"
                                        << "9"
                                        << "";
        QTest::newRow("empty tid") << "110"
                                   << ""
                                   << "";
    }

    void nearestEntryInThread()
    {
        QFETCH(QString, query);
        QFETCH(QString, tid);
        QFETCH(QString, expected);
        // Thread 7 holds 100, x110 and 120. For 110 the two numbers are both 10 away and the later
        // 120 wins; for 101 the distances are 1 and 19, so 100 wins. The pid x110 is not a number
        // and is passed over, and 500 can be found only through thread 8.
        put("100");
        put("x110");
        put("500", 1, "8");
        put("120");
        const std::optional<Entry> found = runTask(m_service->findNearestInThread(query, tid));
        QCOMPARE(found ? found->targetPid : QString(), expected);
        if (found) {
            // The chosen entry is refreshed to the most recent position.
            QCOMPARE(m_service->entries().constLast(), *found);
            QCOMPARE(found->updatedAtEpochMs, m_clock.nowMs());
        }
    }

    void nearestFullTieKeepsTheFirstMet()
    {
        // The put helper is avoided because it moves the clock. Here both entries share one stamp
        // and both lie 10 away from 110, so only the order in which they are met can decide.
        runTask(m_service->put(std::nullopt, QStringLiteral("exact"), 1, QStringLiteral("120"),
                               QStringLiteral("7")));
        runTask(m_service->put(std::nullopt, QStringLiteral("exact"), 2, QStringLiteral("100"),
                               QStringLiteral("7")));
        QCOMPARE(nearest("110")->targetPid, QStringLiteral("120"));
    }

    void burstOfChangesIsOneWrite()
    {
        startService(50ms);
        put("1");
        put("2");
        // The lookup moves 1 behind 2, which is why the single write holds 2 1 3.
        QVERIFY(runTask(m_service->findExact(QStringLiteral("1"), QStringLiteral("7"))));
        put("3");
        // The manual clock has moved three seconds by now, but the delay does not depend on it, so
        // no save has begun.
        QCOMPARE(m_store->started, 0);
        QTRY_COMPARE(m_store->saved.size(), 1);
        QCOMPARE(pidsOf(m_store->saved.constFirst()), QStringLiteral("2 1 3"));
        QCOMPARE(pidsOf(storedEntries()), QStringLiteral("2 1 3"));
        QCOMPARE(m_store->started, 1);
    }

    void changeDuringSaveSavesAgain()
    {
        m_store->held = true;
        put("1");
        QTRY_COMPARE(m_store->started, 1);
        // Both puts come while the first save is held. That save keeps the list it was given, just
        // 1, and the two changes share one further save.
        put("2");
        put("3");
        m_store->held = false;
        Q_EMIT m_store->gate.opened();
        QTRY_COMPARE(m_store->saved.size(), 2);
        QCOMPARE(pidsOf(m_store->saved.at(0)), QStringLiteral("1"));
        QCOMPARE(pidsOf(m_store->saved.at(1)), QStringLiteral("1 2 3"));
        QCOMPARE(m_store->started, 2);
    }

    void savesRequestedDuringASaveAreOneMoreSave()
    {
        // With a delay of one hour no timer adds a save, so the count below comes from the flush
        // calls alone.
        startService(std::chrono::hours(1));
        m_store->held = true;
        put("1");
        int done = 0;
        const auto countDone = [&done] { ++done; };
        // This flush starts a save holding only 1. The two later ones find it in flight and share
        // the save that follows, so three flushes end after two saves.
        detach(m_service->flush(), this, QStringLiteral("flush"), countDone);
        put("2");
        detach(m_service->flush(), this, QStringLiteral("flush"), countDone);
        put("3");
        detach(m_service->flush(), this, QStringLiteral("flush"), countDone);
        m_store->held = false;
        Q_EMIT m_store->gate.opened();
        QTRY_COMPARE(done, 3);
        QCOMPARE(m_store->started, 2);
        QCOMPARE(pidsOf(m_store->saved.at(1)), QStringLiteral("1 2 3"));
    }

    void flushCompletesAfterTheSaveHoldingItsChange()
    {
        startService(std::chrono::hours(1));
        m_store->held = true;
        put("1");
        bool firstDone = false;
        detach(m_service->flush(), this, QStringLiteral("flush"),
               [&firstDone] { firstDone = true; });
        QCOMPARE(m_store->started, 1);
        put("2");
        bool secondDone = false;
        detach(m_service->flush(), this, QStringLiteral("flush"),
               [&secondDone] { secondDone = true; });
        // Open the gate for the first save only.
        Q_EMIT m_store->gate.opened();
        QTRY_COMPARE(m_store->started, 2);
        QCOMPARE(m_store->saved.size(), 1);
        QVERIFY(!secondDone);
        // The first flush is still pending although its own save has been written; it completes
        // only once the follow-up save is through.
        QVERIFY(!firstDone);
        m_store->held = false;
        Q_EMIT m_store->gate.opened();
        QTRY_VERIFY(secondDone);
        QVERIFY(firstDone);
        QCOMPARE(pidsOf(storedEntries()), QStringLiteral("1 2"));
    }

    void clearBeforeCompletesAfterItsSave()
    {
        startService(std::chrono::hours(1));
        const QDateTime start = m_clock.now();
        put("1");
        put("2");
        put("3");
        m_store->held = true;
        int removed = -1;
        // The stamps are start, start plus 1000 and start plus 2000 milliseconds. The limit itself
        // is not included, so 1 and 2 go, while 3, stamped exactly at the limit, stays.
        detach(m_service->clearBefore(start.addMSecs(2000)), this, QStringLiteral("clear"),
               [&removed](int n) { removed = n; });
        QCOMPARE(m_store->started, 1);
        // The value -1 shows that the callback has not run, since a real count cannot be negative.
        QCOMPARE(removed, -1);
        m_store->held = false;
        Q_EMIT m_store->gate.opened();
        QTRY_COMPARE(removed, 2);
        QCOMPARE(pidsOf(storedEntries()), QStringLiteral("3"));
        QCOMPARE(pidsOf(m_service->entries()), QStringLiteral("3"));
    }

    void failedSaveReachesItsCaller()
    {
        put("1");
        m_preferences.setFailWrites(true);
        // The error from the write reaches whoever awaits the flush. The entry stays in memory, so
        // it can be stored once writes work again.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(m_service->flush()));
        m_preferences.setFailWrites(false);
        runTask(m_service->flush());
        QCOMPARE(pidsOf(storedEntries()), QStringLiteral("1"));
    }

    void clearAllRemovesTheKey()
    {
        put("1");
        runTask(m_service->flush());
        QVERIFY(m_preferences.containsKey(ReplyPageLocatorCacheStore::preferenceKey));
        runTask(m_service->clearAll());
        QCOMPARE(m_service->size(), 0);
        // Clearing removes the key itself instead of storing an empty list.
        QVERIFY(!m_preferences.containsKey(ReplyPageLocatorCacheStore::preferenceKey));
        // A save scheduled before the clear still runs and stores an empty list.
        put("2");
        runTask(m_service->clearAll());
        QTRY_VERIFY(m_preferences.containsKey(ReplyPageLocatorCacheStore::preferenceKey));
        QVERIFY(storedEntries().isEmpty());
    }

    void clearAllWaitsForTheSaveInFlight()
    {
        m_store->held = true;
        put("1");
        QTRY_COMPARE(m_store->started, 1);
        bool cleared = false;
        detach(m_service->clearAll(), this, QStringLiteral("clear"),
               [&cleared] { cleared = true; });
        // Clearing has to wait: if the key were removed now, the held write would finish later and
        // bring it back.
        QVERIFY(!cleared);
        m_store->held = false;
        Q_EMIT m_store->gate.opened();
        QTRY_VERIFY(cleared);
        QVERIFY(!m_preferences.containsKey(ReplyPageLocatorCacheStore::preferenceKey));
    }

    void loadKeepsTheLaterDuplicateAndTheLimit()
    {
        Entry a{QStringLiteral("7"), QStringLiteral("1"), 1, QStringLiteral("exact"), {}, 10};
        Entry b{QStringLiteral("7"), QStringLiteral("2"), 2, QStringLiteral("exact"), {}, 20};
        // Its tid is trimmed to 7, which gives it the same key as the first entry. The later one
        // wins and keeps its later place, so the order is 2 1 and entry 1 has page 3.
        Entry a2{QStringLiteral(" 7 "), QStringLiteral("1"), 3, QStringLiteral("exact"), {}, 30};
        // The list must be in the preferences before startService, since that call loads it.
        m_preferences.setString(ReplyPageLocatorCacheStore::preferenceKey,
                                QString::fromUtf8(ReplyPageLocatorCacheStore::encode({a, b, a2})));
        startService();
        QCOMPARE(pidsOf(m_service->entries()), QStringLiteral("2 1"));
        QCOMPARE(m_service->entries().constLast().resolvedPage, 3);
        QVERIFY(m_service->isLoaded());
    }
};

QTEST_GUILESS_MAIN(TestReplyPageLocatorCacheService)
#include "test_reply_page_locator_cache_service.moc"
