/*
 * Checks how the signed-in user's profile and the number of unread private messages are read from
 * the forum's JSON, and how the service fetches the profile. Most tests call the two parse
 * functions directly on built bodies and compare either the values or the sentence of the
 * JsonFormatException. The last test goes through the whole path, with a session whose cookies the
 * forum's client sends. That client holds a pointer to the session, so the session is created
 * before it and released after it.
 */
#include "auth/auth_session_manager.h"
#include "models/strict_json_reading.h"
#include "network/http_status_exception.h"
#include "platform/in_memory_secure_store.h"
#include "services/user_home/current_user_profile_http_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_user_routes.h"
#include "support/hostile_json.h"
#include "support/task_runner.h"

#include <QTest>

class TestCurrentUserProfileHttpService final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    // Filled only by fetchesTheSignedInUser(). As the later member it is destroyed before m_forum,
    // so cleanup() has to detach the client from it first.
    std::unique_ptr<AuthSessionManager> m_session;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void cleanup()
    {
        // A client without the session's cookies, before the session goes.
        m_forum.reset();
        m_session.reset();
    }

    void profile_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // Both arguments are raw JSON and go in unquoted, so a row chooses the JSON type itself: 1
        // is a number and "\"1\"" is text.
        const auto body = [](const QByteArray& code, const QByteArray& data) {
            return QByteArray("{\"code\":" + code + ",\"data\":" + data + "}");
        };
        // A fragment without outer braces: the rows put an opening brace and the euid before it
        // and a closing brace after it. The name is padded to check that it is trimmed.
        const char* user = "\"userInfo\":{\"username\":\" 小明 \",\"header\":\"http://img/a.png\"}";
        // A fractional euid is cut off and not refused: 12.9 becomes 12.
        QTest::newRow("fine") << body("1", QByteArray("{\"euid\":12.9,") + user + "}") << "";
        QTest::newRow("code 1.0") << body("1.0", QByteArray("{\"euid\":12,") + user + "}") << "";
        // The data object is empty in this row and the next, yet the error names the code, so the
        // code is checked before the fields inside data.
        QTest::newRow("code as text")
            << body("\"1\"", "{}") << "Current user profile payload code is not successful.";
        QTest::newRow("code 2") << body("2", "{}")
                                << "Current user profile payload code is not successful.";
        QTest::newRow("data null")
            << body("1", "null") << "Invalid current user profile payload data object.";
        QTest::newRow("root list")
            << QByteArray("[]") << "Invalid current user profile payload root object.";
        QTest::newRow("no userInfo")
            << body("1", "{\"euid\":1}") << "Invalid current user profile payload userInfo object.";
        // A name of blanks has the right type but is empty after trimming, and gets the "Empty"
        // sentence instead of the "Invalid" one.
        QTest::newRow("blank name")
            << body("1", "{\"euid\":1,\"userInfo\":{\"username\":\"  \",\"header\":\"h\"}}")
            << "Empty current user profile field: username.";
        QTest::newRow("header not text")
            << body("1", "{\"euid\":1,\"userInfo\":{\"username\":\"a\",\"header\":3}}")
            << "Invalid current user profile field: header.";
        QTest::newRow("euid as text") << body("1", QByteArray("{\"euid\":\"123\",") + user + "}")
                                      << "Invalid current user profile field: euid.";
    }

    void profile()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        try {
            // The 77 is the time stamp to be stored and must come back unchanged in updatedAtMs.
            const CurrentUserProfile profile = parseCurrentUserProfileFromBody(body, 77);
            // If the body was read although the row expects an error, the test stops here and
            // prints that error. An exception in a row without one fails in the handler below,
            // because its text is not empty.
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(profile.username, QStringLiteral("小明"));
            QCOMPARE(profile.avatarUrl, QStringLiteral("http://img/a.png"));
            QCOMPARE(profile.euid, 12);
            QCOMPARE(profile.updatedAtMs, 77);
        } catch (const JsonFormatException& failure) {
            QCOMPARE(QString::fromUtf8(failure.what()), error);
        }
    }

    void privateMessageCount_data()
    {
        QTest::addColumn<QByteArray>("reddots");
        QTest::addColumn<int>("count");
        QTest::newRow("missing") << QByteArray("null") << 0;
        // The text "3" under block and the 2.0 under id add up to 5. The other id is skipped with
        // its 9, and a sub that is not a list or an entry that is not an object is passed over
        // without an error.
        QTest::newRow("block and id add up")
            << QByteArray("[{\"sub\":[{\"block\":\" pc.pc_pLetter \",\"content\":\"3\"},"
                          "{\"id\":\"pc_pLetter\",\"content\":2.0},"
                          "{\"id\":\"pc_other\",\"content\":9}]},{\"sub\":\"x\"},7]")
            << 5;
        // A negative count, a text that is no number and an entry that is not an object add
        // nothing and do not spoil the rest.
        QTest::newRow("bad counts add 0")
            << QByteArray("[{\"sub\":[{\"id\":\"pc_pLetter\",\"content\":-4},"
                          "{\"id\":\"pc_pLetter\",\"content\":\"x\"},3]}]")
            << 0;
    }

    void privateMessageCount()
    {
        QFETCH(QByteArray, reddots);
        QFETCH(int, count);
        const QByteArray body = "{\"code\":1,\"data\":{\"simpleReddots\":" + reddots + "}}";
        QCOMPARE(parsePrivateMessageUnreadCountFromBody(body), count);
    }

    // Both readers over one hostile body: a value or their format sentence ("decoder": the JSON
    // layer refuses the body), never a negative count.
    void hostileBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("profileError");
        QTest::addColumn<int>("count");
        // Gives the members without outer braces, so that a row can either wrap them with braced()
        // or place them behind a deep value.
        const auto body = [](const QByteArray& euid, const QByteArray& content) {
            return QByteArray(R"("code":1,"data":{"euid":)" + euid +
                              R"(,"userInfo":{"username":"a","header":"h"},)"
                              R"("simpleReddots":[{"sub":[{"id":"pc_pLetter","content":)" +
                              content + "}]}]}");
        };
        const auto braced = [](const QByteArray& members) {
            return QByteArray('{' + members + '}');
        };
        QTest::newRow("deep value, then the keys")
            << objectWithDeepMember(body("5", "3")) << "decoder" << -1;
        // 1e400 is beyond the range of a double, and the JSON layer refuses the whole body, so
        // both readers fail.
        QTest::newRow("euid 1e400") << braced(body("1e400", "3")) << "decoder" << -1;
        // 18446744073709551616 is one more than an unsigned 64-bit integer can hold. The body
        // still parses, so only the profile fails, while the count, which does not need the euid,
        // is read as 3.
        QTest::newRow("euid 2^64") << braced(body("18446744073709551616", "3"))
                                   << "Invalid current user profile field: euid." << 3;
        QTest::newRow("euid 12.9") << braced(body("12.9", "3")) << "" << 3;
        // A count too large for an integer becomes 0 and is not cut to the largest value. The same
        // holds for the negative one given as text.
        QTest::newRow("count of 20 digits") << braced(body("5", "99999999999999999999")) << "" << 0;
        QTest::newRow("count of 20 digits as text")
            << braced(body("5", "\"-99999999999999999999\"")) << "" << 0;
        QTest::newRow("not JSON") << QByteArray("<html>502</html>") << "decoder" << -1;
        // 8 << 20 is 8388608 blanks. White space before a JSON value is allowed, so both readers
        // must still find their values.
        QTest::newRow("8 MB of padding")
            << QByteArray(QByteArray(8 << 20, ' ') + braced(body("5", "3"))) << "" << 3;
    }

    void hostileBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, profileError);
        QFETCH(int, count);
        // Separates the readers' own exceptions, whose sentence is compared, from all others,
        // whose wording is left open.
        const auto sentence = [](const std::exception& failure) {
            return dynamic_cast<const JsonFormatException*>(&failure)
                       ? QString::fromUtf8(failure.what())
                       : QStringLiteral("decoder");
        };
        try {
            const CurrentUserProfile profile = parseCurrentUserProfileFromBody(body, 1);
            QVERIFY2(profileError.isEmpty(), qPrintable(profileError));
            // Of the rows that can be read, one has euid 12.9, which gives 12, and the others have
            // 5.
            QVERIFY(profile.euid == 5 || profile.euid == 12);
        } catch (const std::exception& failure) {
            QCOMPARE(sentence(failure), profileError);
        }
        try {
            QCOMPARE(parsePrivateMessageUnreadCountFromBody(body), count);
        } catch (const std::exception& failure) {
            // The count reader may fail only where the JSON layer refuses the body. A row marked
            // -1 that returns a number fails in the comparison above.
            QCOMPARE(count, -1);
            QCOMPARE(sentence(failure), QStringLiteral("decoder"));
        }
    }

    void fetchesTheSignedInUser()
    {
        // The session has to exist before the reset, which passes its pointer to the new client.
        // The routes and the service follow, since both depend on the fixture after the reset.
        m_session = std::make_unique<AuthSessionManager>(m_forum.endpoints(),
                                                         std::make_shared<InMemorySecureStore>());
        m_forum.reset({.cookies = m_session.get()});
        const auto user = registerFakeUserRoutes(m_forum.server(), m_forum.endpoints());
        CurrentUserProfileHttpService service(m_forum.client());

        // Signed out, the forum refuses.
        QVERIFY_THROWS_EXCEPTION(JsonFormatException, runTask(service.fetchCurrentUserProfile()));

        AuthCookieEntry cookie;
        cookie.name = QStringLiteral("u");
        cookie.value = QStringLiteral("24681357|x");
        cookie.domain = m_forum.endpoints().forumDomain;
        // The service is not rebuilt after the sign-in, so the cookies have to be looked up for
        // each request and not when the client is made.
        runTask(m_session->saveLoginCookieEntries({cookie}));
        const CurrentUserProfile profile = runTask(service.fetchCurrentUserProfile());
        QCOMPARE(profile.username, user->username);
        QCOMPARE(profile.euid, user->euid);
        // The stamp is taken at the time of the fetch, so only its being set can be checked.
        QVERIFY(profile.updatedAtMs > 0);
        const auto request = m_forum.server().lastRequest(m_forum.endpoints().userSpaceHost);
        QCOMPARE(request->path, QStringLiteral("/pcmapi/pc/space/v1/getReddot"));

        // The user is still signed in here, so the failure comes from the status 500 alone.
        m_forum.server().setResponse("GET", m_forum.endpoints().userSpaceHost,
                                     QStringLiteral("/pcmapi/pc/space/v1/getReddot"),
                                     FakeHttpResponse::json("{}", 500));
        try {
            runTask(service.fetchCurrentUserProfile());
            // Without this line a fetch that succeeds would let the test pass.
            QFAIL("no failure");
        } catch (const HttpStatusException& failure) {
            QCOMPARE(failure.statusCode(), 500);
            QCOMPARE(QString::fromUtf8(failure.what()),
                     QStringLiteral("Failed to fetch current user profile payload."));
        }
    }
};

QTEST_GUILESS_MAIN(TestCurrentUserProfileHttpService)
#include "test_current_user_profile_http_service.moc"
