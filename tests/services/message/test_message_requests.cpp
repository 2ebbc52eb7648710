#include "auth/auth_cookie_jar.h"
#include "auth/web_login_session_validator.h"
#include "models/strict_json_reading.h"
#include "network/http_status_exception.h"
#include "services/mention/mention_light_service.h"
#include "services/mention/mention_reply_service.h"
#include "services/private_message/private_message_detail_service.h"
#include "services/private_message/private_message_list_service.h"
#include "services/private_message/private_message_send_service.h"
#include "support/fake_message_routes.h"
#include "support/fake_route_checks.h"
#include "support/scripted_answer.h"
#include "support/signed_in_forum.h"
#include "support/task_runner.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kSpace = QStringLiteral("/pcmapi/pc/space/v1/");
const QString kCursor = QStringLiteral("a&b=1#c d+e");

} // namespace

class TestMessageRequests final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<SignedInForum> m_signedIn;
    std::shared_ptr<FakeMessageState> m_state;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_signedIn = std::make_unique<SignedInForum>(m_forum);
        m_state = registerFakeMessageRoutes(m_forum.server(), m_forum.endpoints());
        FakeMessageState::FeedPage first;
        first.newList.append(fakeMentionReplyItem(1, 880, 8801, QStringLiteral("第一页")));
        FakeMessageState::FeedPage second;
        second.cursor = kCursor;
        second.hisList.append(fakeMentionReplyItem(2, 880, 8802, QStringLiteral("第二页")));
        m_state->replyPages = {first, second};
        first.newList = {fakeMentionLightItem(3, 880, 8801, QStringLiteral("第一页"))};
        second.hisList = {fakeMentionLightItem(4, 880, 8802, QStringLiteral("第二页"))};
        m_state->lightPages = {first, second};
        FakeMessageState::Conversation conversation;
        conversation.sid = 7001;
        conversation.puid = 2201;
        conversation.nickName = QStringLiteral("回复者");
        conversation.unread = 1;
        m_state->conversations.append(conversation);
    }

    void cleanup()
    {
        FakeForumFixture::endRequests(m_forum.client());
        m_forum.reset();
        m_signedIn.reset();
    }

    // Every request as the forum takes it: address, query, content type and body key order.
    void requests_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("queryKeys");
        QTest::addColumn<QString>("pageStr");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("reply feed, first page")
            << "reply" << QByteArray("GET") << kSpace + u"getMentionedRemindList"_s << QStringList{}
            << "" << QByteArray();
        QTest::newRow("reply feed, cursor with & # and blanks")
            << "reply-next" << QByteArray("GET") << kSpace + u"getMentionedRemindList"_s
            << QStringList{QStringLiteral("pageStr")} << kCursor << QByteArray();
        QTest::newRow("light feed, first page")
            << "light" << QByteArray("GET") << kSpace + u"getLightRemindList"_s
            << QStringList{QStringLiteral("plat")} << "" << QByteArray();
        QTest::newRow("light feed, cursor")
            << "light-next" << QByteArray("GET") << kSpace + u"getLightRemindList"_s
            << QStringList{QStringLiteral("plat"), QStringLiteral("pageStr")} << kCursor
            << QByteArray();
        QTest::newRow("unread conversations")
            << "list-unread" << QByteArray("POST") << kSpace + u"pm/getPmList"_s << QStringList{}
            << "" << QByteArray(R"({"unreadList":1,"page":{"pageNum":1,"pageSize":10}})");
        QTest::newRow("all conversations, page 3")
            << "list-all" << QByteArray("POST") << kSpace + u"pm/getPmList"_s << QStringList{} << ""
            << QByteArray(R"({"unreadList":0,"page":{"pageNum":3,"pageSize":10}})");
        QTest::newRow("conversation page")
            << "detail" << QByteArray("POST") << kSpace + u"pm/getPmDetail"_s << QStringList{} << ""
            << QByteArray(R"({"fromPuid":2201,"page":{"pageNum":2,"pageSize":10}})");
        QTest::newRow("send, trimmed, puid a number")
            << "send" << QByteArray("POST") << kSpace + u"sendPm"_s << QStringList{} << ""
            << QByteArray("{\"content\":\"你好 "
                          "\\\"x\\\"\",\"puid\":2201,\"deviceId\":\"\",\"allowLink\":\"1\"}");
    }

    void requests()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QStringList, queryKeys);
        QFETCH(QString, pageStr);
        QFETCH(QByteArray, body);

        AppHttpClient& client = m_forum.client();
        MentionReplyService replies(client);
        MentionLightService lights(client);
        PrivateMessageListService list(client);
        PrivateMessageDetailService detail(client);
        PrivateMessageSendService send(client);
        if (call == QLatin1String("reply")) {
            QCOMPARE(runTask(replies.getList()).newList.at(0).id, qint64(1));
        } else if (call == QLatin1String("reply-next")) {
            QCOMPARE(runTask(replies.getList(kCursor)).oldList.at(0).id, qint64(2));
        } else if (call == QLatin1String("light")) {
            QCOMPARE(runTask(lights.getList()).pageStr, kCursor);
        } else if (call == QLatin1String("light-next")) {
            QCOMPARE(runTask(lights.getList(kCursor)).oldList.at(0).id, qint64(4));
        } else if (call == QLatin1String("list-unread")) {
            QCOMPARE(runTask(list.getList(1, true)).dataList.at(0).sid, qint64(7001));
        } else if (call == QLatin1String("list-all")) {
            QCOMPARE(runTask(list.getList(3, false)).page.pageNum, qint64(3));
        } else if (call == QLatin1String("detail")) {
            QCOMPARE(runTask(detail.getDetail(2, 2201)).loginPuid, qint64(10086));
        } else {
            runTask(send.sendMessage(QStringLiteral("  你好 \"x\"\n"), 2201));
        }

        const auto request = m_forum.server().lastRequest({}, path);
        QVERIFY(request);
        QCOMPARE(request->method, method);
        const bool onForumSite = method == "GET";
        QCOMPARE(request->host, onForumSite ? m_forum.endpoints().forumWebHost
                                            : m_forum.endpoints().userSpaceHost);
        QCOMPARE(fake_route_checks::orderedKeys(request->rawQuery), queryKeys);
        if (!pageStr.isEmpty()) {
            QCOMPARE(request->queryValue(QStringLiteral("pageStr")), pageStr);
        }
        if (queryKeys.contains(QLatin1String("plat"))) {
            QCOMPARE(request->queryValue(QStringLiteral("plat")), QStringLiteral("2"));
        }
        if (onForumSite) {
            QVERIFY(request->body.isEmpty());
        } else {
            QCOMPARE(request->header("content-type"),
                     QByteArrayLiteral("application/json;charset=UTF-8"));
            QCOMPARE(request->body, body);
        }
    }

    // The sign-in's session check posts to the conversation list, which still answers it.
    void sessionCheckStillAnswered()
    {
        WebLoginSessionValidator validator(m_forum.endpoints());
        AuthCookieEntry cookie;
        cookie.name = QStringLiteral("u");
        cookie.value = SignedInForum::loginCookie;
        cookie.domain = m_forum.endpoints().forumDomain;
        QVERIFY(runTask(validator.validate(AuthCookieJar::fromCookies({cookie}))));
        cookie.name = QStringLiteral("other");
        QVERIFY(!runTask(validator.validate(AuthCookieJar::fromCookies({cookie}))));
    }

    void readFailures_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("feed: 502") << FakeMessageState::replyFeedRoute << "json" << QByteArray("{}")
                                   << 502 << "Failed to get http response.";
        QTest::newRow("feed: not JSON") << FakeMessageState::lightFeedRoute << "text"
                                        << QByteArray("<html>") << 200 << "format";
        QTest::newRow("list: 500") << FakeMessageState::listRoute << "json" << QByteArray("{}")
                                   << 500 << "Failed to fetch private message list";
        QTest::newRow("list: data null")
            << FakeMessageState::listRoute << "json" << QByteArray(R"({"data":null})") << 200
            << "Invalid private message list payload";
        QTest::newRow("detail: 404") << FakeMessageState::detailRoute << "json" << QByteArray("{}")
                                     << 404 << "Failed to fetch private message detail";
        QTest::newRow("detail: data a list")
            << FakeMessageState::detailRoute << "json" << QByteArray(R"({"data":[]})") << 200
            << "Invalid private message detail payload";
        QTest::newRow("detail: root a list")
            << FakeMessageState::detailRoute << "json" << QByteArray("[]") << 200 << "format";
    }

    void readFailures()
    {
        QFETCH(QString, route);
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        m_state->failNext(route, scriptedAnswer(kind, body, status));

        AppHttpClient& client = m_forum.client();
        MentionReplyService replies(client);
        MentionLightService lights(client);
        PrivateMessageListService list(client);
        PrivateMessageDetailService detail(client);
        try {
            if (route == FakeMessageState::replyFeedRoute) {
                runTask(replies.getList());
            } else if (route == FakeMessageState::lightFeedRoute) {
                runTask(lights.getList());
            } else if (route == FakeMessageState::listRoute) {
                runTask(list.getList(1, false));
            } else {
                runTask(detail.getDetail(1, 2201));
            }
            QFAIL("no failure");
        } catch (const HttpStatusException& failure) {
            QCOMPARE(failure.statusCode(), status);
            QCOMPARE(QString::fromUtf8(failure.what()), error);
        } catch (const JsonFormatException& failure) {
            if (error != QLatin1String("format")) {
                QCOMPARE(QString::fromUtf8(failure.what()), error);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestMessageRequests)
#include "test_message_requests.moc"
