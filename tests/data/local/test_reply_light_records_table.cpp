/*
 * Tests the records table and its row type directly, without the trimming and clock of the DAO.
 * Rows go in through companions, in which a column may be left unset, and come back as full
 * records. One companion describes the row to insert and a second one the columns to change if its
 * key already exists. Each test that needs a database creates its own.
 */
#include "data/local/app_database.h"
#include "data/local/reply_light_record.h"
#include "data/local/reply_light_records_table.h"
#include "support/task_runner.h"

#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

const QString kActor = QStringLiteral("puid:12345678");

// Uses one time for both creation and update, so a later difference between the two must come from
// a conflict update.
ReplyLightRecordsCompanion row(const QString& actor, const QString& tid, const QString& pid,
                               qint64 ms)
{
    return ReplyLightRecordsCompanion::insert(actor, tid, pid, ms, ms);
}

} // namespace

class TestReplyLightRecordsTable final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordValueForms()
    {
        const ReplyLightRecord record{
            3, QStringLiteral("puid:1"), QStringLiteral("2"), QStringLiteral("4"), 10, 20};
        QCOMPARE(record.toString(), QStringLiteral("ReplyLightRecord(id: 3, actorKey: puid:1, "
                                                   "tid: 2, pid: 4, createdAtMs: 10, "
                                                   "updatedAtMs: 20)"));
        // Compares the dumped text, so the order of the keys is checked too, not just their
        // values.
        QCOMPARE(json::dumpToString(record.toJson()),
                 QStringLiteral("{\"id\":3,\"actorKey\":\"puid:1\",\"tid\":\"2\",\"pid\":\"4\","
                                "\"createdAtMs\":10,\"updatedAtMs\":20}"));
        QCOMPARE(ReplyLightRecord::fromJson(record.toJson()), record);
        ReplyLightRecord other = record;
        // Changes a single field by 1 to show that equality also covers the update time, not just
        // the id or the key.
        other.updatedAtMs = 21;
        QVERIFY(other != record);
    }

    // Rows are added in an order that matches neither time nor result. Sorted by update time, "c"
    // (300) leads, "d" and "a" share 200, and "b" (100) is last. "e" has the highest time but
    // belongs to another actor, so it shows a missing filter at once.
    void selectByActorIsNewestFirst()
    {
        QTemporaryDir dir;
        AppDatabase database(dir.filePath(QStringLiteral("a.sqlite")));
        ReplyLightRecordsTable& table = database.replyLightRecords();
        runTask(
            table.insertOrUpdate(row(kActor, QStringLiteral("1"), QStringLiteral("a"), 200), {}));
        runTask(
            table.insertOrUpdate(row(kActor, QStringLiteral("1"), QStringLiteral("b"), 100), {}));
        runTask(
            table.insertOrUpdate(row(kActor, QStringLiteral("2"), QStringLiteral("c"), 300), {}));
        // Same update time as "a": the later row comes first.
        runTask(
            table.insertOrUpdate(row(kActor, QStringLiteral("2"), QStringLiteral("d"), 200), {}));
        runTask(table.insertOrUpdate(
            row(QStringLiteral("puid:2"), QStringLiteral("1"), QStringLiteral("e"), 400), {}));

        QStringList order;
        for (const ReplyLightRecord& record : runTask(table.selectByActor(kActor))) {
            QCOMPARE(record.actorKey, kActor);
            order.append(record.pid);
        }
        QCOMPARE(order, QStringList({QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("a"),
                                     QStringLiteral("b")}));
        // An actor without rows gives an empty list and no error.
        QVERIFY(runTask(table.selectByActor(QStringLiteral("puid:3"))).isEmpty());
    }

    void conflictUpdatesOnlyGivenColumns()
    {
        QTemporaryDir dir;
        AppDatabase database(dir.filePath(QStringLiteral("a.sqlite")));
        ReplyLightRecordsTable& table = database.replyLightRecords();
        const QString tid = QStringLiteral("1");
        const QString pid = QStringLiteral("a");
        runTask(table.insertOrUpdate(row(kActor, tid, pid, 100), {}));
        // No conflict columns: the row is left as it is.
        runTask(table.insertOrUpdate(row(kActor, tid, pid, 150), {}));
        // Only the update time is set. The other columns stay unset, so the conflict leaves them
        // alone.
        ReplyLightRecordsCompanion update;
        update.updatedAtMs = 200;
        runTask(table.insertOrUpdate(row(kActor, tid, pid, 200), update));

        const auto rows = runTask(table.selectByActor(kActor));
        QCOMPARE(rows.size(), 1);
        // The creation time is still 100 and the 150 of the ignored insert is nowhere. The id is
        // still 1, so the row was changed in place and not deleted and inserted again.
        QCOMPARE(rows.first(), (ReplyLightRecord{1, kActor, tid, pid, 100, 200}));
    }

    // A missing required column is reported as std::invalid_argument, a caller's mistake, and not
    // as a DatabaseException. The id is not among the required columns: row() never gives one, and
    // its inserts succeed.
    void incompleteInsertIsRejected()
    {
        QTemporaryDir dir;
        AppDatabase database(dir.filePath(QStringLiteral("a.sqlite")));
        ReplyLightRecordsCompanion partial =
            row(kActor, QStringLiteral("1"), QStringLiteral("a"), 1);
        partial.createdAtMs.reset();
        QVERIFY(!partial.isCompleteInsert());
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 runTask(database.replyLightRecords().insertOrUpdate(partial, {})));
    }

    // The answer is the number of rows removed. A pid without a row gives 0 and no exception, and
    // "a" must survive that call for the next one to answer 1.
    void deleteRowAnswersCount()
    {
        QTemporaryDir dir;
        AppDatabase database(dir.filePath(QStringLiteral("a.sqlite")));
        ReplyLightRecordsTable& table = database.replyLightRecords();
        runTask(table.insertOrUpdate(row(kActor, QStringLiteral("1"), QStringLiteral("a"), 1), {}));
        QCOMPARE(runTask(table.deleteRow(kActor, QStringLiteral("1"), QStringLiteral("b"))), 0);
        QCOMPARE(runTask(table.deleteRow(kActor, QStringLiteral("1"), QStringLiteral("a"))), 1);
        QVERIFY(runTask(table.selectByActor(kActor)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReplyLightRecordsTable)
#include "test_reply_light_records_table.moc"
