/*
 * Runs the collect-status query and the collect and uncollect actions against a fake forum, and
 * checks both the request that arrives there and the result that comes back. Before each test, and
 * again before each row of a data table, init() resets the forum, registers the normal routes and
 * builds both services on the forum's one client. Tests of normal use go through those routes, so
 * an action sent by one service shows in the status read by the other. The table tests queue one
 * scripted answer instead, then compare the result with the row's last column.
 */
#include "services/thread/thread_collect_action_service.h"
#include "services/thread/thread_collect_status_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_thread_action_routes.h"
#include "support/hostile_json.h"
#include "support/scripted_answer.h"
#include "support/task_runner.h"

#include <QTest>

namespace {

// Scripted answers are queued under this host, while the normal routes take their domain from the
// fixture's endpoints. Both must name the host that the services call, or the scripted answer is
// not the one they get.
const QString kApiHost = QStringLiteral("api.vizu.test");
// The paths serve twice: as the expected request path, and as the address under which scripted
// answers are queued.
const QString kStatusPath = QStringLiteral("/1/8.0.68/threads/getThreadCollectStatus");
const QString kCollectPath = QStringLiteral("/1/8.0.68/threads/threadCollectAdd");
const QString kUncollectPath = QStringLiteral("/1/8.0.68/threads/threadCollectRemove");

} // namespace

class TestThreadCollectServices final : public QObject {
    Q_OBJECT

private:
    // Declared before the services, so it is destroyed after them; they are built on its client.
    FakeForumFixture m_forum;
    std::shared_ptr<FakeThreadActionState> m_state;
    std::unique_ptr<ThreadCollectStatusService> m_status;
    std::unique_ptr<ThreadCollectActionService> m_actions;

private Q_SLOTS:
    // The server starts once for the whole run. If this fails, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(m_forum.start()); }

    // The tests read requests().first() or expect requests() to be empty, so the log has to start
    // anew for every row.
    void init()
    {
        m_forum.reset();
        m_state = registerFakeThreadActionRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        m_status = std::make_unique<ThreadCollectStatusService>(m_forum.client());
        m_actions = std::make_unique<ThreadCollectActionService>(m_forum.client());
    }

    // Walks one thread through not collected, collected and not collected again. The same status
    // service is asked each time, so an answer remembered from the first call would fail the
    // second check.
    void statusRequestAndForumState()
    {
        // The blanks around the tid must be gone in the query: " 600001 " is sent as tid=600001.
        const auto before = runTask(m_status->getThreadCollectStatus(QStringLiteral(" 600001 ")));
        QCOMPARE(before, Result<bool>::success(false));
        const FakeHttpRequest request = m_forum.server().requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, kStatusPath);
        QCOMPARE(request.rawQuery, QByteArray("tid=600001"));

        QCOMPARE(runTask(m_actions->collectThread(QStringLiteral("600001"))).status,
                 ThreadCollectActionStatus::success);
        QCOMPARE(runTask(m_status->getThreadCollectStatus(QStringLiteral("600001"))),
                 Result<bool>::success(true));
        QCOMPARE(runTask(m_actions->uncollectThread(QStringLiteral("600001"))).status,
                 ThreadCollectActionStatus::success);
        QCOMPARE(runTask(m_status->getThreadCollectStatus(QStringLiteral("600001"))),
                 Result<bool>::success(false));
    }

    // A tid of blanks is turned down before any request, with the same text as other failures that
    // have no message of their own.
    void statusOfBlankTidSendsNothing()
    {
        const auto result = runTask(m_status->getThreadCollectStatus(QStringLiteral("  ")));
        QCOMPARE(result.message(), ThreadCollectStatusService::failureText);
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    // The rows fix how loosely the answer is read. Numbers may come as text, with blanks or as
    // 1.0, but is_collect must amount to 0 or 1; anything else is a failure, not "false".
    void statusAnswers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("httpStatus");
        // "true" or "false" for a success, else the failure message.
        QTest::addColumn<QString>("expected");
        const QString failure = ThreadCollectStatusService::failureText;

        QTest::newRow("is_collect 1 as text")
            << "json" << QByteArray("{\"status\":200,\"data\":{\"is_collect\":\"1\"}}") << 200
            << "true";
        QTest::newRow("is_collect 0, status as text")
            << "json" << QByteArray("{\"status\":\" 200 \",\"data\":{\"is_collect\":0}}") << 200
            << "false";
        QTest::newRow("is_collect 1.0")
            << "json" << QByteArray("{\"status\":200.0,\"data\":{\"is_collect\":1.0}}") << 200
            << "true";
        // 2 is neither state, so it must not pass as true just for being non-zero.
        QTest::newRow("is_collect 2")
            << "json" << QByteArray("{\"status\":200,\"data\":{\"is_collect\":2}}") << 200
            << failure;
        QTest::newRow("is_collect missing")
            << "json" << QByteArray("{\"status\":200,\"data\":{}}") << 200 << failure;
        // The data after the deep member is well formed and would mean true, yet the nesting makes
        // the whole answer a failure.
        QTest::newRow("deep value before data")
            << "json" << objectWithDeepMember("\"status\":200,\"data\":{\"is_collect\":1}") << 200
            << failure;
        QTest::newRow("data a list")
            << "json" << QByteArray("{\"status\":200,\"data\":[]}") << 200 << failure;
        // The forum's own message replaces the general text, with its blanks trimmed.
        QTest::newRow("error object msg")
            << "json"
            << QByteArray("{\"status\":500,\"error\":{\"code\":1,\"msg\":\" 请先登录 \"}}") << 200
            << QStringLiteral("请先登录");
        // A blank "message" does not end the search: the reader goes on to "text", which has
        // words.
        QTest::newRow("error object, first non-blank key")
            << "json"
            << QByteArray("{\"status\":500,\"error\":{\"message\":\" \",\"text\":\"帖子不存在\"}}")
            << 200 << QStringLiteral("帖子不存在");
        QTest::newRow("error text") << "json" << QByteArray("{\"status\":401,\"error\":\"未登录\"}")
                                    << 200 << QStringLiteral("未登录");
        QTest::newRow("error text of blanks")
            << "json" << QByteArray("{\"status\":500,\"error\":\"   \"}") << 200 << failure;
        QTest::newRow("http 502") << "json" << QByteArray("{\"status\":200}") << 502 << failure;
        QTest::newRow("not json") << "text" << QByteArray("oops") << 200 << failure;
        QTest::newRow("garbage") << "garbage" << QByteArray() << 200 << failure;
        // The service gives the general text here too, so a time-out cannot be told from a garbled
        // answer by its message.
        QTest::newRow("time-out") << "stall" << QByteArray() << 200 << failure;
    }
    void statusAnswers()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(int, httpStatus);
        QFETCH(QString, expected);
        queueScriptedAnswer(m_forum.server(), "GET", kApiHost, kStatusPath, kind, body, httpStatus);

        const Result<bool> result =
            runTask(m_status->getThreadCollectStatus(QStringLiteral("600001")));

        // The expected column holds either an outcome or a message. This works because no failure
        // message in the table is the word "true" or "false".
        if (expected == QLatin1String("true") || expected == QLatin1String("false")) {
            QVERIFY2(result.isSuccess(), qPrintable(result.message()));
            QCOMPARE(result.data(), expected == QLatin1String("true"));
        } else {
            QVERIFY(result.isFailure());
            QCOMPARE(result.message(), expected);
        }
    }

    void collectRequestShape_data()
    {
        QTest::addColumn<bool>("collect");
        QTest::addColumn<QString>("path");
        QTest::newRow("collect") << true << kCollectPath;
        QTest::newRow("uncollect") << false << kUncollectPath;
    }
    void collectRequestShape()
    {
        QFETCH(bool, collect);
        QFETCH(QString, path);
        // The tid is sent as a number, not as typed: " 0012 " loses its blanks and its leading
        // zeros and arrives as tid=12.
        const QString tid = QStringLiteral(" 0012 ");
        const ThreadCollectActionResult result =
            runTask(collect ? m_actions->collectThread(tid) : m_actions->uncollectThread(tid));

        // The outer parentheses are needed: without them the macro would split its arguments at
        // the comma inside the braces.
        QCOMPARE(result, (ThreadCollectActionResult{ThreadCollectActionStatus::success, {}}));
        const FakeHttpRequest request = m_forum.server().requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, path);
        QCOMPARE(request.header("content-type"),
                 QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
        QCOMPARE(request.body, QByteArray("tid=12"));
    }

    // Only a whole number above zero is a tid for the actions; the rows miss that in five ways.
    void collectOfInvalidTidSendsNothing_data()
    {
        QTest::addColumn<QString>("tid");
        QTest::newRow("letters") << "abc";
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-3";
        QTest::newRow("blank") << " ";
        QTest::newRow("fraction") << "12.5";
    }
    void collectOfInvalidTidSendsNothing()
    {
        QFETCH(QString, tid);
        QCOMPARE(runTask(m_actions->collectThread(tid)),
                 (ThreadCollectActionResult{ThreadCollectActionStatus::failure,
                                            ThreadCollectActionService::collectFailureText}));
        QCOMPARE(runTask(m_actions->uncollectThread(tid)).message,
                 std::optional(ThreadCollectActionService::uncollectFailureText));
        // Checked after both calls, so neither action may have sent anything.
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    void collectAnswers_data()
    {
        QTest::addColumn<bool>("collect");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("httpStatus");
        // Empty for a success, else the failure message.
        QTest::addColumn<QString>("expected");
        const QString collectFail = ThreadCollectActionService::collectFailureText;
        const QString uncollectFail = ThreadCollectActionService::uncollectFailureText;
        // Shared by three rows: it is a success for collect, a failure for uncollect, and a
        // failure for either once the HTTP status is bad.
        const QByteArray dataOne = "{\"status\":200,\"result\":{\"status\":200,\"data\":1}}";

        QTest::newRow("collect: data the number 1")
            << true << "json" << dataOne << 200 << QString();
        // The inner data is the state after the action. Uncollect has to end at 0, so a 1 is a
        // failure even though both statuses are 200.
        QTest::newRow("uncollect: data 1 is not removal")
            << false << "json" << dataOne << 200 << uncollectFail;
        QTest::newRow("uncollect: data 0 with blanks")
            << false << "json"
            << QByteArray("{\"status\":\"200\",\"result\":{\"status\":200,\"data\":\" 0 \"}}")
            << 200 << QString();
        // The outer status 200 only covers the transport of the answer; the inner 500 decides, and
        // its trimmed msg is passed on.
        QTest::newRow("collect: forum message")
            << true << "json"
            << QByteArray("{\"status\":200,\"result\":{\"status\":500,\"data\":\"\",\"msg\":\" "
                          "收藏数量已达上限 \"}}")
            << 200 << QStringLiteral("收藏数量已达上限");
        QTest::newRow("collect: blank forum message")
            << true << "json"
            << QByteArray("{\"status\":200,\"result\":{\"status\":500,\"msg\":\"  \"}}") << 200
            << collectFail;
        QTest::newRow("collect: deep value before result")
            << true << "json"
            << objectWithDeepMember("\"status\":200,\"result\":{\"status\":200,\"data\":1}") << 200
            << collectFail;
        QTest::newRow("collect: no result")
            << true << "json" << QByteArray("{\"status\":200}") << 200 << collectFail;
        // With a bad outer status the inner result is not looked at: neither its data of 1 nor its
        // msg "x" reaches the caller.
        QTest::newRow("collect: outer status 500")
            << true << "json"
            << QByteArray(
                   "{\"status\":500,\"result\":{\"status\":200,\"data\":\"1\",\"msg\":\"x\"}}")
            << 200 << collectFail;
        QTest::newRow("collect: http 500") << true << "json" << dataOne << 500 << collectFail;
        QTest::newRow("uncollect: garbage")
            << false << "garbage" << QByteArray() << 200 << uncollectFail;
        QTest::newRow("uncollect: time-out")
            << false << "stall" << QByteArray() << 200 << uncollectFail;
    }
    void collectAnswers()
    {
        QFETCH(bool, collect);
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(int, httpStatus);
        QFETCH(QString, expected);
        queueScriptedAnswer(m_forum.server(), "POST", kApiHost,
                            collect ? kCollectPath : kUncollectPath, kind, body, httpStatus);

        const ThreadCollectActionResult result =
            runTask(collect ? m_actions->collectThread(QStringLiteral("600001"))
                            : m_actions->uncollectThread(QStringLiteral("600001")));

        if (expected.isEmpty()) {
            QCOMPARE(result, (ThreadCollectActionResult{ThreadCollectActionStatus::success, {}}));
        } else {
            // Compares the text form, so a change to the name that textForm() gives this status
            // fails here as well.
            QCOMPARE(textForm(result.status), QStringLiteral("ThreadCollectActionStatus.failure"));
            QCOMPARE(result.message, std::optional(expected));
        }
    }
};

// Runs with a QCoreApplication, so there is an event loop for the network but no display is
// needed. The moc include below is required because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(TestThreadCollectServices)
#include "test_thread_collect_services.moc"
