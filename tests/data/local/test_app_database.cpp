/*
 * Checks the life of the local SQLite file: where it is placed, when it is created, which thread
 * works on it, and how errors and shutdown behave. A job handed to run() executes on the worker
 * thread of its database, and its result or exception comes back through the task to the caller.
 * Opening is put off until the first job, so a bad path shows up there and not in the constructor.
 * Tests that open a database use their own temporary folder.
 */
#include "data/local/app_database.h"
#include "data/local/reply_light_record_dao.h"
#include "data/local/reply_light_records_table.h"
#include "data/local/sql_exec.h"
#include "support/task_runner.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Names starting with "sqlite_" are left out because SQLite makes those itself, for example the
// automatic index behind a UNIQUE constraint. Sorting by name gives a fixed order to compare with.
QStringList schemaObjectNames(QSqlDatabase& db)
{
    QSqlQuery query = sql::exec(
        db, QStringLiteral("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                           "ORDER BY name"));
    QStringList names;
    while (query.next()) {
        names.append(query.value(0).toString());
    }
    return names;
}

} // namespace

class TestAppDatabase final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultFileIsInDocuments()
    {
        QCOMPARE(AppDatabase::defaultFilePath(),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                     QStringLiteral("/pelorand_local.sqlite"));
    }

    // The documents folder wins if it is absolute, then the app data folder, then the home folder.
    // A relative folder is treated like a missing one, since it would make the file depend on the
    // working directory.
    void fileFallsBackToAnAbsoluteFolder_data()
    {
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("appData");
        QTest::addColumn<QString>("expected");
        // The leading slash lets the rows join folder and name by simple addition.
        const QString name = QStringLiteral("/pelorand_local.sqlite");
        QTest::newRow("documents") << QStringLiteral("/home/u/Documents")
                                   << QStringLiteral("/home/u/.local/share/Pelorand")
                                   << QStringLiteral("/home/u/Documents") + name;
        QTest::newRow("no documents folder")
            << QString() << QStringLiteral("/home/u/.local/share/Pelorand")
            << QStringLiteral("/home/u/.local/share/Pelorand") + name;
        QTest::newRow("relative documents folder")
            << QStringLiteral("Documents") << QStringLiteral("/data/Pelorand")
            << QStringLiteral("/data/Pelorand") + name;
        QTest::newRow("neither") << QString() << QString() << QDir::homePath() + name;
    }

    void fileFallsBackToAnAbsoluteFolder()
    {
        QFETCH(QString, documents);
        QFETCH(QString, appData);
        // Both folders are passed in, so the rows give the same result whatever folders the
        // machine has.
        const QString path = AppDatabase::filePathIn(documents, appData);
        QTEST(path, "expected");
        QVERIFY(QDir::isAbsolutePath(path));
    }

    void fileAndSchemaAppearAtFirstStatement()
    {
        QTemporaryDir dir;
        // The "nested" folder does not exist yet, so opening must create it along with the file.
        const QString path = dir.filePath(QStringLiteral("nested/pelorand_local.sqlite"));
        AppDatabase database(path);
        // Compares addresses: repeated calls must give the same DAO object, not a new one.
        QCOMPARE(&database.replyLightRecordDao(), &database.replyLightRecordDao());
        // Neither the constructor nor fetching the DAO may touch the disk. The DAO tests build on
        // this when they take a missing file as proof that no statement ran.
        QVERIFY(!QFile::exists(path));

        const auto [version, names] = runTask(database.run([](QSqlDatabase& db) {
            QSqlQuery query = sql::exec(db, QStringLiteral("PRAGMA user_version"));
            // A fresh query stands before its first row, so value(0) can be read only after
            // next().
            query.next();
            return std::pair(query.value(0).toInt(), schemaObjectNames(db));
        }));
        QVERIFY(QFile::exists(path));
        QCOMPARE(version, 1);
        QCOMPARE(names, QStringList({QStringLiteral("idx_reply_light_records_actor_tid"),
                                     QStringLiteral("idx_reply_light_records_actor_updated"),
                                     QStringLiteral("reply_light_records")}));
    }

    // A plain INSERT without a conflict clause runs twice with the same actor_key, tid and pid.
    // The second one has to fail in the database itself, apart from the conflict handling of
    // insertOrUpdate().
    void uniqueKeyIsEnforced()
    {
        QTemporaryDir dir;
        AppDatabase database(dir.filePath(QStringLiteral("a.sqlite")));
        const auto insert = [](QSqlDatabase& db) {
            sql::exec(db,
                      QStringLiteral("INSERT INTO reply_light_records (actor_key, tid, pid, "
                                     "created_at_ms, updated_at_ms) VALUES (?, ?, ?, ?, ?)"),
                      {QStringLiteral("puid:1"), QStringLiteral("2"), QStringLiteral("3"), 1, 1});
        };
        runTask(database.run(insert));
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(database.run(insert)));
    }

    // Each database keeps one worker thread for all its jobs, apart from the caller's thread and
    // from that of another database. Both databases stay alive to the end, so the pointers belong
    // to living threads and a reused address cannot blur the comparison.
    void statementsRunOnOneWorkerThread()
    {
        QTemporaryDir dir;
        AppDatabase first(dir.filePath(QStringLiteral("a.sqlite")));
        AppDatabase second(dir.filePath(QStringLiteral("b.sqlite")));
        const auto currentThread = [](QSqlDatabase&) { return QThread::currentThread(); };

        QThread* worker = runTask(first.run(currentThread));
        QVERIFY(worker != QThread::currentThread());
        QCOMPARE(runTask(first.run(currentThread)), worker);
        QThread* otherWorker = runTask(second.run(currentThread));
        QVERIFY(otherWorker != worker);
        QVERIFY(otherWorker != QThread::currentThread());
    }

    void sqlErrorReachesCallerAndDatabaseStaysUsable()
    {
        QTemporaryDir dir;
        AppDatabase database(dir.filePath(QStringLiteral("a.sqlite")));
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(database.run([](QSqlDatabase& db) {
                                     sql::exec(db, QStringLiteral("SELECT * FROM missing_table"));
                                 })));
        // An exception thrown by the job keeps its own type and is not wrapped in
        // DatabaseException.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, runTask(database.run([](QSqlDatabase&) {
                                     throw std::logic_error("job failed");
                                 })));
        // Getting 7 back shows that the worker survived both failures and still accepts jobs.
        QCOMPARE(runTask(database.run([](QSqlDatabase&) { return 7; })), 7);
    }

    // Fetching the DAO works even though the file can never be opened; the error comes with each
    // statement. Write and read are both tried, so a first failed open must not leave later calls
    // hanging or answering with an empty result.
    void openFailureReachesCaller()
    {
        QTemporaryDir dir;
        // The folder of the file is a regular file.
        const QString blocker = dir.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        // Opening for writing creates the file, which then stands where a folder would be needed.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        AppDatabase database(blocker + QStringLiteral("/pelorand_local.sqlite"));
        ReplyLightRecordDao& dao = database.replyLightRecordDao();
        QVERIFY_THROWS_EXCEPTION(
            DatabaseException, runTask(dao.markLighted(QStringLiteral("puid:1"),
                                                       QStringLiteral("2"), QStringLiteral("3"))));
        QVERIFY_THROWS_EXCEPTION(
            DatabaseException,
            runTask(dao.findLightedPids(QStringLiteral("puid:1"), QStringLiteral("2"),
                                        {QStringLiteral("3")})));
    }

    void closingRunsQueuedStatementsAndReopeningKeepsRows()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.sqlite"));
        const QString actor = QStringLiteral("puid:12345678");
        // Lives outside the block, so the tasks outlast the database that serves them.
        std::vector<QCoro::Task<>> pending;
        {
            AppDatabase database(path);
            ReplyLightRecordDao& dao = database.replyLightRecordDao();
            for (int pid = 1; pid <= 5; ++pid) {
                // A QCoro task starts running when it is called, so the five writes are under way
                // before anything waits for them.
                pending.push_back(
                    dao.markLighted(actor, QStringLiteral("9"), QString::number(pid)));
            }
        }
        // The database and its DAO are gone by now, yet each task must still finish without an
        // error. Tasks can only be moved, hence the std::move.
        for (auto& task : pending) {
            runTask(std::move(task));
        }
        AppDatabase reopened(path);
        const auto rows = runTask(reopened.replyLightRecords().selectByActor(actor));
        // One row for each pid from 1 to 5, so closing neither dropped a queued write nor lost a
        // stored one.
        QCOMPARE(rows.size(), 5);
    }
};

QTEST_GUILESS_MAIN(TestAppDatabase)
#include "test_app_database.moc"
