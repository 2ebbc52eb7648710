/*
 * Checks the three reply actions, light, unlight and cancel, from the request they send to the
 * result they make of the answer. The fake forum plays two parts: its registered routes answer
 * from a record of lit replies, while the classification rows queue a scripted answer to force a
 * certain status, body or broken connection. Tests name the action as text, which run turns into a
 * service call and pathFor into a route, so the two must agree on the names. Server state, routes
 * and service are rebuilt before each test and each data row.
 */
#include "network/api_config.h"
#include "services/thread/reply_light_action_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_thread_action_routes.h"
#include "support/hostile_json.h"
#include "support/scripted_answer.h"
#include "support/task_runner.h"

#include <QTest>

namespace {

using Status = ReplyLightActionStatus;
using Service = ReplyLightActionService;

const QString kApiHost = QStringLiteral("api.vizu.test");

// Only the path of the built address is kept, so the host of the production endpoints drops out
// and kApiHost is given separately.
QString pathOf(const QString& apiPath)
{
    return QUrl(ApiConfig(ForumEndpoints::production()).apiPath(apiPath)).path();
}

} // namespace

// Lets the enum travel as a column of test data in classification. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(ReplyLightActionStatus)

class TestReplyLightActionService final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::shared_ptr<FakeThreadActionState> m_state;
    std::unique_ptr<Service> m_service;

    // Any name other than light and unlight runs cancelLight, and pathFor falls back the same way,
    // so a new action needs a branch in both.
    ReplyLightActionResult run(const QString& action, const QString& pid, const QString& puid,
                               const QString& tid)
    {
        if (action == QLatin1String("light")) {
            return runTask(m_service->lightReply(pid, puid, tid));
        }
        if (action == QLatin1String("unlight")) {
            return runTask(m_service->unlightReply(pid, puid, tid));
        }
        return runTask(m_service->cancelLight(pid, puid, tid));
    }

    static QString pathFor(const QString& action)
    {
        if (action == QLatin1String("light")) {
            return pathOf(Service::lightPath);
        }
        if (action == QLatin1String("unlight")) {
            return pathOf(Service::unlightPath);
        }
        return pathOf(Service::cancelLightPath);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_forum.reset();
        m_state = registerFakeThreadActionRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        m_service = std::make_unique<Service>(m_forum.client());
    }

    // The bodies are compared byte for byte, so field order counts. Light and unlight send the
    // same form and differ only in path; cancel sends JSON with its keys in sorted order and its
    // numbers as text. The tests never pass fid, so the service has to supply 4875 itself.
    void requestShape_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        const QByteArray form = "tid=600001&fid=4875&pid=11&puid=12345678";
        const QByteArray formType = "application/x-www-form-urlencoded; charset=UTF-8";
        QTest::newRow("light") << "light"
                               << "/1/8.0.68/bbslightapi/light/v1/replyLightNew" << formType
                               << form;
        QTest::newRow("unlight") << "unlight"
                                 << "/1/8.0.68/bbslightapi/light/v1/replyUnlightNew" << formType
                                 << form;
        QTest::newRow("cancel") << "cancel"
                                << "/1/8.0.68/bbslightapi/light/v1/cancelLight"
                                << QByteArray("application/json;charset=UTF-8")
                                << QByteArray("{\"fid\":\"4875\",\"pid\":\"11\",\"puid\":"
                                              "\"12345678\",\"tid\":\"600001\"}");
    }
    void requestShape()
    {
        QFETCH(QString, action);
        QFETCH(QString, path);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        // Cancelling succeeds only for a reply that is lit, so one is placed in the state shared
        // with the fake routes. Its key joins puid, tid and pid in that order, unlike the argument
        // order of the service.
        if (action == QLatin1String("cancel")) {
            m_state->litReplies.insert(QStringLiteral("12345678|600001|11"));
        }

        // Each argument carries blanks on a different side, and the expected bodies have none, so
        // the values must be trimmed before they are sent.
        const ReplyLightActionResult result = run(
            action, QStringLiteral(" 11 "), QStringLiteral("12345678 "), QStringLiteral(" 600001"));

        QCOMPARE(result, (ReplyLightActionResult{Status::success, std::nullopt}));
        // A successful action takes exactly one request, with no lookup before or after it.
        QCOMPARE(m_forum.server().requests().size(), 1);
        const FakeHttpRequest request = m_forum.server().requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.host, kApiHost);
        QCOMPARE(request.path, path);
        QCOMPARE(request.header("content-type"), contentType);
        QCOMPARE(request.body, body);
    }

    // Each row blanks a different argument and expects the failure text of its own action, so the
    // three methods must each check their input.
    void blankInputSendsNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("pid");
        QTest::addColumn<QString>("puid");
        QTest::addColumn<QString>("tid");
        QTest::addColumn<QString>("message");
        QTest::newRow("light, blank puid") << "light"
                                           << "11"
                                           << "  "
                                           << "600001" << Service::lightFailureText;
        QTest::newRow("unlight, blank pid") << "unlight"
                                            << ""
                                            << "12345678"
                                            << "600001" << Service::unlightFailureText;
        QTest::newRow("cancel, blank tid") << "cancel"
                                           << "11"
                                           << "12345678"
                                           << " " << Service::cancelLightFailureText;
    }
    void blankInputSendsNothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, pid);
        QFETCH(QString, puid);
        QFETCH(QString, tid);
        QFETCH(QString, message);
        QCOMPARE(run(action, pid, puid, tid), (ReplyLightActionResult{Status::failure, message}));
        // The failure is decided before anything reaches the network.
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    void classification_data()
    {
        QTest::addColumn<QString>("action");
        // Says how the server delivers the answer. Kinds such as "stall", "cut" and "close" need
        // no body, so their rows leave it empty.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<Status>("status");
        // A null text stands for a result without a message; classification turns it into an empty
        // optional.
        QTest::addColumn<QString>("message");

        const QString lightFail = Service::lightFailureText;
        const QString unlightFail = Service::unlightFailureText;
        const QString cancelFail = Service::cancelLightFailureText;

        QTest::newRow("light: status 200")
            << "light"
            << "json" << QByteArray("{\"status\":200}") << 200 << Status::success << QString();
        // A fractional number is cut to its whole part, so 200.7 counts as 200 and succeeds.
        QTest::newRow("light: status 200.7 truncates")
            << "light"
            << "json" << QByteArray("{\"status\":200.7}") << 200 << Status::success << QString();
        // Only a JSON number counts as a status; the text "200" is not converted.
        QTest::newRow("light: status as text")
            << "light"
            << "json" << QByteArray("{\"status\":\"200\"}") << 200 << Status::failure << lightFail;
        // The error text is looked at before the status: 200 alone would be a success, as in the
        // first row. The blanks around the text are gone from the message.
        QTest::newRow("light: already lit wins over 200")
            << "light"
            << "json"
            << QByteArray("{\"status\":200,\"error\":{\"text\":\" 你已经点亮过这个回帖了 \"}}")
            << 200 << Status::alreadyLighted << QStringLiteral("你已经点亮过这个回帖了");
        // A text sent by the forum takes the place of the action's general failure text.
        QTest::newRow("light: forum error text")
            << "light"
            << "json" << QByteArray("{\"status\":500,\"error\":{\"id\":3,\"text\":\"请先登录\"}}")
            << 200 << Status::failure << QStringLiteral("请先登录");
        // An error that is plain text rather than an object gives no message, so the general
        // failure text is used.
        QTest::newRow("light: error not an object")
            << "light"
            << "json" << QByteArray("{\"status\":500,\"error\":\"坏了\"}") << 200 << Status::failure
            << lightFail;
        // The HTTP status outranks the body: the same body succeeds with HTTP 200 in the first
        // row.
        QTest::newRow("light: http 500")
            << "light"
            << "json" << QByteArray("{\"status\":200}") << 500 << Status::failure << lightFail;
        QTest::newRow("light: body a list")
            << "light"
            << "json" << QByteArray("[]") << 200 << Status::failure << lightFail;
        QTest::newRow("light: not json")
            << "light"
            << "text" << QByteArray("<html>") << 200 << Status::failure << lightFail;
        // The good status after the deep member must not rescue the answer; the body as a whole
        // counts as a failure.
        QTest::newRow("light: deep value before status")
            << "light"
            << "json" << objectWithDeepMember("\"status\":200") << 200 << Status::failure
            << lightFail;
        QTest::newRow("light: garbage")
            << "light"
            << "garbage" << QByteArray() << 200 << Status::failure << lightFail;
        // A time-out comes back as an ordinary failure result, so callers need no separate path
        // for it. The same holds for cut and closed connections below.
        QTest::newRow("light: time-out")
            << "light"
            << "stall" << QByteArray() << 200 << Status::failure << lightFail;

        QTest::newRow("unlight: status 200")
            << "unlight"
            << "json" << QByteArray("{\"status\":200}") << 200 << Status::success << QString();
        // The id 6 is enough by itself to mean already unlit. As the forum sent no text, the
        // service fills in its own.
        QTest::newRow("unlight: error id 6 without text")
            << "unlight"
            << "json" << QByteArray("{\"status\":500,\"error\":{\"id\":6}}") << 200
            << Status::alreadyUnlighted << Service::alreadyUnlightedText;
        // Here the id is not 6 and there is no status, so the text alone decides, and it is passed
        // on as the message.
        QTest::newRow("unlight: already unlit text")
            << "unlight"
            << "json" << QByteArray("{\"error\":{\"id\":9,\"text\":\"你已经点灭过了\"}}") << 200
            << Status::alreadyUnlighted << QStringLiteral("你已经点灭过了");
        QTest::newRow("unlight: nothing known")
            << "unlight"
            << "json" << QByteArray("{\"status\":400}") << 200 << Status::failure << unlightFail;
        QTest::newRow("unlight: cut short")
            << "unlight"
            << "cut" << QByteArray() << 200 << Status::failure << unlightFail;

        // Cancel answers are judged by code and msg, not by status. The msg is trimmed first, so "
        // SUCCESS " matches.
        QTest::newRow("cancel: SUCCESS with blanks")
            << "cancel"
            << "json" << QByteArray("{\"code\":1,\"msg\":\" SUCCESS \"}") << 200 << Status::success
            << QString();
        // Trimming is the only leniency: the comparison respects case, so "success" fails even
        // with code 1.
        QTest::newRow("cancel: success in lower case")
            << "cancel"
            << "json" << QByteArray("{\"code\":1,\"msg\":\"success\"}") << 200 << Status::failure
            << cancelFail;
        // As with status above, the code must be a number; "1" as text fails despite the right
        // msg.
        QTest::newRow("cancel: code as text")
            << "cancel"
            << "json" << QByteArray("{\"code\":\"1\",\"msg\":\"SUCCESS\"}") << 200
            << Status::failure << cancelFail;
        // This text separates a reply that was not lit from a plain failure; the next row has the
        // same code with another text and stays a failure.
        QTest::newRow("cancel: not lit")
            << "cancel"
            << "json" << QByteArray("{\"code\":0,\"error\":{\"text\":\"请先点亮后再操作\"}}") << 200
            << Status::notLighted << QStringLiteral("请先点亮后再操作");
        QTest::newRow("cancel: forum error text")
            << "cancel"
            << "json" << QByteArray("{\"code\":0,\"error\":{\"text\":\"操作太频繁\"}}") << 200
            << Status::failure << QStringLiteral("操作太频繁");
        QTest::newRow("cancel: deep value before msg")
            << "cancel"
            << "json" << objectWithDeepMember("\"code\":1,\"msg\":\"SUCCESS\"") << 200
            << Status::failure << cancelFail;
        QTest::newRow("cancel: connection closed")
            << "cancel"
            << "close" << QByteArray() << 200 << Status::failure << cancelFail;
    }
    void classification()
    {
        QFETCH(QString, action);
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(int, httpStatus);
        QFETCH(Status, status);
        QFETCH(QString, message);
        // The answer must be queued before the action runs, and on the path that this action will
        // call.
        queueScriptedAnswer(m_forum.server(), "POST", kApiHost, pathFor(action), kind, body,
                            httpStatus);

        const ReplyLightActionResult result =
            run(action, QStringLiteral("11"), QStringLiteral("12345678"), QStringLiteral("600001"));

        // Comparing the text forms makes a mismatch print the names of both statuses.
        QCOMPARE(textForm(result.status), textForm(status));
        QCOMPARE(result.message,
                 message.isNull() ? std::optional<QString>() : std::optional<QString>(message));
    }

    // Runs against the stateful routes with no scripted answers. The order matters, since each
    // call depends on what the one before left: the second light finds the reply lit, the first
    // cancel puts it out, and the second cancel finds nothing to cancel.
    void repeatedActionsAgainstTheForum()
    {
        const QString pid = QStringLiteral("11");
        const QString puid = QStringLiteral("12345678");
        const QString tid = QStringLiteral("600001");
        QCOMPARE(runTask(m_service->lightReply(pid, puid, tid)).status, Status::success);
        QCOMPARE(runTask(m_service->lightReply(pid, puid, tid)).status, Status::alreadyLighted);
        QCOMPARE(runTask(m_service->cancelLight(pid, puid, tid)).status, Status::success);
        QCOMPARE(runTask(m_service->cancelLight(pid, puid, tid)).status, Status::notLighted);
        QCOMPARE(runTask(m_service->unlightReply(pid, puid, tid)).status, Status::success);
        // The forum's wording here is longer than in the classification row, yet it leads to the
        // same status and reaches the caller unchanged.
        QCOMPARE(runTask(m_service->unlightReply(pid, puid, tid)),
                 (ReplyLightActionResult{Status::alreadyUnlighted,
                                         QStringLiteral("你已经点灭过这个回帖了")}));
    }

    // The text form is the type name, a dot and the value's name, so renaming either one changes
    // the text.
    void statusTextForms()
    {
        QCOMPARE(textForm(Status::alreadyUnlighted),
                 QStringLiteral("ReplyLightActionStatus.alreadyUnlighted"));
        QCOMPARE(textForm(Status::failure), QStringLiteral("ReplyLightActionStatus.failure"));
    }
};

QTEST_GUILESS_MAIN(TestReplyLightActionService)
#include "test_reply_light_action_service.moc"
