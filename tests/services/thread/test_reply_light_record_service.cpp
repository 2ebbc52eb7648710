/*
 * Exercises the service that remembers which replies an actor has lit, working on a real database
 * file. A mark belongs to an actor, a reply and a thread together; a lookup takes a list of pids
 * and returns those marked by that actor in that thread. Each test starts with a new file in one
 * temporary directory, and one test reads the table directly to see what blank input leaves there.
 */
#include "data/local/app_database.h"
#include "data/local/reply_light_record_dao.h"
#include "data/local/reply_light_records_table.h"
#include "services/thread/reply_light_record_service.h"
#include "support/task_runner.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kActor = QStringLiteral("puid:12345678");
const QString kTid = QStringLiteral("600001");

QSet<QString> pids(std::initializer_list<const char*> values)
{
    QSet<QString> set;
    for (const char* value : values) {
        set.insert(QString::fromLatin1(value));
    }
    return set;
}

} // namespace

class TestReplyLightRecordService final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_fileIndex = 0;
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<ReplyLightRecordService> m_service;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The index rises before each use, so tests and data rows get records-1.sqlite,
        // records-2.sqlite and so on, and none sees rows written by another.
        m_database = std::make_unique<AppDatabase>(
            m_dir.filePath(QStringLiteral("records-%1.sqlite").arg(++m_fileIndex)));
        m_service = std::make_unique<ReplyLightRecordService>(m_database->replyLightRecordDao());
    }

    void cleanup()
    {
        // The service goes first because it works through the DAO obtained from the database.
        m_service.reset();
        m_database.reset();
    }

    void markFindAndUnmark()
    {
        runTask(m_service->markLighted(kActor, QStringLiteral("11"), kTid));
        // Both values are stored trimmed, so the lookup below finds this mark as "12" in thread
        // 600001.
        runTask(m_service->markLighted(kActor, QStringLiteral(" 12 "), QStringLiteral(" 600001")));
        runTask(m_service->markLighted(kActor, QStringLiteral("13"), QStringLiteral("600002")));

        // The list holds 11 twice, once with a blank, as well as a null text and 13, which is
        // marked only in thread 600002. The answer is therefore the set of 11 and 12.
        const QStringList asked{QStringLiteral(" 11"), QStringLiteral("11"), QString(),
                                QStringLiteral("12"), QStringLiteral("13")};
        QCOMPARE(runTask(m_service->findThreadLightedPids(kActor, asked, kTid)),
                 pids({"11", "12"}));

        runTask(m_service->unmarkLighted(kActor, QStringLiteral("11"), kTid));
        // The blank before the actor key shows that lookups trim it too.
        QCOMPARE(
            runTask(m_service->findThreadLightedPids(QStringLiteral(" ") + kActor, asked, kTid)),
            pids({"12"}));
    }

    void eachActorHasItsOwnRecords()
    {
        runTask(m_service->markLighted(kActor, QStringLiteral("11"), kTid));
        const QStringList asked{QStringLiteral("11")};
        QCOMPARE(runTask(m_service->findThreadLightedPids(QStringLiteral("euid:1234567890123"),
                                                          asked, kTid)),
                 QSet<QString>());
    }

    void missingOrBlankActorKeyFindsNothing_data()
    {
        // A separate flag is needed because the text column alone cannot tell an absent key from
        // an empty one.
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("actorKey");
        QTest::newRow("absent") << false << QString();
        QTest::newRow("blank") << true << QStringLiteral("  ");
    }
    void missingOrBlankActorKeyFindsNothing()
    {
        QFETCH(bool, present);
        QFETCH(QString, actorKey);
        runTask(m_service->markLighted(kActor, QStringLiteral("11"), kTid));
        const std::optional<QString> key =
            present ? std::optional<QString>(actorKey) : std::nullopt;
        QCOMPARE(runTask(m_service->findThreadLightedPids(key, {QStringLiteral("11")}, kTid)),
                 QSet<QString>());
    }

    void blankValuesChangeNothing()
    {
        // Each of the three marks leaves a different part blank: the actor, the pid and the
        // thread.
        runTask(m_service->markLighted(QStringLiteral(" "), QStringLiteral("11"), kTid));
        runTask(m_service->markLighted(kActor, QString(), kTid));
        runTask(m_service->markLighted(kActor, QStringLiteral("11"), QStringLiteral(" ")));
        QVERIFY(runTask(m_database->replyLightRecords().selectByActor(kActor)).isEmpty());

        runTask(m_service->markLighted(kActor, QStringLiteral("11"), kTid));
        // A blank pid does not act as a wildcard, and an unknown pid is ignored without an error,
        // so the single row stays.
        runTask(m_service->unmarkLighted(kActor, QStringLiteral(" "), kTid));
        runTask(m_service->unmarkLighted(kActor, QStringLiteral("99"), kTid));
        QCOMPARE(runTask(m_database->replyLightRecords().selectByActor(kActor)).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestReplyLightRecordService)
#include "test_reply_light_record_service.moc"
