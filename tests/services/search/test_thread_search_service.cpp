#include "models/strict_json_reading.h"
#include "network/app_http_client.h"
#include "services/search/thread_search_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_thread_list_routes.h"
#include "support/hostile_json.h"
#include "support/scripted_answer.h"
#include "support/task_runner.h"
#include "utils/html/html_node.h"
#include "utils/html/html_parser.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kWebHost = u"bbs.vizu.test"_s;
const QString kSearchPath = u"/search"_s;

QString pageWithScripts(const QStringList& scripts)
{
    QString html =
        u"<!DOCTYPE html><html><head><title>搜索</title></head><body><div id=app></div>"_s;
    for (const QString& script : scripts) {
        html += u"<script>"_s + script + u"</script>"_s;
    }
    return html + u"</body></html>"_s;
}

FakeThreadListState::SearchHit hit(const QString& tid, const QString& title, qint64 addtime,
                                   qint64 lights)
{
    FakeThreadListState::SearchHit h;
    h.tid = tid;
    h.title = title;
    h.content = u"正文。"_s;
    h.username = u"观众甲"_s;
    h.puid = u"21345678"_s;
    h.replies = 10;
    h.lights = lights;
    h.recommends = 2;
    h.addtime = addtime;
    h.lastPostTime = addtime + 60;
    h.addTimeDisplay = u"3小时前"_s;
    return h;
}

} // namespace

class TestThreadSearchService final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::shared_ptr<FakeThreadListState> m_state;
    std::unique_ptr<ThreadSearchService> m_service;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_forum.reset();
        m_state = registerFakeThreadListRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        m_service = std::make_unique<ThreadSearchService>(m_forum.client());
    }

    void payload_data()
    {
        QTest::addColumn<QStringList>("scripts");
        QTest::addColumn<QString>("payload"); // empty when none is found
        QTest::newRow("no spaces") << QStringList{u"window.$$data={\"a\":1}"_s} << u"{\"a\":1}"_s;
        QTest::newRow("spaces and semicolon")
            << QStringList{u"\n  window.$$data = {\"a\": 1} ;  \n"_s} << u"{\"a\": 1}"_s;
        QTest::newRow("after other statements")
            << QStringList{u"var x = 1; window.__ENV__ = {}; window.$$data = {\"a\":2};"_s}
            << u"{\"a\":2}"_s;
        QTest::newRow("statement after the assignment")
            << QStringList{u"window.$$data = {\"a\":1}; window.y = 2;"_s,
                           u"window.$$data = {\"b\":1}"_s}
            << u"{\"a\":1}; window.y = 2"_s;
        QTest::newRow("empty assignment skipped")
            << QStringList{u"window.$$data = ;"_s, u"var other = 1;"_s,
                           u"window.$$data = {\"b\":3}"_s}
            << u"{\"b\":3}"_s;
        QTest::newRow("ideographic space before equals")
            << QStringList{u"window.$$data\u3000= {}"_s} << u"{}"_s;
        QTest::newRow("other case") << QStringList{u"window.$$DATA = {}"_s} << QString();
        QTest::newRow("no script") << QStringList{} << QString();
    }
    void payload()
    {
        QFETCH(QStringList, scripts);
        QFETCH(QString, payload);
        const QString html = pageWithScripts(scripts);
        if (payload.isEmpty()) {
            try {
                ThreadSearchService::extractWindowDataMap(html);
                QFAIL("no error");
            } catch (const SearchPageFormatException& error) {
                QCOMPARE(QString::fromUtf8(error.what()),
                         u"window.$$data not found in script tags."_s);
            }
            return;
        }
        const auto document = parseHtmlDocument(html);
        QCOMPARE(
            ThreadSearchService::extractWindowDataPayload(document->elementsByTagName(u"script")),
            payload);
    }

    void windowDataMap()
    {
        const Json map = ThreadSearchService::extractWindowDataMap(pageWithScripts(
            {u"window.$$data = {\"query\": {\"q\": \"雨 &amp; 夜\"}, \"n\": 1};"_s}));
        QVERIFY(map.is_object());
        // Script text is raw: character references stay as written.
        QCOMPARE(map["query"]["q"].get<std::string>(), std::string("雨 &amp; 夜"));
        QVERIFY_THROWS_EXCEPTION(Json::parse_error,
                                 ThreadSearchService::extractWindowDataMap(
                                     pageWithScripts({u"window.$$data = {\"a\":1}; f();"_s})));
        try {
            ThreadSearchService::extractWindowDataMap(pageWithScripts({u"window.$$data = [1]"_s}));
            QFAIL("no error");
        } catch (const SearchPageFormatException& error) {
            QCOMPARE(QString::fromUtf8(error.what()), u"window.$$data is not a JSON object."_s);
        }
    }

    void url_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("space as plus")
            << u"rain night"_s << 2 << 0
            << QByteArray("q=rain+night&topicId=788&sortby=general&page=2");
        QTest::newRow("page 0") << u"x"_s << 0 << 1
                                << QByteArray("q=x&topicId=788&sortby=createtime&page=1");
        QTest::newRow("negative page, reserved characters")
            << u"a+b&c=d/~_.-"_s << -3 << 2
            << QByteArray("q=a%2Bb%26c%3Dd%2F~_.-&topicId=788&sortby=createtimeasc&page=1");
        QTest::newRow("chinese") << u"雨夜"_s << 1 << 5
                                 << QByteArray(
                                        "q=%E9%9B%A8%E5%A4%9C&topicId=788&sortby=reply&page=1");
    }
    void url()
    {
        QFETCH(QString, query);
        QFETCH(int, page);
        QFETCH(int, sort);
        QFETCH(QByteArray, encoded);
        const QUrl url = m_service->searchUrl(query, page, allThreadSearchSorts().at(sort));
        QCOMPARE(url.host(), kWebHost);
        QCOMPARE(url.path(), kSearchPath);
        QCOMPARE(url.query(QUrl::FullyEncoded).toLatin1(), encoded);
    }

    void searchesTheForum()
    {
        m_state->searchPageSize = 2;
        m_state->searchHits = {
            hit(u"101"_s, u"雨夜 观后感"_s, 1000, 5),
            hit(u"102"_s, u"雨夜 & 别的"_s, 3000, 1),
            hit(u"103"_s, u"晴天"_s, 2000, 9),
            hit(u"104"_s, u"又是雨夜"_s, 4000, 2),
        };
        m_state->searchHits[3].badges = {{{"name", "精华"}, {"color", "#ff6600"}}};
        m_state->searchHits[3].fid = u"34"_s;

        const Result<SearchResults> first =
            runTask(m_service->searchThreads(u"雨夜"_s, 1, ThreadSearchSort::newestPublishTime));
        QVERIFY2(first.isSuccess(), qPrintable(first.message()));
        const FakeHttpRequest request = m_forum.server().requests().last();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.host, kWebHost);
        QCOMPARE(request.path, kSearchPath);
        QVERIFY(!request.header("user-agent").isEmpty());

        const SearchResults& results = first.data();
        QCOMPARE(results.currentPage(), 1);
        QCOMPARE(results.searchRes.count, 3);
        QCOMPARE(results.searchRes.totalPage, 2);
        QCOMPARE(results.searchRes.data.size(), 2);
        QCOMPARE(results.searchRes.data.at(0).id, u"104"_s);
        QCOMPARE(results.searchRes.data.at(0).badge->first().name, u"精华"_s);
        QVERIFY(!results.searchRes.data.at(0).fidCorrect());
        QCOMPARE(results.searchRes.data.at(1).id, u"102"_s);
        QCOMPARE(results.searchRes.data.at(1).title,
                 u"<em class=\"highlight\">雨夜</em> &amp; 别的"_s);

        const Result<SearchResults> second =
            runTask(m_service->searchThreads(u"雨夜"_s, 2, ThreadSearchSort::newestPublishTime));
        QVERIFY(second.isSuccess());
        QCOMPARE(second.data().currentPage(), 2);
        QCOMPARE(second.data().searchRes.data.size(), 1);
        QCOMPARE(second.data().searchRes.data.at(0).id, u"101"_s);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("withError");
        const QString search = ThreadSearchService::searchFailedMessage;
        const QString parse = ThreadSearchService::parseFailedMessage;
        QTest::newRow("http 404") << "text" << QByteArray("not found") << 404 << search << false;
        QTest::newRow("connection closed") << "close" << QByteArray() << 200 << search << true;
        QTest::newRow("login page with 200")
            << "text" << QByteArray("<html><body><form>登录</form></body></html>") << 200 << parse
            << true;
        QTest::newRow("broken JSON")
            << "text" << QByteArray("<script>window.$$data = {\"query\": </script>") << 200 << parse
            << true;
        QTest::newRow("not an object")
            << "text" << QByteArray("<script>window.$$data = \"x\";</script>") << 200 << parse
            << true;
        QTest::newRow("record without searchRes")
            << "text"
            << QByteArray("<script>window.$$data = {\"query\": {\"q\": \"x\", \"topicId\": "
                          "\"788\", \"sortby\": \"general\", \"page\": \"1\"}};</script>")
            << 200 << parse << true;
        QTest::newRow("deep value before the records")
            << "text"
            << QByteArray("<script>window.$$data = ") +
                   objectWithDeepMember("\"query\": {}, \"searchRes\": {}") + ";</script>"
            << 200 << parse << true;
    }
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, withError);
        queueScriptedAnswer(m_forum.server(), "GET", kWebHost, kSearchPath, kind, body, status);
        const Result<SearchResults> result =
            runTask(m_service->searchThreads(u"x"_s, 1, ThreadSearchSort::general));
        QVERIFY(result.isFailure());
        QCOMPARE(result.message(), message);
        QCOMPARE(bool(result.failureValue().exception), withError);
    }

    void refusedConnection()
    {
        FakeForumFixture closed;
        QVERIFY(closed.start());
        closed.server().close();
        ThreadSearchService service(closed.client());
        const Result<SearchResults> result =
            runTask(service.searchThreads(u"x"_s, 1, ThreadSearchSort::general));
        QCOMPARE(result.message(), ThreadSearchService::searchFailedMessage);
        QVERIFY(result.failureValue().exception);
    }
};

QTEST_GUILESS_MAIN(TestThreadSearchService)
#include "test_thread_search_service.moc"
