/*
 * Runs VoteService against a fake forum server and checks both what it sends and what it makes of
 * the answers. Before each test or table row, init resets the forum, registers the vote routes and
 * makes a new service. Tests then either use the fake's own polls and rules or queue one scripted
 * answer to produce a broken or unusual reply. Calls go through runTask, or through outcomeOf
 * where a failure is expected, which turns the exception into a text that a table row can hold.
 * Failed loads keep their technical detail, while failed votes and withdrawals end in a message
 * for the user.
 */
#include "network/http_status_exception.h"
#include "services/vote/vote_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_vote_routes.h"
#include "support/hostile_json.h"
#include "support/scripted_answer.h"
#include "support/task_runner.h"

#include <QTest>

#include <stdexcept>

namespace {

using State = FakeVoteState;

const QString kApiHost = QStringLiteral("api.vizu.test");
const QString kWebHost = QStringLiteral("bbs.vizu.test");
const QString kInfoPath = QStringLiteral("/3/8.0.68/bbsintapi/vote/v1/getVoteInfo");
const QString kVotePath = QStringLiteral("/pcmapi/pc/bbs/v1/vote");
const QString kCancelPath = QStringLiteral("/1/8.0.68/bbsintapi/vote/v1/cancelVote");

// Header names the network layer adds to every request by itself.
const QSet<QByteArray> kTransportHeaders{"host",
                                         "content-length",
                                         "connection",
                                         "accept-encoding",
                                         "accept-language",
                                         "proxy-connection"};

// The options text is inserted as raw JSON, so a caller can damage just that part: "[[]]" gives a
// poll whose only option is a list instead of an object.
QByteArray pollJson(const QByteArray& options = "[{\"sort\":1,\"optionVoteCount\":1}]")
{
    return "{\"title\":\"t\",\"voteCount\":1,\"canVote\":false,\"voteDetailList\":" + options +
           ",\"userVoteRecordList\":[1]}";
}

// All arguments are raw JSON, so a string value must bring its own quotes: 1 is sent as a number
// and \"1\" as text.
QByteArray voteAnswer(const QByteArray& code, const QByteArray& internalCode,
                      const QByteArray& data, const QByteArray& msg = "null")
{
    return "{\"code\":" + code + ",\"internalCode\":" + internalCode + ",\"msg\":" + msg +
           ",\"data\":" + data + '}';
}

// Withdrawing has its own answer format: the second code is called returnCode, and success is 200
// with VT000000, where voting needs 1 with PC000000.
QByteArray cancelAnswer(const QByteArray& code, const QByteArray& returnCode,
                        const QByteArray& data, const QByteArray& msg = "null")
{
    return "{\"code\":" + code + ",\"returnCode\":" + returnCode + ",\"msg\":" + msg +
           ",\"data\":" + data + '}';
}

// "ok" for a poll, else the kind of the failure and its text.
template <typename T>
QString outcomeOf(QCoro::Task<T> task)
{
    // Handlers are tried from top to bottom, so the specific types stand before
    // std::runtime_error, which takes the runtime errors that are left. An exception of a type not
    // listed leaves the function and fails the test.
    try {
        runTask(std::move(task));
        return QStringLiteral("ok");
    } catch (const TaskTimeoutError&) {
        // A task that never finished is not an outcome of the service, so it must fail the test
        // instead of being compared as text.
        throw;
    } catch (const VoteActionException& error) {
        // Returned without a prefix, so rows for votes and withdrawals can state the exact text of
        // the message. The other failures give a kind word or a prefix and cannot be mistaken for
        // it.
        return error.message();
    } catch (const HttpStatusException& error) {
        return QStringLiteral("status: ") + QString::fromUtf8(error.what());
    } catch (const HttpTransportException&) {
        // Only the kind is given here, which keeps the rows independent of the wording used by
        // lower layers.
        return QStringLiteral("transport");
    } catch (const Json::parse_error&) {
        return QStringLiteral("parse");
    } catch (const std::invalid_argument&) {
        // std::invalid_argument derives from std::logic_error, so the runtime_error handler below
        // would not catch it.
        return QStringLiteral("argument");
    } catch (const std::runtime_error& error) {
        return QStringLiteral("error: ") + QString::fromUtf8(error.what());
    }
}

} // namespace

class TestVoteService final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    // The polls behind the fake routes; the loading test takes the titles it expects from here.
    std::shared_ptr<FakeVoteState> m_state;
    // Declared after m_forum and therefore destroyed before it, so the service does not outlive
    // the client it was given.
    std::unique_ptr<VoteService> m_service;

    // Uses arguments that pass the service's own checks, since a refused call would never reach
    // the scripted answer. Any operation other than "vote" means withdrawing. The task is only
    // returned here; the caller runs it.
    QCoro::Task<Vote> runOperation(const QString& operation)
    {
        if (operation == QLatin1String("vote")) {
            return m_service->voteFor(State::multiplePollId, {1});
        }
        return m_service->cancelVote(State::votedPollId);
    }

    static QString pathOf(const QString& operation)
    {
        return operation == QLatin1String("vote") ? kVotePath : kCancelPath;
    }

    // Only voting goes to the web host. Loading and withdrawing share the API host.
    static QString hostOf(const QString& operation)
    {
        return operation == QLatin1String("vote") ? kWebHost : kApiHost;
    }

    // The request's header names that the program chose, in their order.
    static QList<QByteArray> ownHeaderNames(const FakeHttpRequest& request)
    {
        QList<QByteArray> names;
        for (const FakeHttpHeader& header : request.headers) {
            // HTTP header names ignore case, and the set holds lower-case names, so the name is
            // lowered before the lookup and in the result.
            const QByteArray name = header.first.toLower();
            if (!kTransportHeaders.contains(name)) {
                names.append(name);
            }
        }
        return names;
    }

private Q_SLOTS:
    // Qt Test calls this once before all tests, and a failure here keeps the tests from running.
    // The server then stays up for the whole class.
    void initTestCase() { QVERIFY(m_forum.start()); }

    // Qt Test calls this before each test function and each table row, so a vote cast in one is
    // not seen by the next. The check for an empty request list in invalidCallsSendNothing also
    // relies on the reset.
    void init()
    {
        m_forum.reset();
        m_state = registerFakeVoteRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        m_service = std::make_unique<VoteService>(m_forum.client());
    }

    // canVote and canCancel are separate answers, not opposites: the ended poll allows neither,
    // and the voted one allows only withdrawing.
    void loadsAPollFromTheGateway_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("dualLayout");
        QTest::addColumn<bool>("canVote");
        QTest::addColumn<bool>("canCancel");
        QTest::newRow("text") << State::textPollId << 3 << false << true << false;
        QTest::newRow("multiple") << State::multiplePollId << 5 << false << true << false;
        QTest::newRow("pictures") << State::picturePollId << 2 << true << true << false;
        QTest::newRow("ended") << State::endedPollId << 4 << false << false << false;
        QTest::newRow("voted") << State::votedPollId << 3 << false << false << true;
        QTest::newRow("thousands of options")
            << State::largePollId << 3000 << false << true << false;
    }
    void loadsAPollFromTheGateway()
    {
        QFETCH(qint64, id);
        QFETCH(int, options);
        QFETCH(bool, dualLayout);
        QFETCH(bool, canVote);
        QFETCH(bool, canCancel);
        const Vote vote = runTask(m_service->getVote(id));
        QCOMPARE(vote.title, m_state->polls.value(id).title);
        QCOMPARE(vote.options.size(), options);
        QCOMPARE(vote.isDualImageLayout(), dualLayout);
        QCOMPARE(vote.canVote, canVote);
        QCOMPARE(vote.canCancelVote(), canCancel);

        const auto request = m_forum.server().lastRequest();
        QVERIFY(request);
        QCOMPARE(request->method, QByteArray("GET"));
        QCOMPARE(request->host, kApiHost);
        QCOMPARE(request->path, kInfoPath);
        // The whole query is compared, so an additional parameter would fail the test, just as an
        // additional header would on the next line.
        QCOMPARE(request->rawQuery, "voteId=" + QByteArray::number(id));
        QCOMPARE(ownHeaderNames(*request), QList<QByteArray>{"user-agent"});
    }

    // Loading lets the different exception types through, so the rows name the kind of failure.
    // Voting and withdrawing turn theirs into user messages, see actionAnswers_data.
    void failedLoadsAreErrorsForTheLog_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("outcome");
        // The one row that succeeds: the code may be text, and an empty data object still counts
        // as a poll.
        QTest::newRow("code as text")
            << "json" << QByteArray("{\"code\":\"200\",\"data\":{}}") << 200 << "ok";
        QTest::newRow("HTTP 502") << "text" << QByteArray("Bad Gateway") << 502
                                  << "status: Failed to get vote info: HTTP 502.";
        QTest::newRow("refused with a message")
            << "json" << QByteArray("{\"code\":404,\"msg\":\"投票不存在\"}") << 200
            << "error: Failed to get vote info: 投票不存在";
        // Without a msg the prefix stands alone, so the expected text ends with a colon and a
        // blank.
        QTest::newRow("refused without a message")
            << "json" << QByteArray("{\"code\":500}") << 200 << "error: Failed to get vote info: ";
        QTest::newRow("HTML page")
            << "text" << QByteArray("<html><body>登录</body></html>") << 200 << "parse";
        // The list is valid JSON, so parsing succeeds and the failure comes from the check of its
        // shape.
        QTest::newRow("not an object")
            << "json" << QByteArray("[{\"code\":200}]") << 200 << "argument";
        QTest::newRow("data not an object")
            << "json" << QByteArray("{\"code\":200,\"data\":[]}") << 200 << "argument";
        QTest::newRow("option not an object")
            << "json" << QByteArray("{\"code\":200,\"data\":" + pollJson("[1]") + "}") << 200
            << "argument";
        QTest::newRow("deep") << "json" << deeplyNestedJson() << 200 << "parse";
        // The code and data are ones that would be accepted, so the deep member alone has to cause
        // the refusal.
        QTest::newRow("deep member")
            << "json" << objectWithDeepMember("\"code\":200,\"data\":{}") << 200 << "parse";
        QTest::newRow("cut short") << "cut" << QByteArray() << 200 << "transport";
        // The client has to give up by itself here. If runTask ran out of time first, outcomeOf
        // would rethrow the timeout and the row would fail.
        QTest::newRow("stalled") << "stall" << QByteArray() << 200 << "transport";
    }
    void failedLoadsAreErrorsForTheLog()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, outcome);
        // Queued before the call, for the method, host and path that a load is expected to use.
        queueScriptedAnswer(m_forum.server(), "GET", kApiHost, kInfoPath, kind, body, status);
        QCOMPARE(outcomeOf(m_service->getVote(State::textPollId)), outcome);
    }

    void voteSendsEachChosenSortOnceThenWithdraws()
    {
        // From {3, 0, 3, -1, 2} the values below 1 are dropped, the second 3 is dropped, and the
        // rest is sent in ascending order as [2,3].
        const Vote voted = runTask(m_service->voteFor(State::multiplePollId, {3, 0, 3, -1, 2}));
        auto request = m_forum.server().lastRequest();
        QVERIFY(request);
        QCOMPARE(request->method, QByteArray("POST"));
        QCOMPARE(request->host, kWebHost);
        QCOMPARE(request->path, kVotePath);
        // Compared byte for byte, so key order and spacing count. The id is a quoted string here
        // but a plain number in the withdrawal further down.
        QCOMPARE(request->body, QByteArray("{\"voteId\":\"7880022\",\"sortList\":[2,3]}"));
        QCOMPARE(ownHeaderNames(*request),
                 (QList<QByteArray>{"accept", "content-type", "user-agent"}));
        QCOMPARE(request->header("accept"), QByteArray("application/json, text/plain, */*"));
        QCOMPARE(request->header("content-type"), QByteArray("application/json;charset=UTF-8"));
        QCOMPARE(voted.selectedSorts, std::optional<QList<qint64>>(QList<qint64>{2, 3}));
        QVERIFY(!voted.canVote);
        QVERIFY(voted.canCancelVote());
        // The vote counts one more for this option, which holds 89 now and falls back to 88 after
        // the withdrawal below.
        QCOMPARE(voted.options.at(1).optionVoteCount, 89);

        // Needs the vote above: both calls use the same poll in the same fake state, and the forum
        // refuses a withdrawal where no vote was cast.
        const Vote withdrawn = runTask(m_service->cancelVote(State::multiplePollId));
        request = m_forum.server().lastRequest();
        QVERIFY(request);
        QCOMPARE(request->host, kApiHost);
        QCOMPARE(request->path, kCancelPath);
        QCOMPARE(request->body, QByteArray("{\"voteId\":7880022}"));
        QCOMPARE(ownHeaderNames(*request),
                 (QList<QByteArray>{"accept", "content-type", "user-agent"}));
        QCOMPARE(request->header("accept"), QByteArray("application/json, text/plain, */*"));
        QCOMPARE(request->header("content-type"), QByteArray("application/json;charset=UTF-8"));
        QVERIFY(!withdrawn.hasUserSelection());
        QVERIFY(withdrawn.canVote);
        QCOMPARE(withdrawn.options.at(1).optionVoteCount, 88);
    }

    // Rows that withdraw leave sorts empty, because cancelVote takes only an id.
    void invalidCallsSendNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QList<qint64>>("sorts");
        QTest::addColumn<QString>("message");
        QTest::newRow("vote id 0")
            << "vote" << qint64(0) << QList<qint64>{1} << VoteService::invalidVoteText;
        QTest::newRow("withdraw id 0")
            << "cancel" << qint64(0) << QList<qint64>{} << VoteService::invalidVoteText;
        QTest::newRow("withdraw negative id")
            << "cancel" << qint64(-4) << QList<qint64>{} << VoteService::invalidVoteText;
        // Both values are filtered out as not positive, which leaves the same empty choice as in
        // the next row.
        QTest::newRow("no sort above 0")
            << "vote" << State::textPollId << QList<qint64>{0, -1} << VoteService::noOptionText;
        QTest::newRow("no sorts") << "vote" << State::textPollId << QList<qint64>{}
                                  << VoteService::noOptionText;
    }
    void invalidCallsSendNothing()
    {
        QFETCH(QString, operation);
        QFETCH(qint64, id);
        QFETCH(QList<qint64>, sorts);
        QFETCH(QString, message);
        const QString outcome = operation == QLatin1String("vote")
                                    ? outcomeOf(m_service->voteFor(id, sorts))
                                    : outcomeOf(m_service->cancelVote(id));
        QCOMPARE(outcome, message);
        // Shows that the refusal was made before any request was sent, not received from the
        // forum.
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    // A vote succeeds only if code is 1, internalCode is PC000000 and data holds a readable poll.
    // Otherwise the user gets the forum's msg if it has text, else a message with the HTTP status
    // for an error status, else the general failure text.
    void actionAnswers_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("outcome");
        const QString voteFailed = VoteService::voteFailureText;
        const QString cancelFailed = VoteService::cancelFailureText;
        const QByteArray poll = pollJson();

        QTest::newRow("vote: blanks around the code")
            << "vote"
            << "json" << voteAnswer("1", "\"  PC000000 \"", poll) << 200 << "ok";
        QTest::newRow("vote: code as text")
            << "vote"
            << "json" << voteAnswer("\"1\"", "\"PC000000\"", poll) << 200 << "ok";
        // The message is trimmed before it is shown, so the blanks around it do not appear in the
        // expected text.
        QTest::newRow("vote: refused with a message")
            << "vote"
            << "json" << voteAnswer("1", "\"PC100001\"", "null", "\"  投票已结束 \"") << 200
            << "投票已结束";
        // The code that means success for a withdrawal is a failure for a vote; the row "withdraw:
        // code 1 is not success" is its mirror image.
        QTest::newRow("vote: code 200 is not success")
            << "vote"
            << "json" << voteAnswer("200", "\"PC000000\"", poll) << 200 << voteFailed;
        // Both codes report success, but a list is not a poll, and with msg null only the general
        // text is left.
        QTest::newRow("vote: success without a poll")
            << "vote"
            << "json" << voteAnswer("1", "\"PC000000\"", "[]") << 200 << voteFailed;
        QTest::newRow("vote: poll with a bad option")
            << "vote"
            << "json" << voteAnswer("1", "\"PC000000\"", pollJson("[[]]")) << 200 << voteFailed;
        // The status goes into the text, so 502 must appear in the brackets.
        QTest::newRow("vote: HTTP 502") << "vote"
                                        << "text" << QByteArray("Bad Gateway") << 502
                                        << QStringLiteral("投票失败，请稍后重试（502）。");
        QTest::newRow("vote: HTML page")
            << "vote"
            << "text" << QByteArray("<html>登录</html>") << 200 << voteFailed;
        QTest::newRow("vote: list body") << "vote"
                                         << "json" << QByteArray("[1]") << 200 << voteFailed;
        QTest::newRow("vote: deep") << "vote"
                                    << "json" << deeplyNestedJson() << 200 << voteFailed;
        // Carries the same codes and poll as a successful answer, so only the deep member can make
        // it fail.
        QTest::newRow("vote: deep member")
            << "vote"
            << "json"
            << objectWithDeepMember("\"code\":1,\"internalCode\":\"PC000000\",\"data\":" + poll)
            << 200 << voteFailed;
        QTest::newRow("vote: connection closed") << "vote"
                                                 << "close" << QByteArray() << 200 << voteFailed;
        QTest::newRow("vote: stalled") << "vote"
                                       << "stall" << QByteArray() << 200 << voteFailed;

        QTest::newRow("withdraw: success")
            << "cancel"
            << "json" << cancelAnswer("200", "\"VT000000\"", poll) << 200 << "ok";
        // A msg of blanks is empty once trimmed and is treated as if there were none.
        QTest::newRow("withdraw: blank message")
            << "cancel"
            << "json" << cancelAnswer("200", "\"VT100001\"", "null", "\"   \"") << 200
            << cancelFailed;
        // The code is accepted as text and the poll is readable, so returnCode alone turns this
        // into a refusal.
        QTest::newRow("withdraw: refused with a message")
            << "cancel"
            << "json" << cancelAnswer("\"200\"", "\"VT100001\"", poll, "\"您还没有投票\"") << 200
            << "您还没有投票";
        QTest::newRow("withdraw: code 1 is not success")
            << "cancel"
            << "json" << cancelAnswer("1", "\"VT000000\"", poll) << 200 << cancelFailed;
        // The body is valid JSON but plays no part; the status 500 decides the text.
        QTest::newRow("withdraw: HTTP 500") << "cancel"
                                            << "json" << QByteArray("{}") << 500
                                            << QStringLiteral("取消投票失败，请稍后重试（500）。");
        QTest::newRow("withdraw: HTML page")
            << "cancel"
            << "text" << QByteArray("<html></html>") << 200 << cancelFailed;
        QTest::newRow("withdraw: garbage") << "cancel"
                                           << "garbage" << QByteArray() << 200 << cancelFailed;
        QTest::newRow("withdraw: cut short") << "cancel"
                                             << "cut" << QByteArray() << 200 << cancelFailed;
    }
    void actionAnswers()
    {
        QFETCH(QString, operation);
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, outcome);
        // The answer is tied to the host and path of the operation, which differ between voting
        // and withdrawing.
        queueScriptedAnswer(m_forum.server(), "POST", hostOf(operation), pathOf(operation), kind,
                            body, status);
        QCOMPARE(outcomeOf(runOperation(operation)), outcome);
    }

    // No answers are scripted for these rows. The refusals come from the fake forum's own rules,
    // applied to the state of each poll.
    void forumRefusalsReachTheUser_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QList<qint64>>("sorts");
        QTest::addColumn<QString>("message");
        QTest::newRow("ended") << "vote" << State::endedPollId << QList<qint64>{1}
                               << QStringLiteral("投票已结束");
        QTest::newRow("second vote")
            << "vote" << State::votedPollId << QList<qint64>{1} << QStringLiteral("您已经投过票了");
        // Four different positive sorts all pass the service's filter, so the limit of three is
        // enforced by the forum's answer.
        QTest::newRow("over the limit")
            << "vote" << State::multiplePollId << QList<qint64>{1, 2, 3, 4}
            << QStringLiteral("最多只能选择3项");
        // The id is positive and so gets past the service's own check; the forum has to say that
        // there is no such poll.
        QTest::newRow("unknown poll")
            << "vote" << qint64(42) << QList<qint64>{1} << QStringLiteral("投票不存在");
        // This poll makes the fake routes answer with HTTP 502, which gives the same text as the
        // scripted 502 in actionAnswers_data.
        QTest::newRow("broken poll") << "vote" << State::brokenPollId << QList<qint64>{1}
                                     << QStringLiteral("投票失败，请稍后重试（502）。");
        QTest::newRow("withdraw without a vote")
            << "cancel" << State::textPollId << QList<qint64>{} << QStringLiteral("您还没有投票");
        QTest::newRow("withdraw when ended") << "cancel" << State::endedPollId << QList<qint64>{}
                                             << QStringLiteral("投票已结束，无法取消");
        QTest::newRow("withdraw from a broken poll")
            << "cancel" << State::brokenPollId << QList<qint64>{}
            << QStringLiteral("取消投票失败，请稍后重试（502）。");
    }
    void forumRefusalsReachTheUser()
    {
        QFETCH(QString, operation);
        QFETCH(qint64, id);
        QFETCH(QList<qint64>, sorts);
        QFETCH(QString, message);
        // The sorts column is read for every row but used only for votes.
        const QString outcome = operation == QLatin1String("vote")
                                    ? outcomeOf(m_service->voteFor(id, sorts))
                                    : outcomeOf(m_service->cancelVote(id));
        QCOMPARE(outcome, message);
    }
};

// The macro defines main, so this test class is built as a program of its own.
QTEST_GUILESS_MAIN(TestVoteService)
#include "test_vote_service.moc"
