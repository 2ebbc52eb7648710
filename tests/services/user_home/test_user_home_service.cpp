/*
 * Checks how UserHomeService turns forum answers into an author's home and into pages of threads,
 * recommends, replies and favourites, against a fake forum server. The data-driven test queues one
 * raw body, lets run() call the matching loader and compares a one-line summary of the page. The
 * other tests register routes for a demo account or queue a bare answer, then read the recorded
 * request to check its host, path or query. They share m_forum, which starts once and is reset
 * after each test row.
 */
#include "models/strict_json_reading.h"
#include "network/http_status_exception.h"
#include "services/user_home/user_home_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_user_home_routes.h"
#include "support/task_runner.h"

#include <QTest>

using OrderedJson = nlohmann::ordered_json;

namespace {

// Ends with a slash, so an endpoint name such as getFavoritesList can be appended directly.
const QString kSpace = QStringLiteral("/pcmapi/pc/space/v1/");

// dump() without an indent writes compact JSON, with no blank after a colon. The row that replaces
// "tid":100 in the text relies on that spelling.
QByteArray dumped(const OrderedJson& value)
{
    return QByteArray::fromStdString(value.dump());
}

// Gives threads with the tids 100, 101 and so on, where the first boardCount carry 788 and the
// rest 55. The service keeps those with 788, so threadsOfBoards(30, 10) must end as raw 30 and
// kept 10.
OrderedJson threadsOfBoards(int count, int boardCount)
{
    OrderedJson list = OrderedJson::array();
    for (int i = 0; i < count; ++i) {
        list.push_back(FakeUserHomeState::thread(100 + i, QStringLiteral("t"), 7,
                                                 QStringLiteral("n"), i < boardCount ? 788 : 55));
    }
    return list;
}

// Keeps the other videoInfo fields fixed so that a row varies the duration alone. Passing a
// discarded value leaves the key out, which is a different case from a JSON null.
OrderedJson replyWithVideo(const OrderedJson& duration)
{
    OrderedJson reply = FakeUserHomeState::reply(1, 2, 3, QStringLiteral("u"), QStringLiteral("c"),
                                                 QStringLiteral("a:0:{}"));
    reply["videoInfo"] = {{"vid", 1},
                          {"tid", 2},
                          {"pid", 1},
                          {"puid", 3},
                          {"from_url", ""},
                          {"src", ""},
                          {"img", ""},
                          {"width", 1},
                          {"height", 1},
                          {"size", 1},
                          {"expire", 0},
                          {"play_num", 0},
                          {"origin", nullptr},
                          {"bullet_comment_num", 0},
                          {"status", 1},
                          {"addtime", 0},
                          {"humanSize", nullptr}};
    // A discarded value must not be stored: dump() would write text for it that is not valid JSON.
    if (!duration.is_discarded()) {
        reply["videoInfo"]["duration"] = duration;
    }
    return reply;
}

} // namespace

class TestUserHomeService final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;

    // Flattens each page type to text, so a single expected column serves them all. Exceptions are
    // not caught here but reach listAnswers(). A kind that matches neither branch falls through to
    // favourites, so a misspelt kind would load those.
    QString run(const QString& kind, UserHomeService& service)
    {
        if (kind == QLatin1String("threads") || kind == QLatin1String("recommends")) {
            const auto page = runTask(service.loadThreadsPage(QStringLiteral("1"), 1,
                                                              kind == QLatin1String("threads")
                                                                  ? ThreadListType::post
                                                                  : ThreadListType::recommend));
            return QStringLiteral("raw %1 kept %2").arg(page.rawCount).arg(page.threads.size());
        }
        if (kind == QLatin1String("replies")) {
            const auto page =
                runTask(service.loadRepliesPage(QStringLiteral("1"), QStringLiteral("0"), 1));
            QString text = QStringLiteral("max %1 raw %2").arg(page.lastMaxTime).arg(page.rawCount);
            for (const UserHomeReply& reply : page.replies) {
                // A parsed duration of 0 still adds " duration 0", which tells it apart from a
                // reply without a video.
                if (reply.videoInfo) {
                    text += QStringLiteral(" duration %1").arg(reply.videoInfo->duration);
                }
            }
            return text;
        }
        // The rows expect "page 2" although their bodies hold no page number, so the value has to
        // come from this request.
        const auto page = runTask(service.loadFavoritesPage(QStringLiteral("1"), 2));
        return QStringLiteral("page %1 size %2 raw %3 kept %4 total %5 pages %6")
            .arg(page.page)
            .arg(page.pageSize)
            .arg(page.rawCount)
            .arg(page.threads.size())
            .arg(page.totalElements)
            .arg(page.totalPage);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }
    // Runs after each data row as well, which the check for zero recorded requests further down
    // depends on.
    void cleanup() { m_forum.reset(); }

    // The answer of one list endpoint read by the service, or "fail".
    void listAnswers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("30 threads, 10 of the board")
            << "threads" << dumped({{"data", threadsOfBoards(30, 10)}}) << "raw 30 kept 10";
        // Null data counts as an empty page for threads, whereas recommends without data must
        // fail.
        QTest::newRow("threads data null")
            << "threads" << QByteArray(R"({"data":null})") << "raw 0 kept 0";
        // One badly typed tid fails the whole page instead of dropping that thread. The duration
        // and totalElements rows below show that text is accepted for those numbers.
        QTest::newRow("thread with a text tid")
            << "threads"
            << QByteArray(dumped({{"data", threadsOfBoards(1, 1)}}))
                   .replace("\"tid\":100", "\"tid\":\"100\"")
            << "fail";
        QTest::newRow("recommends")
            << "recommends" << dumped({{"data", {{"content", threadsOfBoards(3, 2)}}}})
            << "raw 3 kept 2";
        QTest::newRow("recommends without data") << "recommends" << QByteArray("{}") << "fail";
        // maxTime must survive even when the reply list is null.
        QTest::newRow("maxTime 987")
            << "replies" << QByteArray(R"({"data":{"maxTime":987,"replyWithQuoteDtoList":null}})")
            << "max 987 raw 0";
        // The inner braces around reply make a one-element array, hence "raw 1" in the rows that
        // succeed.
        const auto replies = [](const OrderedJson& reply) {
            return dumped({{"data", {{"maxTime", 5}, {"replyWithQuoteDtoList", {reply}}}}});
        };
        OrderedJson noPictures = replyWithVideo(45);
        noPictures.erase("picInfos");
        QTest::newRow("missing picInfos") << "replies" << replies(noPictures) << "fail";
        QTest::newRow("duration \"45\"")
            << "replies" << replies(replyWithVideo("45")) << "max 5 raw 1 duration 45";
        // A float is not taken even when it is whole: 45.0 gives 0, while the text "45" gives 45.
        // Neither makes the reply fail.
        QTest::newRow("duration 45.0")
            << "replies" << replies(replyWithVideo(45.0)) << "max 5 raw 1 duration 0";
        QTest::newRow("duration missing")
            << "replies" << replies(replyWithVideo(OrderedJson(OrderedJson::value_t::discarded)))
            << "max 5 raw 1 duration 0";
        // Without data the page size falls back to 30, and the page count is 1 rather than 0
        // although the total is 0.
        QTest::newRow("favourites without data")
            << "favorites" << QByteArray("{}") << "page 2 size 30 raw 0 kept 0 total 0 pages 1";
        // The page count rounds up: 61 elements at 30 a page fill two pages and leave one over, so
        // 3 pages.
        QTest::newRow("favourites total as text")
            << "favorites"
            << dumped({{"data",
                        {{"content", threadsOfBoards(30, 27)},
                         {"pageSize", 30},
                         {"totalElements", "61"}}}})
            << "page 2 size 30 raw 30 kept 27 total 61 pages 3";
        // The total is the largest signed 64-bit value and divides evenly by 7, giving
        // 1317624576693539401 pages. Rounding up by first adding pageSize - 1 would overflow here,
        // so the count has to be derived without that sum.
        QTest::newRow("favourites total near 2^63")
            << "favorites"
            << QByteArray(R"({"data":{"totalElements":9223372036854775807,"pageSize":7}})")
            << "page 2 size 7 raw 0 kept 0 total 9223372036854775807 pages 1317624576693539401";
        QTest::newRow("favourites a body not JSON")
            << "favorites" << QByteArray("<html>") << "fail";
    }

    void listAnswers()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // Replies are served from a different host than the other three lists, so an answer queued
        // on the wrong one would not be met.
        const QString host = kind == QLatin1String("replies") ? m_forum.endpoints().userSpaceHost
                                                              : m_forum.endpoints().forumWebHost;
        m_forum.server().queueResponses("GET", host, {}, FakeHttpResponse::json(body));
        UserHomeService service(m_forum.client());
        // Both directions are covered. A "fail" row that returns a page breaks the comparison,
        // since no summary equals "fail", and an exception in any other row fails with its own
        // message.
        try {
            QCOMPARE(run(kind, service), expected);
        } catch (const std::exception& failure) {
            QVERIFY2(expected == QLatin1String("fail"), failure.what());
        }
    }

    // Ids that cannot stand in a path are refused before any request.
    void refusesIdsThatAreNotDigits_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("21 digits") << QStringLiteral("123456789012345678901");
        QTest::newRow("a letter") << QStringLiteral("12345a78");
        QTest::newRow("blank") << QStringLiteral("  ");
    }

    void refusesIdsThatAreNotDigits()
    {
        QFETCH(QString, id);
        UserHomeService service(m_forum.client());
        // runTask() has to pass the task's exception on, so the check holds whether the id is
        // refused at the call or inside the coroutine.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, runTask(service.getAuthorHomeByPuid(id)));
        QCOMPARE(m_forum.server().requests().size(), 0);
    }

    void readsTheDemoUser()
    {
        const auto state = registerFakeUserHomeRoutes(m_forum.server(), m_forum.endpoints());
        FakeUserHomeAccount& account =
            state->add(QStringLiteral("1234567890123"), 24681357, QStringLiteral("夜行者"));
        account.followStatus = 2;
        FakeUserHomeState::fillDemoLists(account, 1, QStringLiteral("pic.vizu.test"));
        UserHomeService service(m_forum.client());

        // The blanks around the id must be trimmed before it goes into the path, which is checked
        // below as "/24681357".
        const auto home = runTask(service.getAuthorHomeByPuid(QStringLiteral(" 24681357 ")));
        QCOMPARE(home.euid, QStringLiteral("1234567890123"));
        QCOMPARE(home.followStatus, FollowStatus::following);
        QCOMPARE(m_forum.server().lastRequest()->path, QStringLiteral("/24681357"));

        const auto threads = runTask(service.loadThreadsPage(home.euid, 3, ThreadListType::post));
        QCOMPARE(threads.rawCount, 10);
        // The raw query is compared byte for byte, so the order of the parameters counts too.
        // lastRequest() has to be read before the next call sends another request.
        QCOMPARE(m_forum.server().lastRequest()->rawQuery,
                 QByteArray("euid=1234567890123&page=3&pageSize=30"));
        const auto replies = runTask(service.loadRepliesPage(home.euid, QStringLiteral("0"), 1));
        QCOMPARE(replies.rawCount, 20);
        // rawCount counts what the server sent, a full page of 20, while the list holds what was
        // left after filtering.
        QVERIFY(replies.replies.size() < 20);
        QCOMPARE(m_forum.server().lastRequest()->host, m_forum.endpoints().userSpaceHost);
        QCOMPARE(m_forum.server().lastRequest()->rawQuery,
                 QByteArray("euid=1234567890123&maxTime=0&page=1&pageSize=20"));

        // An unknown user and a failing list.
        try {
            // If the task succeeds, QFAIL ends the test; an exception of another type is not
            // caught here and fails it as well.
            runTask(service.getAuthorHomeByIdentity(AuthorIdentity::euid(QStringLiteral("42"))));
            QFAIL("no failure");
        } catch (const HttpStatusException& failure) {
            QCOMPARE(failure.statusCode(), 404);
            QCOMPARE(QString::fromUtf8(failure.what()),
                     QStringLiteral("Failed to get http response."));
        }
        // The queued 500 has to win over the route registered above for the same list. The message
        // then names the favourites, unlike the general one for the unknown user.
        m_forum.server().queueResponses("GET", m_forum.endpoints().forumWebHost,
                                        kSpace + QStringLiteral("getFavoritesList"),
                                        FakeHttpResponse(500));
        try {
            runTask(service.loadFavoritesPage(home.euid, 1));
            QFAIL("no failure");
        } catch (const HttpStatusException& failure) {
            QCOMPARE(QString::fromUtf8(failure.what()),
                     QStringLiteral("failed to load favorites."));
        }
    }

    void encodesTheEuidAsOneValue()
    {
        UserHomeService service(m_forum.client());
        m_forum.server().queueResponses("GET", m_forum.endpoints().forumWebHost, {},
                                        FakeHttpResponse::json(R"({"data":[]})"));
        // Left unescaped, the & would start a second page parameter and the # would cut off the
        // rest of the query. Reading back both euid and page shows that neither happened.
        runTask(service.loadThreadsPage(QStringLiteral("1&page=9#x"), 1, ThreadListType::post));
        QCOMPARE(m_forum.server().lastRequest()->queryValue(QStringLiteral("euid")),
                 QStringLiteral("1&page=9#x"));
        QCOMPARE(m_forum.server().lastRequest()->queryValue(QStringLiteral("page")),
                 QStringLiteral("1"));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the meta-object code would be missing at link time.
QTEST_GUILESS_MAIN(TestUserHomeService)
#include "test_user_home_service.moc"
