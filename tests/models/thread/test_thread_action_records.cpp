/*
 * Checks two small fixed tables: the recommend states with their two spellings, and the list of
 * report reasons. A state has a storage name for saving and a text form for display in messages,
 * and only the storage name can be read back.
 */
#include "models/thread/thread_recommend_status_snapshot.h"
#include "models/thread/thread_report_reason.h"

#include <QTest>

namespace {

using State = ThreadRecommendState;

} // namespace

// The records of the thread's own actions: the recommend state and the report reasons.
class TestThreadActionRecords final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The state travels through the table as an int and is cast back to State::Value in the test
    // function.
    void stateNames_data()
    {
        QTest::addColumn<QString>("storage");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown") << "unknown" << int(State::unknown)
                                 << "ThreadRecommendState.unknown";
        QTest::newRow("checking") << "checking" << int(State::checking)
                                  << "ThreadRecommendState.checking";
        QTest::newRow("recommended")
            << "recommended" << int(State::recommended) << "ThreadRecommendState.recommended";
        QTest::newRow("not recommended") << "not_recommended" << int(State::notRecommended)
                                         << "ThreadRecommendState.notRecommended";
    }

    void stateNames()
    {
        QFETCH(QString, storage);
        QFETCH(int, state);
        QFETCH(QString, text);
        const State value(static_cast<State::Value>(state));
        QCOMPARE(value.storageName(), storage);
        QCOMPARE(value.toString(), text);
        // fromStorage() returns an optional, so value() throws, and the test fails, if a name is
        // not known.
        QCOMPARE(State::fromStorage(storage).value(), value);
        // The storage spelling is "not_recommended"; the spelling used in code must be refused.
        QVERIFY(!State::fromStorage(QStringLiteral("notRecommended")));
    }

    void reasonsInSheetOrder()
    {
        QStringList codes;
        for (const ThreadReportReason& reason : ThreadReportReason::all()) {
            codes.append(reason.code);
        }
        // The codes are text and have a gap: "10" follows "6" in seventh place. They cannot be
        // derived from the position, and sorting them as text would move "10" behind "1".
        QCOMPARE(codes, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                     QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                     QStringLiteral("10")}));
        QCOMPARE(ThreadReportReason::all().last().label, QStringLiteral("侵权投诉"));
    }
};

QTEST_MAIN(TestThreadActionRecords)
#include "test_thread_action_records.moc"
