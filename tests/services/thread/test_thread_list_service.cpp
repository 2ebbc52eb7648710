/*
 * Exercises ThreadListService end to end against a fake forum server: the addresses it builds, the
 * requests that arrive, and how answers become thread rows or exceptions. Qt Test runs init()
 * before every test function and again for each data row, so each case starts with newly
 * registered routes, an m_state of its own and a new service. Some tests fill m_state and let the
 * fake routes answer. Others queue one scripted answer and compare the outcome with a short code
 * in the data table. The last test checks the fake routes themselves, by sending them queries they
 * must refuse.
 */
#include "models/strict_json_reading.h"
#include "services/thread/thread_list_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_thread_list_routes.h"
#include "support/hostile_json.h"
#include "support/scripted_answer.h"
#include "support/task_runner.h"

#include <QStringEncoder>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kApiHost = u"api.vizu.test"_s;
// The version segment is the one expected without an override. The topic id 788 is part of the
// path for pinned threads, but travels as topic_id in the query for the normal list.
const QString kListPath = u"/1/8.0.68/topics/getTopicThreads"_s;
const QString kPinnedPath = u"/1/8.0.68/topics/788"_s;

// A row complete enough to parse. It stays JSON text so that tests can splice it into larger
// bodies, and it must begin and end with its braces because pinnedAnswers_data cuts off one
// character at each end. bodyCharset relies on the Chinese title and user name.
const char* const kRow = "{\"fid\": 4875, \"is_gif\": 0, \"replys\": 1, \"user_name\": \"甲\","
                         " \"cover_height\": 0, \"title\": \"标题\", \"type\": 0, \"tid\": 7,"
                         " \"light_replys\": 0, \"puid\": 1, \"cover_width\": 0,"
                         " \"image_count\": 0, \"recommends\": 0, \"time\": \"刚刚\"}";

// The data argument is pasted in unquoted, so it must be JSON text itself: an object, but also
// null or [] for the odd cases.
QByteArray listBody(const QByteArray& data)
{
    return QByteArray("{\"status\": 200, \"data\": ") + data + '}';
}

} // namespace

class TestThreadListService final : public QObject {
    Q_OBJECT

private:
    // Declared before m_service so that it is destroyed after it, since the service is built on
    // this fixture's client.
    FakeForumFixture m_forum;
    // Shared with the registered routes: what a test puts here after init() is what the fake forum
    // answers with.
    std::shared_ptr<FakeThreadListState> m_state;
    std::unique_ptr<ThreadListService> m_service;

private Q_SLOTS:
    // A failure here makes Qt Test skip all the test functions, which could do nothing without the
    // server.
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        // The reset comes first, so the routes and the service are set up on the forum as it
        // stands afterwards.
        m_forum.reset();
        m_state = registerFakeThreadListRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        m_service = std::make_unique<ThreadListService>(m_forum.client());
    }

    // The queries fix both the key order (topic_id, tab_type, zoneId, page) and the rule that page
    // is sent only above 1. Pages 0 and -4 therefore give the same query as page 1 would.
    void listUrl_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("tabType");
        QTest::addColumn<int>("zone"); // -1 for none
        QTest::addColumn<QString>("query");
        QTest::newRow("theater, newest reply")
            << 1 << 2 << 253 << u"topic_id=788&tab_type=2&zoneId=253"_s;
        QTest::newRow("main page 3, newest publish")
            << 3 << 1 << -1 << u"topic_id=788&tab_type=1&page=3"_s;
        QTest::newRow("essence page 2") << 2 << 3 << -1 << u"topic_id=788&tab_type=3&page=2"_s;
        QTest::newRow("theater page 5")
            << 5 << 2 << 253 << u"topic_id=788&tab_type=2&zoneId=253&page=5"_s;
        QTest::newRow("page 0") << 0 << 2 << -1 << u"topic_id=788&tab_type=2"_s;
        QTest::newRow("negative page") << -4 << 2 << -1 << u"topic_id=788&tab_type=2"_s;
    }
    void listUrl()
    {
        QFETCH(int, page);
        QFETCH(int, tabType);
        QFETCH(int, zone);
        QFETCH(QString, query);
        // The table column is a plain int, so a negative zone is turned into an absent one here.
        const QUrl url = m_service->threadListUrl(
            page, tabType, zone < 0 ? std::nullopt : std::optional<qint64>(zone));
        QCOMPARE(url.toString(QUrl::RemoveQuery), u"http://api.vizu.test"_s + kListPath);
        QCOMPARE(url.query(QUrl::FullyEncoded), query);
        QCOMPARE(m_service->pinnedThreadsUrl().toString(), u"http://api.vizu.test"_s + kPinnedPath);
    }

    void addressesFollowTheClientsApiVersion()
    {
        // The service already exists when the override is set, so the version has to be read while
        // an address is built, not at construction. The blanks around 9.0.1 must not reach the
        // path.
        m_forum.client().apiConfig().setApiVersionOverride(u" 9.0.1 "_s);
        QCOMPARE(m_service->pinnedThreadsUrl().path(), u"/1/9.0.1/topics/788"_s);
        QCOMPARE(m_service->threadListUrl(1, 2).path(), u"/1/9.0.1/topics/getTopicThreads"_s);
    }

    void listRequestAgainstForum()
    {
        // Three threads in zone 253 with two per page give tids 3 and 2 on the first page, with a
        // next page, then tid 1 alone on the second.
        m_state->pageSize = 2;
        for (qint64 tid = 1; tid <= 3; ++tid) {
            m_state->threads.append(
                {fakeThreadListRow(tid, u"剧场帖"_s, u"甲"_s, 253), tid, tid, false});
        }
        // This thread has the highest numbers but no zone 253, so it would come first if the zone
        // in the query were ignored.
        m_state->threads.append({fakeThreadListRow(9, u"主版帖"_s), 9, 9, false});

        const QUrl url = m_service->threadListUrl(1, 2, 253);
        const NormalThreadList page = runTask(m_service->getNormalThreads(url));
        QCOMPARE(page.threads.size(), 2);
        QCOMPARE(page.threads.at(0).tid, 3);
        QCOMPARE(page.threads.at(1).tid, 2);
        QVERIFY(page.hasNextPage);
        // Taken before the second page is fetched, because last() would then be that later
        // request.
        const FakeHttpRequest request = m_forum.server().requests().last();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.host, kApiHost);
        QCOMPARE(request.path, kListPath);
        QCOMPARE(request.rawQuery, QByteArray("topic_id=788&tab_type=2&zoneId=253"));
        QVERIFY(!request.header("user-agent").isEmpty());

        const NormalThreadList second =
            runTask(m_service->getNormalThreads(m_service->threadListUrl(2, 2, 253)));
        QCOMPARE(second.threads.size(), 1);
        QCOMPARE(second.threads.at(0).tid, 1);
        QVERIFY(!second.hasNextPage);
    }

    void pinnedRequestAgainstForum()
    {
        nlohmann::ordered_json row = fakeThreadListRow(5, u"版规"_s);
        // The row says false while the result must say true: being in the pinned list decides, not
        // the row's own field.
        row["isPinned"] = false;
        m_state->pinned = {row};
        const QList<SingleThreadTitle> pinned = runTask(m_service->getPinnedThreads());
        QCOMPARE(pinned.size(), 1);
        QCOMPARE(pinned.at(0).tid, 5);
        QCOMPARE(pinned.at(0).isPinned, std::optional<bool>(true));
        const FakeHttpRequest request = m_forum.server().requests().last();
        QCOMPARE(request.path, kPinnedPath);
        QVERIFY(request.rawQuery.isEmpty());
    }

    // Missing or null members count as empty, while members of the wrong type are format errors.
    void listAnswers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // "ok:<rows>:<next>" or the error expected.
        QTest::addColumn<QString>("expected");
        QTest::newRow("no data") << "json" << QByteArray("{\"status\": 200}") << 200 << "ok:0:0";
        QTest::newRow("data null") << "json" << listBody("null") << 200 << "ok:0:0";
        // The next page flag is read even without a list: "ok:0:1" means no rows and hasNextPage
        // true.
        QTest::newRow("data without list")
            << "json" << listBody("{\"next_page\": true}") << 200 << "ok:0:1";
        QTest::newRow("one row, next null")
            << "json" << listBody(QByteArray("{\"list\": [") + kRow + "], \"next_page\": null}")
            << 200 << "ok:1:0";
        // A number is not accepted in place of a boolean.
        QTest::newRow("next_page as 1")
            << "json" << listBody("{\"list\": [], \"next_page\": 1}") << 200 << "format";
        // The first row is valid, so this shows that one bad row fails the whole page instead of
        // being dropped.
        QTest::newRow("row without user_name")
            << "json"
            << listBody(QByteArray("{\"list\": [") + kRow +
                        ", {\"fid\": 1, \"tid\": 8}], \"next_page\": false}")
            << 200 << "format";
        QTest::newRow("list an object") << "json" << listBody("{\"list\": {}}") << 200 << "format";
        QTest::newRow("element not an object")
            << "json" << listBody("{\"list\": [1]}") << 200 << "format";
        QTest::newRow("data a list") << "json" << listBody("[]") << 200 << "format";
        QTest::newRow("body a list") << "json" << QByteArray("[]") << 200 << "format";
        QTest::newRow("not json") << "text" << QByteArray("<html>") << 200 << "format";
        // The data member is valid by itself; the deep value ahead of it is enough to reject the
        // body.
        QTest::newRow("deep value before data")
            << "json" << objectWithDeepMember(QByteArray("\"data\": {\"list\": []}")) << 200
            << "format";
        QTest::newRow("http 500") << "json" << QByteArray("{}") << 500 << "http";
        QTest::newRow("connection closed") << "close" << QByteArray() << 200 << "transport";
    }
    void listAnswers()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, expected);
        // m_state is empty in this test, so any rows that arrive come from the scripted answer.
        queueScriptedAnswer(m_forum.server(), "GET", kApiHost, kListPath, kind, body, status);
        const QUrl url = m_service->threadListUrl(1, 2);
        if (expected.startsWith(u"ok:"_s)) {
            const NormalThreadList page = runTask(m_service->getNormalThreads(url));
            // For "ok:1:0", section 1 gives one row and section 2 gives "0", which means no next
            // page.
            QCOMPARE(page.threads.size(), expected.section(u':', 1, 1).toInt());
            QCOMPARE(page.hasNextPage, expected.section(u':', 2, 2) == u"1"_s);
        } else if (expected == u"format"_s) {
            QVERIFY_THROWS_EXCEPTION(JsonFormatException,
                                     runTask(m_service->getNormalThreads(url)));
        } else if (expected == u"http"_s) {
            // A plain try block, because the status code and message are checked as well as the
            // type. Without QFAIL, a call that throws nothing would pass.
            try {
                runTask(m_service->getNormalThreads(url));
                QFAIL("no error");
            } catch (const ThreadListHttpException& error) {
                QCOMPARE(error.statusCode(), 500);
                QCOMPARE(QString::fromUtf8(error.what()), u"failed to load thread list."_s);
            }
        } else {
            QVERIFY_THROWS_EXCEPTION(HttpTransportException,
                                     runTask(m_service->getNormalThreads(url)));
        }
    }

    void pinnedAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected"); // "ok:<rows>" or the error
        QTest::newRow("no data") << QByteArray("{}") << 200 << "ok:0";
        QTest::newRow("list null")
            << QByteArray("{\"data\": {\"topicTopList\": null}}") << 200 << "ok:0";
        QTest::newRow("one row") << QByteArray("{\"data\": {\"topicTopList\": [") + kRow + "]}}"
                                 << 200 << "ok:1";
        QTest::newRow("list an object")
            << QByteArray("{\"data\": {\"topicTopList\": {}}}") << 200 << "format";
        QTest::newRow("row with tid as text")
            << QByteArray("{\"data\": {\"topicTopList\": [{\"tid\": \"7\"}]}}") << 200 << "format";
        // Cutting the outer braces off kRow leaves its bare members, which the helper places after
        // a deep value in a new object.
        QTest::newRow("row with a deep value before its keys")
            << QByteArray("{\"data\": {\"topicTopList\": [") +
                   objectWithDeepMember(QByteArray(kRow).mid(1).chopped(1)) + "]}}"
            << 200 << "format";
        // The same body with status 200 is a valid empty list in the first row, so the error here
        // comes from the status alone.
        QTest::newRow("http 404") << QByteArray("{}") << 404 << "http";
    }
    void pinnedAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, expected);
        queueScriptedAnswer(m_forum.server(), "GET", kApiHost, kPinnedPath, u"json"_s, body,
                            status);
        if (expected.startsWith(u"ok:"_s)) {
            const QList<SingleThreadTitle> rows = runTask(m_service->getPinnedThreads());
            QCOMPARE(rows.size(), expected.section(u':', 1, 1).toInt());
        } else if (expected == u"format"_s) {
            QVERIFY_THROWS_EXCEPTION(JsonFormatException, runTask(m_service->getPinnedThreads()));
        } else {
            // Only the "http" row gets here. The message differs from the one for the normal list,
            // so the two calls can be told apart.
            try {
                runTask(m_service->getPinnedThreads());
                QFAIL("no error");
            } catch (const ThreadListHttpException& error) {
                QCOMPARE(error.statusCode(), 404);
                QCOMPARE(QString::fromUtf8(error.what()), u"failed to load pinned threads."_s);
            }
        }
    }

    // The same text is sent in two encodings. Without a named charset the bytes must be read as
    // UTF-8; otherwise the charset in the content type decides.
    void bodyCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("no charset named") << QByteArray("application/json") << QByteArray("UTF-8");
        QTest::newRow("GBK named")
            << QByteArray("application/json; charset=GBK") << QByteArray("GBK");
    }
    void bodyCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, encoding);
        const QString body = QString::fromUtf8(listBody(QByteArray("{\"list\": [") + kRow + "]}"));
        // GBK is not one of Qt's built-in encodings, so that row needs a Qt that can look up
        // further ones, for example through ICU.
        QStringEncoder encoder(encoding.constData());
        // encode() returns a lazy object; storing it as a QByteArray performs the conversion.
        const QByteArray bytes = encoder.encode(body);
        m_forum.server().queueResponses("GET", kApiHost, kListPath,
                                        FakeHttpResponse::bytes(bytes, contentType));
        const NormalThreadList page =
            runTask(m_service->getNormalThreads(m_service->threadListUrl(1, 2)));
        QCOMPARE(page.threads.at(0).title, u"标题"_s);
        QCOMPARE(page.threads.at(0).userName, u"甲"_s);
    }

    // Each query breaks one rule of the fake routes. Their refusals give weight to the tests
    // above, where the service's own requests are accepted.
    void forumRefusesMalformedRequests_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("page 1 sent") << u"topic_id=788&tab_type=2&page=1"_s;
        QTest::newRow("keys out of order") << u"tab_type=2&topic_id=788"_s;
        QTest::newRow("essence with zone") << u"topic_id=788&tab_type=3&zoneId=253"_s;
        QTest::newRow("other tab type") << u"topic_id=788&tab_type=4"_s;
        QTest::newRow("other topic") << u"topic_id=789&tab_type=2"_s;
    }
    void forumRefusesMalformedRequests()
    {
        QFETCH(QString, query);
        // Written by hand, since threadListUrl leaves out page=1 and puts topic_id first.
        QUrl url(u"http://api.vizu.test"_s + kListPath);
        url.setQuery(query);
        QVERIFY_THROWS_EXCEPTION(ThreadListHttpException,
                                 runTask(m_service->getNormalThreads(url)));
    }
};

// Runs the tests on a QCoreApplication, without a GUI. The moc file has to be included below
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestThreadListService)
#include "test_thread_list_service.moc"
