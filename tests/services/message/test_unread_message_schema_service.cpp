#include "auth/auth_session_manager.h"
#include "models/strict_json_reading.h"
#include "network/http_status_exception.h"
#include "platform/in_memory_secure_store.h"
#include "services/message/unread_message_schema_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_user_routes.h"
#include "support/hostile_json.h"
#include "support/task_runner.h"

#include <QTest>

#include <climits>

Q_DECLARE_METATYPE(UnreadMessageBadgeCounts)

class TestUnreadMessageSchemaService final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<AuthSessionManager> m_session;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void cleanup()
    {
        // A client without the session's cookies, before the session goes.
        m_forum.reset();
        m_session.reset();
    }

    void schema_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<UnreadMessageBadgeCounts>("counts");
        QTest::addColumn<QString>("error");
        QTest::newRow("types add up")
            << QByteArray(
                   "{\"status\":200.0,\"result\":{\"schema_list\":["
                   "{\"msg_type\":1,\"unread_count\":3},{\"msg_type\":1,\"unread_count\":2},"
                   "{\"msg_type\":3,\"unread_count\":-5},{\"msg_type\":\"2\",\"unread_count\":4},"
                   "{\"msg_type\":6,\"unread_count\":8},{\"msg_type\":2.7,\"unread_count\":1.9},"
                   "7]}}")
            << UnreadMessageBadgeCounts{5, 1, 0, 0} << "";
        QTest::newRow("status as text")
            << QByteArray("{\"status\":\"200\",\"result\":{\"schema_list\":[]}}")
            << UnreadMessageBadgeCounts{}
            << "Unread message badge payload status is not successful.";
        QTest::newRow("no result") << QByteArray("{\"status\":200}") << UnreadMessageBadgeCounts{}
                                   << "Invalid unread message badge payload result object.";
        QTest::newRow("list as object")
            << QByteArray("{\"status\":200,\"result\":{\"schema_list\":{}}}")
            << UnreadMessageBadgeCounts{} << "Invalid unread message badge payload schema list.";
        QTest::newRow("root list") << QByteArray("[1]") << UnreadMessageBadgeCounts{}
                                   << "Invalid unread message badge payload root object.";
        // Hostile bodies: a value or the sentence ("decoder": the JSON layer refuses the body);
        // a count that does not fit is capped, never negative.
        const auto list = [](const QByteArray& count) {
            return QByteArray(R"("status":200,"result":{"schema_list":[{"msg_type":1,)"
                              R"("unread_count":)" +
                              count + R"(},{"msg_type":3,"unread_count":2}]})");
        };
        const auto braced = [](const QByteArray& members) {
            return QByteArray('{' + members + '}');
        };
        QTest::newRow("deep value, then the keys")
            << objectWithDeepMember(list("4")) << UnreadMessageBadgeCounts{} << "decoder";
        QTest::newRow("count 1e400")
            << braced(list("1e400")) << UnreadMessageBadgeCounts{} << "decoder";
        QTest::newRow("count 2^64") << braced(list("18446744073709551616"))
                                    << UnreadMessageBadgeCounts{INT_MAX, 0, 2, 0} << "";
        QTest::newRow("count of 20 digits")
            << braced(list("-99999999999999999999")) << UnreadMessageBadgeCounts{0, 0, 2, 0} << "";
        QTest::newRow("not JSON") << QByteArray("{\"status\":200,") << UnreadMessageBadgeCounts{}
                                  << "decoder";
        QTest::newRow("8 MB of padding") << QByteArray(QByteArray(8 << 20, ' ') + braced(list("4")))
                                         << UnreadMessageBadgeCounts{4, 0, 2, 0} << "";
    }

    void schema()
    {
        QFETCH(QByteArray, body);
        QFETCH(UnreadMessageBadgeCounts, counts);
        QFETCH(QString, error);
        try {
            QCOMPARE(parseUnreadMessageBadgeCountsFromBody(body), counts);
            QVERIFY(error.isEmpty());
        } catch (const JsonFormatException& failure) {
            QCOMPARE(QString::fromUtf8(failure.what()), error);
        } catch (const std::exception&) {
            QCOMPARE(error, QStringLiteral("decoder"));
        }
    }

    void fetchesBothCounts()
    {
        m_session = std::make_unique<AuthSessionManager>(m_forum.endpoints(),
                                                         std::make_shared<InMemorySecureStore>());
        m_forum.reset({.cookies = m_session.get()});
        const auto user = registerFakeUserRoutes(m_forum.server(), m_forum.endpoints());
        user->lightCount = 4;
        user->followCount = 1;
        user->replyCount = 2;
        user->privateMessageCount = 3;
        AuthCookieEntry cookie;
        cookie.name = QStringLiteral("u");
        cookie.value = QStringLiteral("24681357|x");
        cookie.domain = m_forum.endpoints().forumDomain;
        runTask(m_session->saveLoginCookieEntries({cookie}));
        UnreadMessageSchemaService service(m_forum.client());

        QCOMPARE(runTask(service.fetchUnreadMessageBadgeCounts(QStringLiteral(" 24681357 "))),
                 (UnreadMessageBadgeCounts{4, 1, 2, 3}));
        const auto schema = m_forum.server().lastRequest(m_forum.endpoints().gamesApiHost);
        QVERIFY(schema->path.endsWith(QLatin1String("/bplapi/inmail/msg/v2/getSchema")));
        QCOMPARE(schema->queryValue(QStringLiteral("puid")), QStringLiteral("24681357"));

        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            runTask(service.fetchUnreadMessageBadgeCounts(QStringLiteral(" "))));

        // A red-dot failure alone fails the whole fetch; both requests still went out.
        m_forum.server().clearRequests();
        m_forum.server().setResponse("GET", m_forum.endpoints().userSpaceHost,
                                     QStringLiteral("/pcmapi/pc/space/v1/getReddot"),
                                     FakeHttpResponse::json("{}", 502));
        try {
            runTask(service.fetchUnreadMessageBadgeCounts(QStringLiteral("24681357")));
            QFAIL("no failure");
        } catch (const HttpStatusException& failure) {
            QCOMPARE(QString::fromUtf8(failure.what()),
                     QStringLiteral("Failed to fetch private message unread payload."));
        }
        QCOMPARE(m_forum.server().findRequests(m_forum.endpoints().gamesApiHost).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestUnreadMessageSchemaService)
#include "test_unread_message_schema_service.moc"
