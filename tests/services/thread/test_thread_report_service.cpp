/*
 * Checks the reports on threads and replies that ThreadReportService sends to the fake forum, from
 * the trimming and checking of arguments to the reading of the answer. init() resets the server,
 * registers the action routes and builds the service anew for each test. A call returns a Result
 * whose data holds the server's message on success and whose message holds the error text on
 * failure. Refused arguments must show up as a failure with an empty request log, and scripted
 * answers cover the forum's refusals and broken replies.
 */
#include "services/thread/thread_report_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_thread_action_routes.h"
#include "support/hostile_json.h"
#include "support/scripted_answer.h"
#include "support/task_runner.h"

#include <QTest>

namespace {

using Service = ThreadReportService;

const QString kWebHost = QStringLiteral("bbs.vizu.test");
// The tid is part of the path, so answers queued under this path reach only reports on thread
// 600001.
const QString kPath = QStringLiteral("/api/v2/threads/600001/report");

} // namespace

class TestThreadReportService final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::shared_ptr<FakeThreadActionState> m_state;
    std::unique_ptr<Service> m_service;

    // The defaults are valid arguments whose tid matches kPath, so answers() can call this without
    // arguments and meet its queued reply.
    Result<QString> reportReply(const QString& pid = QStringLiteral("11"),
                                const QString& tid = QStringLiteral("600001"))
    {
        return runTask(m_service->reportReply(QStringLiteral("其他恶意行为"), pid, tid,
                                              QStringLiteral("788"), QStringLiteral("6")));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_forum.reset();
        // The routes have to follow the reset, which clears the server, and they write into the
        // state that requestShape() inspects.
        m_state = registerFakeThreadActionRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        m_service = std::make_unique<Service>(m_forum.client());
    }

    // The two bodies differ only in pid. A thread report still sends the key, with an empty string
    // as its value.
    void requestShape_data()
    {
        QTest::addColumn<bool>("reply");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("thread") << false
                                << QByteArray(
                                       "{\"tid\":\"600001\",\"topicId\":\"788\",\"type\":"
                                       "\"1\",\"pid\":\"\",\"content\":\"违反法律、时政敏感\"}");
        QTest::newRow("reply") << true
                               << QByteArray(
                                      "{\"tid\":\"600001\",\"topicId\":\"788\",\"type\":"
                                      "\"1\",\"pid\":\"11\",\"content\":\"违反法律、时政敏感\"}");
    }
    void requestShape()
    {
        QFETCH(bool, reply);
        QFETCH(QByteArray, body);
        // The content is padded in both rows, and the reply row pads its other arguments as well.
        // The expected bodies and the path hold the trimmed values.
        const QString content = QStringLiteral(" 违反法律、时政敏感 ");
        const Result<QString> result =
            reply ? runTask(m_service->reportReply(content, QStringLiteral(" 11 "),
                                                   QStringLiteral(" 600001 "),
                                                   QStringLiteral("788 "), QStringLiteral(" 1")))
                  : runTask(m_service->reportThread(content, QStringLiteral("600001"),
                                                    QStringLiteral("788"), QStringLiteral("1")));

        // The text comes from the answer of the registered route and is handed on as the data of
        // the successful result.
        QCOMPARE(result, Result<QString>::success(QStringLiteral("成功")));
        const FakeHttpRequest request = m_forum.server().requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.host, kWebHost);
        QCOMPARE(request.path, kPath);
        // Compared exactly, so a charset suffix on the content type would fail the test.
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        QCOMPARE(request.body, body);
        // The route has recorded the report once, so the request was not just sent but also taken
        // in, and not repeated.
        QCOMPARE(m_state->reports.size(), 1);
    }

    // Each row spoils one argument and leaves the other four valid, so the refusal can be traced
    // to that one argument.
    void invalidArgumentsSendNothing_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("pid");
        QTest::addColumn<QString>("tid");
        QTest::addColumn<QString>("topicId");
        QTest::addColumn<QString>("type");
        // A blank pid is refused for a reply, although the body of a thread report carries an
        // empty one.
        QTest::newRow("reply without pid") << "侵权投诉"
                                           << " "
                                           << "600001"
                                           << "788"
                                           << "10";
        QTest::newRow("blank content") << " "
                                       << "11"
                                       << "600001"
                                       << "788"
                                       << "10";
        QTest::newRow("blank topic") << "侵权投诉"
                                     << "11"
                                     << "600001"
                                     << ""
                                     << "10";
        QTest::newRow("blank type") << "侵权投诉"
                                    << "11"
                                    << "600001"
                                    << "788"
                                    << " ";
        // The tid becomes a segment of the request path, where "600001/../../x" would lead to
        // another address. It has to be refused before the address is used.
        QTest::newRow("tid with a path") << "侵权投诉"
                                         << "11"
                                         << "600001/../../x"
                                         << "788"
                                         << "10";
        // One letter among the digits is enough for a refusal, so a check of the first characters
        // would not do.
        QTest::newRow("tid with letters") << "侵权投诉"
                                          << "11"
                                          << "6000a1"
                                          << "788"
                                          << "10";
    }
    void invalidArgumentsSendNothing()
    {
        QFETCH(QString, content);
        QFETCH(QString, pid);
        QFETCH(QString, tid);
        QFETCH(QString, topicId);
        QFETCH(QString, type);
        // The refusals share one text, so the message does not say which argument was wrong.
        QCOMPARE(runTask(m_service->reportReply(content, pid, tid, topicId, type)).message(),
                 Service::invalidArgumentsText);
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    // The success column also settles what the message column means: the data of a success or the
    // error text of a failure.
    void answers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");

        // A success without a message gives an empty string and not a default text.
        QTest::newRow("code 200, empty message")
            << "json" << QByteArray("{\"code\":200}") << 200 << true << QString();
        // This service takes the code as a number or as text, and trims the message before
        // returning it.
        QTest::newRow("code as text, message trimmed")
            << "json" << QByteArray("{\"code\":\"200\",\"message\":\" 举报已受理 \"}") << 200
            << true << QStringLiteral("举报已受理");
        QTest::newRow("forum refusal")
            << "json" << QByteArray("{\"code\":400,\"message\":\"请勿重复举报\"}") << 200 << false
            << QStringLiteral("请勿重复举报");
        // The message " " is blank after trimming, so the standard failure text takes its place.
        QTest::newRow("refusal without message")
            << "json" << QByteArray("{\"code\":500,\"message\":\" \"}") << 200 << false
            << Service::failureText;
        // The HTTP status counts as well as the code: code 200 in the body does not save a 403.
        QTest::newRow("http 403") << "json" << QByteArray("{\"code\":200}") << 403 << false
                                  << Service::failureText;
        QTest::newRow("body a list")
            << "json" << QByteArray("[1]") << 200 << false << Service::failureText;
        // The code that would mean success stands behind the deep value, and the answer is still
        // refused as a whole.
        QTest::newRow("deep value before code") << "json" << objectWithDeepMember("\"code\":200")
                                                << 200 << false << Service::failureText;
        // answers() has no handler for exceptions, so bad bytes and a time-out must both arrive as
        // failed results.
        QTest::newRow("garbage") << "garbage" << QByteArray() << 200 << false
                                 << Service::failureText;
        QTest::newRow("time-out") << "stall" << QByteArray() << 200 << false
                                  << Service::failureText;
    }
    void answers()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(int, httpStatus);
        QFETCH(bool, success);
        QFETCH(QString, message);
        queueScriptedAnswer(m_forum.server(), "POST", kWebHost, kPath, kind, body, httpStatus);

        const Result<QString> result = reportReply();

        // Comes before the message check on purpose: a mismatch ends the test here, so the next
        // line reads data() only from a success and message() only from a failure.
        QCOMPARE(result.isSuccess(), success);
        QCOMPARE(success ? result.data() : result.message(), message);
    }
};

QTEST_GUILESS_MAIN(TestThreadReportService)
#include "test_thread_report_service.moc"
