/*
 * Runs the recommend, cancel and downvote calls of ThreadRecommendActionService against a fake
 * forum server and checks both the request that goes out and the result that comes back. init()
 * gives each test a reset server, newly registered routes and a new service, so no test depends on
 * what an earlier one left behind. The tables name an action as text and run() turns that name
 * into the service call. answers() queues a scripted reply before the call, while the other tests
 * work with the registered routes and their shared state.
 */
#include "services/thread/thread_recommend_action_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_thread_action_routes.h"
#include "support/hostile_json.h"
#include "support/scripted_answer.h"
#include "support/task_runner.h"

#include <QTest>

namespace {

using Status = ThreadRecommendActionStatus;
using Service = ThreadRecommendActionService;

// The host and path serve twice: requestShape() compares them with the real request, and answers()
// queues its scripted replies under them.
const QString kApiHost = QStringLiteral("api.vizu.test");
const QString kPath = QStringLiteral("/1/8.0.68/bbsintapi/recommend/v1/recommend");

} // namespace

// Status is the type of a test table column, so the meta-type system has to know it. The macro has
// to stand at global scope, which is why it comes after the anonymous namespace.
Q_DECLARE_METATYPE(ThreadRecommendActionStatus)

class TestThreadRecommendActionService final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    // Shared with the registered routes, so a test can set up the forum's side before it calls the
    // service.
    std::shared_ptr<FakeThreadActionState> m_state;
    std::unique_ptr<Service> m_service;

    // Names other than "recommend" and "cancel" end in downvote, so a misspelt action in a table
    // row does not fail by itself but runs a downvote.
    ThreadRecommendActionResult run(const QString& action, const QString& tid)
    {
        if (action == QLatin1String("recommend")) {
            return runTask(m_service->recommend(tid));
        }
        if (action == QLatin1String("cancel")) {
            return runTask(m_service->cancelRecommend(tid));
        }
        return runTask(m_service->downvote(tid));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        // The reset comes first so that the routes land on an emptied server, and the service
        // comes last because it is built on the client of the fixture that was just reset.
        m_forum.reset();
        m_state = registerFakeThreadActionRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        m_service = std::make_unique<Service>(m_forum.client());
    }

    // The three actions go to the same path and differ only in recommendStatus: "1", "0" and "-1",
    // each sent as text. The bodies are compared byte for byte, so key order and quoting count
    // too.
    void requestShape_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("recommend")
            << "recommend"
            << QByteArray("{\"fid\":\"4875\",\"recommendStatus\":\"1\",\"tid\":\"600001\"}");
        QTest::newRow("cancel")
            << "cancel"
            << QByteArray("{\"fid\":\"4875\",\"recommendStatus\":\"0\",\"tid\":\"600001\"}");
        QTest::newRow("downvote")
            << "downvote"
            << QByteArray("{\"fid\":\"4875\",\"recommendStatus\":\"-1\",\"tid\":\"600001\"}");
    }
    void requestShape()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, body);
        // A cancel starts from a thread that is already recommended, so the tid is entered in the
        // forum's state before the call.
        if (action == QLatin1String("cancel")) {
            m_state->recommendedTids.insert(QStringLiteral("600001"));
        }

        // The tid is padded on purpose: " 600001 " has to arrive in the body as "600001".
        QCOMPARE(run(action, QStringLiteral(" 600001 ")),
                 (ThreadRecommendActionResult{Status::success, QStringLiteral("success")}));
        // Taking the first request also checks that the action is not preceded by some other call.
        const FakeHttpRequest request = m_forum.server().requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.host, kApiHost);
        QCOMPARE(request.path, kPath);
        QCOMPARE(request.header("content-type"), QByteArray("application/json;charset=UTF-8"));
        QCOMPARE(request.body, body);
    }

    // A tid of two spaces must end in failure with the text of that very action, and the request
    // log must stay empty.
    void blankTidSendsNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("recommend") << "recommend" << Service::recommendFailureText;
        QTest::newRow("cancel") << "cancel" << Service::cancelFailureText;
        QTest::newRow("downvote") << "downvote" << Service::downvoteFailureText;
    }
    void blankTidSendsNothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        QCOMPARE(run(action, QStringLiteral("  ")),
                 (ThreadRecommendActionResult{Status::failure, message}));
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    void answers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("message");

        // The padded msg " success " is trimmed before it is compared and returned.
        QTest::newRow("success")
            << "recommend"
            << "json"
            << QByteArray("{\"returnCode\":\"00000000\",\"code\":200,\"msg\":\" success \"}") << 200
            << Status::success << QStringLiteral("success");
        // The comparison of msg is case-sensitive: returnCode and code are the same as above, yet
        // "Success" makes it a failure that still carries the server's word.
        QTest::newRow("capital Success fails with it")
            << "recommend"
            << "json"
            << QByteArray("{\"returnCode\":\"00000000\",\"code\":200,\"msg\":\"Success\"}") << 200
            << Status::failure << QStringLiteral("Success");
        // The code has to be a JSON number. The message of this failure reads "success", so a
        // caller must go by the status and not by the text.
        QTest::newRow("code as text")
            << "cancel"
            << "json"
            << QByteArray("{\"returnCode\":\"00000000\",\"code\":\"200\",\"msg\":\"success\"}")
            << 200 << Status::failure << QStringLiteral("success");
        // The returnCode is trimmed and decides over code 400, and the empty msg is replaced by
        // the standard duplicate text.
        QTest::newRow("duplicate without msg")
            << "recommend"
            << "json" << QByteArray("{\"returnCode\":\" OI022203 \",\"code\":400,\"msg\":\"\"}")
            << 200 << Status::duplicate << Service::duplicateText;
        // A duplicate is recognised without a code member, and a msg from the server takes
        // precedence over the standard text.
        QTest::newRow("duplicate with msg")
            << "downvote"
            << "json" << QByteArray("{\"returnCode\":\"OI022203\",\"msg\":\"你已点踩过该贴\"}")
            << 200 << Status::duplicate << QStringLiteral("你已点踩过该贴");
        QTest::newRow("other code without msg")
            << "downvote"
            << "json" << QByteArray("{\"returnCode\":\"OI000001\",\"code\":500}") << 200
            << Status::failure << Service::downvoteFailureText;
        QTest::newRow("http 500") << "cancel"
                                  << "json" << QByteArray("{}") << 500 << Status::failure
                                  << Service::cancelFailureText;
        QTest::newRow("not json") << "recommend"
                                  << "text" << QByteArray("busy") << 200 << Status::failure
                                  << Service::recommendFailureText;
        // The members after the deep value would mean success on their own. The failure shows that
        // the answer is refused as a whole and not read in part.
        QTest::newRow("deep value before code")
            << "recommend"
            << "json"
            << objectWithDeepMember("\"returnCode\":\"00000000\",\"code\":200,\"msg\":\"success\"")
            << 200 << Status::failure << Service::recommendFailureText;
        // Nothing in answers() catches exceptions, so this row and the time-out row also check
        // that transport failures come back as a result.
        QTest::newRow("garbage") << "recommend"
                                 << "garbage" << QByteArray() << 200 << Status::failure
                                 << Service::recommendFailureText;
        QTest::newRow("time-out") << "downvote"
                                  << "stall" << QByteArray() << 200 << Status::failure
                                  << Service::downvoteFailureText;
    }
    void answers()
    {
        QFETCH(QString, action);
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(int, httpStatus);
        QFETCH(Status, status);
        QFETCH(QString, message);
        // Must be queued before the call, and under the same method, host and path that the
        // service uses.
        queueScriptedAnswer(m_forum.server(), "POST", kApiHost, kPath, kind, body, httpStatus);

        const ThreadRecommendActionResult result = run(action, QStringLiteral("600001"));

        QCOMPARE(textForm(result.status), textForm(status));
        QCOMPARE(result.message, message);
    }

    // The second call meets the state left by the first, so the forum's own routes produce the
    // duplicate here, not a scripted answer.
    void recommendTwiceAgainstTheForum()
    {
        QCOMPARE(run(QStringLiteral("recommend"), QStringLiteral("600001")).status,
                 Status::success);
        QCOMPARE(run(QStringLiteral("recommend"), QStringLiteral("600001")),
                 (ThreadRecommendActionResult{Status::duplicate, Service::duplicateText}));
    }
};

// The guiless main runs the tests with a QCoreApplication, so no display is needed. The moc
// include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestThreadRecommendActionService)
#include "test_thread_recommend_action_service.moc"
