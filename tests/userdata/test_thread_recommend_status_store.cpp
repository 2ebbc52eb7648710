/*
 * Checks the store that remembers for each thread whether it is recommended. Saved states are
 * loaded once into memory, reads answer from there, and writes change memory and then save the
 * whole map as one JSON object keyed by tid. Tests plant text before creating a store to see what
 * loading accepts, and create a second store over the same preferences to imitate a restart. A
 * manual clock makes the saved times predictable.
 */
#include "support/manual_clock.h"
#include "support/task_runner.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/thread_recommend_status_store.h"

#include <QTest>

namespace {

using State = ThreadRecommendState;
const QString kKey = ThreadRecommendStatusStore::preferenceKey;

// Looks at the preferences directly, so it shows what was saved and not what a store holds in
// memory.
Json storedJson(const PreferencesStore& preferences)
{
    return json::parse(preferences.getString(kKey).value_or(QString()).toUtf8());
}

} // namespace

class TestThreadRecommendStatusStore final : public QObject {
    Q_OBJECT

private:
    InMemoryPreferencesStore m_preferences;
    // init() does not reset the clock, and Qt Test runs all functions on one object. Moving it in
    // a test that runs earlier would shift the times expected in writePersistsAndReloads.
    ManualClock m_clock;

    // The store gets at the preferences through a pointer into this fixture, so stores made in one
    // test share the same saved data.
    std::unique_ptr<ThreadRecommendStatusStore> makeStore()
    {
        return std::make_unique<ThreadRecommendStatusStore>([this] { return &m_preferences; },
                                                            m_clock);
    }

    // "tid=state" for every tid asked, "-" for none.
    QStringList readAll(ThreadRecommendStatusStore& store, const QStringList& tids)
    {
        QStringList out;
        for (const QString& tid : tids) {
            const auto snapshot = runTask(store.read(tid));
            out.append(tid + QLatin1Char('=') +
                       (snapshot ? snapshot->state.storageName() : QStringLiteral("-")));
        }
        return out;
    }

private Q_SLOTS:
    // Assigning a fresh object also turns off the refused writes that a test may have switched on.
    void init() { m_preferences = InMemoryPreferencesStore(); }

    void load_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("expected");
        const QStringList tids{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        // The transient state checking is not restored, and the bare 7 is no entry. The key and
        // the state of entry 2 are trimmed before use.
        QTest::newRow("skips checking and non-objects, trims keys")
            << QStringLiteral("{\"1\":{\"state\":\"checking\",\"updatedAt\":5},"
                              "\" 2 \":{\"state\":\" recommended \",\"updatedAt\":6.9},"
                              "\"3\":7}")
            << QStringList{QStringLiteral("1=-"), QStringLiteral("2=recommended"),
                           QStringLiteral("3=-")};
        // Only the entry with the unknown name is lost. Entry 3 has no time at all and still
        // loads.
        QTest::newRow("unknown state name is dropped")
            << QStringLiteral("{\"1\":{\"state\":\"liked\"},\"3\":{\"state\":\"not_recommended\"}}")
            << QStringList{QStringLiteral("1=-"), QStringLiteral("2=-"),
                           QStringLiteral("3=not_recommended")};
        QTest::newRow("a list loads nothing")
            << QStringLiteral("[{\"state\":\"recommended\"}]")
            << QStringList{QStringLiteral("1=-"), QStringLiteral("2=-"), QStringLiteral("3=-")};
        QTest::newRow("malformed JSON loads nothing")
            << QStringLiteral("{\"1\":{\"state\":")
            << QStringList{QStringLiteral("1=-"), QStringLiteral("2=-"), QStringLiteral("3=-")};
        // A time of the wrong type is treated more strictly than a missing one: the text "soon" on
        // entry 2 makes entry 1 disappear as well, although that one is valid.
        QTest::newRow("a time that is not a number drops everything")
            << QStringLiteral("{\"1\":{\"state\":\"recommended\",\"updatedAt\":1},"
                              "\"2\":{\"state\":\"recommended\",\"updatedAt\":\"soon\"}}")
            << QStringList{QStringLiteral("1=-"), QStringLiteral("2=-"), QStringLiteral("3=-")};
        QTest::newRow("empty text")
            << QString()
            << QStringList{QStringLiteral("1=-"), QStringLiteral("2=-"), QStringLiteral("3=-")};
    }
    void load()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        // Planted before the store is made, because later changes to the preferences would not be
        // noticed.
        m_preferences.setString(kKey, stored);
        auto store = makeStore();
        QCOMPARE(readAll(*store, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}),
                 expected);
    }

    void loadedSnapshotKeepsTruncatedTime()
    {
        // The trailing .9 is cut off, not rounded up to the next millisecond.
        m_preferences.setString(
            kKey,
            QStringLiteral("{\"9\":{\"state\":\"recommended\",\"updatedAt\":1700000000123.9}}"));
        auto store = makeStore();
        const auto snapshot = runTask(store->read(QStringLiteral(" 9 ")));
        QVERIFY(snapshot);
        QCOMPARE(snapshot->updatedAt.toMSecsSinceEpoch(), qint64(1'700'000'000'123));
    }

    void writePersistsAndReloads()
    {
        auto store = makeStore();
        // The tid is trimmed, so it is saved under 4567.
        runTask(store->write(State::recommended, QStringLiteral(" 4567 ")));
        // Moves the clock between the writes to show that an entry keeps the time of its own
        // write: 1700000000000 for the first, 1700000001000 for the second.
        m_clock.advanceMs(1000);
        runTask(store->write(State::notRecommended, QStringLiteral("12")));

        const Json stored = storedJson(m_preferences);
        QCOMPARE(json::dumpToString(stored.at("4567")),
                 QStringLiteral("{\"state\":\"recommended\",\"updatedAt\":1700000000000}"));
        QCOMPARE(json::dumpToString(stored.at("12")),
                 QStringLiteral("{\"state\":\"not_recommended\",\"updatedAt\":1700000001000}"));

        auto reloaded = makeStore();
        const auto snapshot = runTask(reloaded->read(QStringLiteral("4567")));
        QVERIFY(snapshot);
        // The clock now stands 1000 ms past the first write, so that much is taken off to get the
        // expected time.
        QCOMPARE(*snapshot, (ThreadRecommendStatusSnapshot{State::recommended,
                                                           m_clock.now().addMSecs(-1000)}));
    }

    // The states travel as int, which Qt Test can store in a column without registering a further
    // type.
    void writingCheckingOrUnknownRemoves_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("unknown") << int(State::unknown);
        QTest::newRow("checking") << int(State::checking);
    }
    void writingCheckingOrUnknownRemoves()
    {
        QFETCH(int, state);
        auto store = makeStore();
        // Saved first, so that the second write has something to remove.
        runTask(store->write(State::recommended, QStringLiteral("2")));
        runTask(store->write(static_cast<State::Value>(state), QStringLiteral("2")));

        QVERIFY(!runTask(store->read(QStringLiteral("2"))));
        // Removing the last entry leaves an empty object under the key.
        QCOMPARE(m_preferences.getString(kKey), std::optional(QStringLiteral("{}")));
    }

    void blankTidIsIgnored()
    {
        auto store = makeStore();
        // Spaces only trim to an empty tid, so nothing is saved, not even an empty object.
        runTask(store->write(State::recommended, QStringLiteral("  ")));
        QVERIFY(!m_preferences.containsKey(kKey));
        QVERIFY(!runTask(store->read(QStringLiteral(" "))));
    }

    void loadsOnce()
    {
        auto store = makeStore();
        runTask(store->ensureInitialized());
        // Changed behind the store's back after it has loaded; the read below must not pick it up.
        m_preferences.setString(
            kKey, QStringLiteral("{\"5\":{\"state\":\"recommended\",\"updatedAt\":1}}"));
        QVERIFY(!runTask(store->read(QStringLiteral("5"))));
    }

    void refusedWriteIsNotAnError()
    {
        auto store = makeStore();
        m_preferences.setFailWrites(true);
        // Has to be set up before the write. Qt Test also fails the function if the announced
        // warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^Failed to save the thread recommend")));
        runTask(store->write(State::recommended, QStringLiteral("7")));
        // The refused save is only logged, and the state stays readable from memory for this run.
        QCOMPARE(runTask(store->read(QStringLiteral("7")))->state, State::recommended);
    }
};

QTEST_GUILESS_MAIN(TestThreadRecommendStatusStore)
#include "test_thread_recommend_status_store.moc"
