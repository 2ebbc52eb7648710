/*
 * Checks follower reminder lists, from the raw JSON body to a page fetched over the network.
 * parse() works on text alone: page() builds the list object, wrapped() puts it under a result
 * key, and each row says what must come out or which layer must refuse it.
 * fetchesAPageForTheSignedInUser() goes through the service and the fake server instead, with a
 * session whose login cookie is saved before the lists are fetched. The shared forum fixture is
 * given a pointer to that session, so cleanup() resets the fixture before it destroys the session.
 */
#include "auth/auth_session_manager.h"
#include "models/strict_json_reading.h"
#include "network/http_status_exception.h"
#include "platform/in_memory_secure_store.h"
#include "services/message/message_follower_list_service.h"
#include "support/fake_follower_routes.h"
#include "support/fake_forum_fixture.h"
#include "support/hostile_json.h"
#include "support/task_runner.h"

#include <QTest>

namespace {

// The values sit on edges: 3.9 fans are read as 3, and both the zero time and the blank label have
// checks of their own. Rows below alter this text by replacement, so keep its spelling: a
// replacement that finds nothing leaves the body valid.
const QByteArray kReminder =
    R"({"id":7,"updateTime":0,"uid":31,"buddyPuid":41,"username":"甲","header":"",)"
    R"("level":1,"fansNum":3.9,"formatTime":" "})";

// hasNextPage goes in as raw JSON, so a text value needs its own quotes. The trailing 3 in newList
// isn't an object and is skipped, which is why the rows expect one new reminder. " p2 " must come
// back trimmed.
QByteArray page(const QByteArray& hasNextPage, const QByteArray& history = R"("hisList":[])")
{
    return R"({"hasNextPage":)" + hasNextPage + R"(,"pageStr":" p2 ","newList":[)" + kReminder +
           R"(,3],)" + history + '}';
}

} // namespace

class TestMessageFollowerListService final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<AuthSessionManager> m_session;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void cleanup()
    {
        m_forum.reset();
        m_session.reset();
    }

    // Each body gives a page (hasNextPage, new and earlier reminders) or its sentence;
    // "strict" stands for the record reader's own sentence, "decoder" for the JSON layer's.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasNextPage");
        QTest::addColumn<int>("newCount");
        QTest::addColumn<int>("hisCount");
        QTest::addColumn<QString>("error");
        // head is empty or holds members that end in a comma: with "code":0, as head, the body is
        // {"code":0,"result":...}.
        const auto wrapped = [](const QByteArray& head, const QByteArray& data) {
            return QByteArray('{' + head + R"("result":)" + data + '}');
        };
        // Text is trimmed and read without regard to case, and numbers count by value. Empty text
        // means false, but "yes" or a missing field is refused and not taken as false.
        QTest::newRow("hasNextPage text 1") << wrapped({}, page("\"1\"")) << true << 1 << 0 << "";
        QTest::newRow("hasNextPage number 1") << wrapped({}, page("1")) << true << 1 << 0 << "";
        QTest::newRow("hasNextPage TRUE")
            << wrapped({}, page("\" TRUE \"")) << true << 1 << 0 << "";
        QTest::newRow("hasNextPage 0.0") << wrapped({}, page("0.0")) << false << 1 << 0 << "";
        QTest::newRow("hasNextPage empty text")
            << wrapped({}, page("\"\"")) << false << 1 << 0 << "";
        QTest::newRow("hasNextPage yes") << wrapped({}, page("\"yes\"")) << false << 0 << 0
                                         << "Invalid follower list field: hasNextPage.";
        QTest::newRow("hasNextPage missing") << wrapped({}, R"({"newList":[]})") << false << 0 << 0
                                             << "Invalid follower list field: hasNextPage.";
        QTest::newRow("pageStr a number")
            << wrapped({}, R"({"hasNextPage":false,"pageStr":2})") << false << 0 << 0
            << "Invalid follower list field: pageStr.";
        // A missing status or code is accepted, as in the rows above, but one that is present has
        // to report success: 200 for the status, as number or text, and 200 or 1 for the code. A
        // null code counts as present and is refused.
        QTest::newRow("status 200 and code 200")
            << wrapped(R"("status":200,"code":200,)", page("true")) << true << 1 << 0 << "";
        QTest::newRow("status as text")
            << wrapped(R"("status":" 200 ","code":1,)", page("true")) << true << 1 << 0 << "";
        QTest::newRow("status 500") << wrapped(R"("status":500,)", page("true")) << false << 0 << 0
                                    << "Follower list payload status is not successful.";
        QTest::newRow("code 0") << wrapped(R"("code":0,)", page("true")) << false << 0 << 0
                                << "Follower list payload code is not successful.";
        QTest::newRow("code null") << wrapped(R"("code":null,)", page("true")) << false << 0 << 0
                                   << "Follower list payload code is not successful.";
        // A null result is passed over in favour of data. The next row has neither key, so the
        // root object itself is the page.
        QTest::newRow("under data") << QByteArray(R"({"result":null,"data":)" + page("false") + '}')
                                    << false << 1 << 0 << "";
        QTest::newRow("reminders at the root") << page("false") << false << 1 << 0 << "";
        // The null hisList must not hide the list under the other spelling.
        QTest::newRow("earlier list as hislist")
            << page("true", R"("hisList":null,"hislist":[)" + kReminder + ']') << true << 1 << 1
            << "";
        QTest::newRow("data a list")
            << wrapped({}, "[]") << false << 0 << 0 << "Invalid follower list payload data object.";
        QTest::newRow("root a list")
            << QByteArray("[]") << false << 0 << 0 << "Invalid follower list payload root object.";
        // A bare 3 in the list is skipped, but an object with a mistyped or missing member fails
        // the whole page.
        QTest::newRow("mistyped name")
            << wrapped({}, QByteArray(page("true")).replace("\"甲\"", "5")) << false << 0 << 0
            << "strict";
        QTest::newRow("missing level")
            << wrapped({}, QByteArray(page("true")).replace("\"level\":1,", "")) << false << 0 << 0
            << "strict";
        // This is 2 to the power of 64, one more than an unsigned 64-bit integer holds. The JSON
        // layer still reads it and the record reader refuses it. 1e400 in the next row exceeds
        // even a double, whose limit is about 1.8e308, and fails in the JSON layer.
        QTest::newRow("huge id")
            << wrapped({},
                       QByteArray(page("true")).replace("\"id\":7", "\"id\":18446744073709551616"))
            << false << 0 << 0 << "strict";
        QTest::newRow("id 1e400")
            << wrapped({}, QByteArray(page("true")).replace("\"id\":7", "\"id\":1e400")) << false
            << 0 << 0 << "decoder";
        // Valid keys follow the deep value, so the body has to be refused as a whole even though
        // all that the page needs is there.
        QTest::newRow("deep value, then the keys")
            << objectWithDeepMember(R"("result":)" + page("true")) << false << 0 << 0 << "decoder";
        QTest::newRow("invalid UTF-8")
            << wrapped({}, QByteArray(page("true")).replace("甲", "\xff\xfe")) << false << 0 << 0
            << "decoder";
        QTest::newRow("not JSON") << QByteArray("<html>") << false << 0 << 0 << "decoder";
    }

    void parse()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, hasNextPage);
        QFETCH(int, newCount);
        QFETCH(int, hisCount);
        QFETCH(QString, error);
        try {
            const MessageFollowerList list = parseMessageFollowerListFromBody(body);
            // Reached when parsing worked, so a row that names an error fails here.
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(list.hasNextPage, hasNextPage);
            QCOMPARE(list.newList.size(), newCount);
            QCOMPARE(list.hisList.size(), hisCount);
            // From here on the expected values are those of page() and kReminder, not of the row.
            // A new success row must build its body from them and have a new reminder, since
            // constFirst() needs a list that isn't empty.
            QCOMPARE(list.pageStr, QStringLiteral("p2"));
            const SingleFollower& first = list.newList.constFirst();
            QCOMPARE(first.id, 7);
            QCOMPARE(first.fansNum, 3);
            QVERIFY(first.isMutual());
            QCOMPARE(first.username, QStringLiteral("甲"));
            // A blank time label reads "最近"; update time 0 is the epoch in local time.
            QCOMPARE(first.relativeFollowTimeLabel(), QStringLiteral("最近"));
            QCOMPARE(first.exactFollowTimeLabel(), QDateTime::fromMSecsSinceEpoch(0).toString(
                                                       QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            // The record writes itself back in the forum's key order.
            QCOMPARE(SingleFollower::fromJson(first.toJson()), first);
            // Twelve bytes reach just into the second key. A writer that sorts its keys, as
            // QJsonObject does, would begin with buddyPuid instead.
            QCOMPARE(json::dump(first.toJson()).left(12), QByteArray("{\"id\":7,\"upd"));
        } catch (const JsonFormatException& failure) {
            const QString sentence = QString::fromUtf8(failure.what());
            // Rows that spell out a sentence get it compared in full; for the others the exception
            // type is enough and the text is reduced to "strict". A row that should succeed has an
            // empty error, so it fails here too.
            QCOMPARE(error.startsWith(QLatin1String("Invalid follower")) ||
                             error.startsWith(QLatin1String("Follower"))
                         ? sentence
                         : QStringLiteral("strict"),
                     error);
        } catch (const std::exception&) {
            // Takes the failures that aren't a JsonFormatException, so the narrower handler has to
            // stay above it.
            QCOMPARE(error, QStringLiteral("decoder"));
        }
    }

    void fetchesAPageForTheSignedInUser()
    {
        m_session = std::make_unique<AuthSessionManager>(m_forum.endpoints(),
                                                         std::make_shared<InMemorySecureStore>());
        // The session must exist before the fixture gets its pointer. Routes and service follow
        // the reset, so they use the server and client in their final state.
        m_forum.reset({.cookies = m_session.get()});
        const auto followers = registerFakeFollowerRoutes(m_forum.server(), m_forum.endpoints());
        followers->addReminders(1, 20, QStringLiteral("vizu.test"));
        // Set through the shared handle after the routes are registered. The 20 reminders then
        // split into 3 new ones, 12 earlier ones on the first page and 5 on the second.
        followers->newCount = 3;
        MessageFollowerListService service(m_forum.client());

        // A blank puid asks nothing.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 runTask(service.fetchList(std::nullopt, QStringLiteral("  "))));
        // No request at all shows that the blank puid was refused before sending, not by the
        // server's answer.
        QCOMPARE(m_forum.server().findRequests(m_forum.endpoints().gamesApiHost).size(), 0);

        AuthCookieEntry cookie;
        cookie.name = QStringLiteral("u");
        // The digits before the bar equal the puid of the next two fetches; the last fetch asks
        // for a different one.
        cookie.value = QStringLiteral("24681357|x");
        cookie.domain = m_forum.endpoints().forumDomain;
        runTask(m_session->saveLoginCookieEntries({cookie}));
        const MessageFollowerList first =
            runTask(service.fetchList(std::nullopt, QStringLiteral(" 24681357 ")));
        QCOMPARE(first.newList.size(), 3);
        QCOMPARE(first.hisList.size(), 12);
        QVERIFY(first.hasNextPage);
        auto request = m_forum.server().lastRequest(m_forum.endpoints().gamesApiHost);
        QVERIFY(request->path.endsWith(QLatin1String("/bplapi/inmail/msg/v1/getBuddyRemindList")));
        // The first page sends pageStr with an empty value instead of leaving it out, and the puid
        // goes out trimmed.
        QCOMPARE(request->rawQuery, QByteArray("plat=1&pageStr=&puid=24681357"));

        const MessageFollowerList second =
            runTask(service.fetchList(QStringLiteral(" p2 "), QStringLiteral("24681357")));
        QCOMPARE(second.hisList.size(), 5);
        QVERIFY(!second.hasNextPage);
        request = m_forum.server().lastRequest(m_forum.endpoints().gamesApiHost);
        QCOMPARE(request->rawQuery, QByteArray("plat=1&pageStr=p2&puid=24681357"));

        // Another account's list is refused.
        try {
            runTask(service.fetchList(std::nullopt, QStringLiteral("13572468")));
            // Without this line, a fetch that succeeds would let the test pass.
            QFAIL("no failure");
        } catch (const HttpStatusException& failure) {
            QCOMPARE(failure.statusCode(), 403);
            // The text is fixed and doesn't name the status, which has to be read from
            // statusCode().
            QCOMPARE(QString::fromUtf8(failure.what()),
                     QStringLiteral("Failed to fetch follower list payload."));
        }
    }
};

QTEST_GUILESS_MAIN(TestMessageFollowerListService)
#include "test_message_follower_list_service.moc"
