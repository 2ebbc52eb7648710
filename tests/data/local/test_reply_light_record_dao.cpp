/*
 * Tests how the DAO marks, unmarks and looks up replies on top of the records table. It trims the
 * ids, ignores blank ones before any statement runs, and stamps rows with the time of an injected
 * clock. Each test, and each data row, gets a new database file from init(), so rows never carry
 * over. Where the DAO's own answers are not enough, tests read the rows through the table of the
 * same database.
 */
#include "data/local/app_database.h"
#include "data/local/reply_light_record_dao.h"
#include "data/local/reply_light_records_table.h"
#include "support/task_runner.h"
#include "utils/clock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A clock the test moves by hand.
class ManualClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(m_ms, Qt::UTC); }
    void setMs(qint64 ms) { m_ms = ms; }

private:
    // Used until a test calls setMs(). Time stands still between calls, so stored times can be
    // compared exactly.
    qint64 m_ms = 1'700'000'000'000;
};

const QString kActor = QStringLiteral("puid:12345678");
const QString kOtherActor = QStringLiteral("euid:1234567890123");
const QString kTid = QStringLiteral("600001");

} // namespace

class TestReplyLightRecordDao final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row. The counter gives db/1.sqlite, db/2.sqlite and so
    // on within one temporary folder. Building these objects does not create the file, which the
    // tests for blank input need.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("db/%1.sqlite").arg(++m_fileIndex));
        m_database = std::make_unique<AppDatabase>(m_path);
        m_dao = std::make_unique<ReplyLightRecordDao>(m_database->replyLightRecords(), m_clock);
    }

    // The DAO works on a table owned by the database, so it has to go first.
    void cleanup()
    {
        m_dao.reset();
        m_database.reset();
    }

    // The second call differs only by spaces around the actor and the pid. Both are trimmed, so it
    // meets the existing row: the creation time stays 1000 and the update time moves to 2500.
    // Without trimming there would be a second row.
    void markingTwiceKeepsFirstTime()
    {
        m_clock.setMs(1000);
        runTask(m_dao->markLighted(kActor, kTid, QStringLiteral("5")));
        m_clock.setMs(2500);
        runTask(m_dao->markLighted(QStringLiteral(" ") + kActor, kTid, QStringLiteral("5 ")));

        const auto rows = runTask(m_database->replyLightRecords().selectByActor(kActor));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().pid, QStringLiteral("5"));
        QCOMPARE(rows.first().createdAtMs, qint64(1000));
        QCOMPARE(rows.first().updatedAtMs, qint64(2500));
    }

    // The actor is part of the unique key, so the second mark must not be taken for a repeat of
    // the first.
    void sameReplyUnderTwoActorsGivesTwoRows()
    {
        runTask(m_dao->markLighted(kActor, kTid, QStringLiteral("5")));
        runTask(m_dao->markLighted(kOtherActor, kTid, QStringLiteral("5")));

        QCOMPARE(runTask(m_database->replyLightRecords().selectByActor(kActor)).size(), 1);
        QCOMPARE(runTask(m_database->replyLightRecords().selectByActor(kOtherActor)).size(), 1);
        QCOMPARE(runTask(m_dao->findLightedPids(kOtherActor, kTid, {QStringLiteral("5")})),
                 QSet<QString>{QStringLiteral("5")});
    }

    void findNarrowsByActorAndThread()
    {
        runTask(m_dao->markLighted(kActor, kTid, QStringLiteral("5")));
        runTask(m_dao->markLighted(kActor, kTid, QStringLiteral("6")));
        runTask(m_dao->markLighted(kActor, QStringLiteral("600002"), QStringLiteral("7")));
        runTask(m_dao->markLighted(kOtherActor, kTid, QStringLiteral("8")));

        // Only "5" survives: " 5" is the same pid after trimming, the empty one is dropped, "7"
        // belongs to another tid, "8" to another actor, and "9" was never marked. "6" is marked
        // but not asked for, so it must not appear either.
        const QStringList asked{QStringLiteral(" 5"), QStringLiteral("5"), QString(),
                                QStringLiteral("7"),  QStringLiteral("8"), QStringLiteral("9")};
        QCOMPARE(runTask(m_dao->findLightedPids(QStringLiteral(" puid:12345678 "),
                                                QStringLiteral(" 600001"), asked)),
                 QSet<QString>{QStringLiteral("5")});
    }

    void blankInputsTouchNothing_data()
    {
        QTest::addColumn<QString>("actorKey");
        QTest::addColumn<QString>("tid");
        QTest::addColumn<QString>("pid");
        QTest::newRow("blank actor") << QStringLiteral("  ") << kTid << QStringLiteral("5");
        QTest::newRow("empty tid") << kActor << QString() << QStringLiteral("5");
        // U+FEFF is not white space to QString::trimmed(), so trimming with that alone would let
        // this pid through as text.
        QTest::newRow("blank pid") << kActor << kTid << QStringLiteral("\uFEFF ");
    }

    void blankInputsTouchNothing()
    {
        QFETCH(QString, actorKey);
        QFETCH(QString, tid);
        QFETCH(QString, pid);
        QCOMPARE(runTask(m_dao->findLightedPids(actorKey, tid, {pid})), QSet<QString>());
        runTask(m_dao->markLighted(actorKey, tid, pid));
        runTask(m_dao->unmarkLighted(actorKey, tid, pid));
        // The first statement would have created the file. Its absence proves that all three calls
        // stopped before reaching the database.
        QVERIFY(!QFile::exists(m_path));
    }

    // Actor and tid are valid here, so only the list of pids can stop the lookup. A list that
    // becomes empty after trimming is treated like one that was empty from the start.
    void noPidLeftTouchesNothing()
    {
        QCOMPARE(runTask(m_dao->findLightedPids(kActor, kTid, {QString(), QStringLiteral(" ")})),
                 QSet<QString>());
        QCOMPARE(runTask(m_dao->findLightedPids(kActor, kTid, {})), QSet<QString>());
        QVERIFY(!QFile::exists(m_path));
    }

    void unmarkRemovesOnlyThatRow()
    {
        runTask(m_dao->markLighted(kActor, kTid, QStringLiteral("5")));
        runTask(m_dao->markLighted(kActor, kTid, QStringLiteral("6")));
        runTask(m_dao->markLighted(kOtherActor, kTid, QStringLiteral("5")));

        // The spaces around the tid must be trimmed here as well, or the row would not be found
        // and "5" would stay marked.
        runTask(m_dao->unmarkLighted(kActor, QStringLiteral(" 600001 "), QStringLiteral("5")));
        // A reply without a row changes nothing and does not fail.
        runTask(m_dao->unmarkLighted(kActor, kTid, QStringLiteral("404")));

        const QStringList pids{QStringLiteral("5"), QStringLiteral("6")};
        QCOMPARE(runTask(m_dao->findLightedPids(kActor, kTid, pids)),
                 QSet<QString>{QStringLiteral("6")});
        QCOMPARE(runTask(m_dao->findLightedPids(kOtherActor, kTid, pids)),
                 QSet<QString>{QStringLiteral("5")});
    }

    // Checks that a long lookup is split up and that its partial results are joined without a gap.
    void manyPidsAreFoundAcrossStatements()
    {
        // More pids than one statement binds, and more than SQLite's old limit of 999.
        QStringList asked;
        QSet<QString> expected;
        for (int i = 0; i < 1300; ++i) {
            const QString pid = QString::number(900000 + i);
            asked.append(pid);
            // Marks 15 of the 1300 pids: the 14 multiples of 97 from 0 to 1261, plus 1299. The
            // spread puts hits in different statements, and the very last pid catches a final,
            // shorter statement being skipped.
            if (i % 97 == 0 || i == 1299) {
                runTask(m_dao->markLighted(kActor, kTid, pid));
                expected.insert(pid);
            }
        }
        // Guards the test itself: if the limit were raised so far that fewer than three statements
        // are needed, this fails instead of quietly testing less.
        QVERIFY(asked.size() > 2 * ReplyLightRecordsTable::maxPidsPerStatement);
        QCOMPARE(runTask(m_dao->findLightedPids(kActor, kTid, asked)), expected);
    }

    // Quotes, comment marks, wildcards, a question mark and non-ASCII letters must all be handled
    // as plain values, both when stored and when compared.
    void hostileTextIsStoredVerbatim()
    {
        const QString actor = QStringLiteral("puid:1'); DROP TABLE reply_light_records; --");
        const QString tid = QStringLiteral("\"6\" OR 1=1");
        const QString pid = QStringLiteral("'); DROP TABLE x; -- \u70B9\u4EAE %_?");
        runTask(m_dao->markLighted(actor, tid, pid));
        runTask(m_dao->markLighted(kActor, kTid, QStringLiteral("5")));

        // "5" exists only under the other actor and tid. It would turn up here if the "OR 1=1" in
        // the tid took part in the query.
        QCOMPARE(runTask(m_dao->findLightedPids(actor, tid, {pid, QStringLiteral("5")})),
                 QSet<QString>{pid});
        const auto rows = runTask(m_database->replyLightRecords().selectByActor(actor));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().actorKey, actor);
        QCOMPARE(rows.first().tid, tid);
        QCOMPARE(rows.first().pid, pid);
        // The other actor's row is still there: nothing was run as SQL.
        QCOMPARE(runTask(m_dao->findLightedPids(kActor, kTid, {QStringLiteral("5")})),
                 QSet<QString>{QStringLiteral("5")});
    }

private:
    // Declared first and so destroyed last, which keeps the folder in place until the database is
    // closed.
    QTemporaryDir m_dir;
    int m_fileIndex = 0;
    QString m_path;
    // init() does not set it back, so a test that depends on the time must call setMs() itself.
    ManualClock m_clock;
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<ReplyLightRecordDao> m_dao;
};

QTEST_GUILESS_MAIN(TestReplyLightRecordDao)
#include "test_reply_light_record_dao.moc"
