/*
 * Checks how the forum's edit page becomes the record that editing a thread starts from, or the
 * sentence shown when it cannot. Parsing is tested on pages built in memory, and fetching on a
 * fake forum server whose threads and failures the tests set through a shared state. Both paths
 * reduce their outcome to one line of text, so a record and a failure are compared in the same
 * way. The server starts once, while the session, the routes and the sample thread are renewed
 * before each test.
 */
#include "services/composer/thread_edit_page_service.h"
#include "support/fake_composer_routes.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_session_routes.h"
#include "support/hostile_json.h"
#include "support/signed_in_forum.h"
#include "support/task_runner.h"

#include <QTest>

namespace {

// Places the JSON in the script element where Next.js keeps a page's data. The bytes go in
// unescaped, so a closing script tag among them would end the element early.
QString page(const QByteArray& script)
{
    return QStringLiteral("<html><head></head><body><script id=\"__NEXT_DATA__\" "
                          "type=\"application/json\">") +
           QString::fromUtf8(script) + QStringLiteral("</script></body></html>");
}

// Inserts the post as raw text, so a row can give it any shape. The reader has to walk down all
// four keys to reach it.
QByteArray withPost(const QByteArray& post)
{
    return "{\"props\":{\"pageProps\":{\"vdata\":{\"postData\":" + post + "}}}}";
}

// The record in one line, or the failure's sentence.
QString summary(const ThreadEditPostData& data)
{
    QStringList tags;
    for (const Json& tag : data.tagList) {
        tags.append(json::dumpToString(tag));
    }
    // A missing app JSON prints as "none", which tells it apart from an empty object. A post with
    // nothing but tid 1 reads "1|||{}|none|788||0|": no title or HTML, an empty document, the
    // default topic, no tags, zone 0 and no visible range.
    return QStringList{data.tid,
                       data.title,
                       data.htmlV3,
                       json::dumpToString(data.jsonV3),
                       data.appJsonV3 ? json::dumpToString(*data.appJsonV3)
                                      : QStringLiteral("none"),
                       QString::number(data.topicId),
                       tags.join(QLatin1Char(',')),
                       QString::number(data.zoneId),
                       data.visibleRange}
        .join(QLatin1Char('|'));
}

// Turns just the reader's own exception into text. An exception of another type passes through and
// fails the test, so a parser error that escapes the reader is noticed.
QString readOutcome(const QString& html)
{
    try {
        return summary(ThreadEditPageService::readEditPage(html));
    } catch (const ThreadEditPageException& error) {
        return error.message();
    }
}

} // namespace

class TestThreadEditPageService final : public QObject {
    Q_OBJECT

private:
    // Declared before the session built on it, so it is destroyed after that session.
    FakeForumFixture m_forum;
    std::shared_ptr<FakeComposerState> m_state;
    std::unique_ptr<SignedInForum> m_signedIn;

    // The exception has to come out of runTask() with its type intact, or it would not be caught
    // here.
    QString fetchOutcome(const QString& tid)
    {
        ThreadEditPageService service(m_forum.client());
        try {
            return summary(runTask(service.fetchEditPostData(tid)));
        } catch (const ThreadEditPageException& error) {
            return error.message();
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    // Qt runs this before each test and each data row, so a failure queued or a flag changed by
    // one test does not reach the next.
    void init()
    {
        m_signedIn = std::make_unique<SignedInForum>(m_forum);
        m_state = registerFakeComposerRoutes(m_forum.server(), QStringLiteral("vizu.test"));

        FakeComposerState::Thread thread;
        thread.tid = QStringLiteral("93000001");
        // The title holds a closing script tag, so fetching shows that such a title comes back
        // whole and does not cut the page's data short.
        thread.title = QStringLiteral("旧标题</script>");
        thread.content = QStringLiteral("<p>正文</p>");
        thread.format = Json{{"htmlV3", "<p>正文</p>"},
                             {"jsonV3", {{"type", "doc"}, {"content", Json::array()}}},
                             {"imgList", Json::array()},
                             {"videoInfo", {{"extra", 1}}}};
        // The trailing comma must not produce a second, empty tag: fetchesTheEditPage() expects
        // the single tag 50771.
        thread.tagIdList = QStringLiteral("50771,");
        thread.zoneId = 253;
        thread.visibleRange = QStringLiteral("SELF_SEE");
        m_state->threads.insert(thread.tid, thread);
    }

    void readsThePage_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // The sentences follow the reading from outside in: no script, a page that is no usable
        // JSON, no post, a bad format, and bad JSON inside the format. A row's sentence therefore
        // tells how far the reader got.
        const QString missing = QStringLiteral("编辑页数据缺失，暂时无法恢复内容。");
        const QString badPage = QStringLiteral("编辑页返回格式不正确，暂时无法恢复内容。");
        const QString noPost = QStringLiteral("编辑页缺少主贴数据，暂时无法恢复内容。");
        const QString badFormat = QStringLiteral("编辑页格式字段解析失败，暂时无法恢复内容。");
        const QString badNested = QStringLiteral("编辑页嵌套 JSON 结构解析失败。");

        // The format is JSON in a string and jsonV3 is a string inside that, hence the runs of
        // backslashes. The numeric tid becomes text and the zone's text a number. The tag entry 1
        // is dropped because it is no object. The topic has no topicId, so 788 is used.
        QTest::newRow("format as text holding jsonV3 as text")
            << page(withPost(
                   "{\"tid\":123,\"title\":\"标题\",\"format\":\"{\\\"htmlV3\\\":\\\"<p>a</p>\\\","
                   "\\\"jsonV3\\\":\\\"{\\\\\\\"type\\\\\\\":\\\\\\\"doc\\\\\\\"}\\\"}\","
                   "\"topic\":{\"name\":\"x\"},\"zoneId\":\"253\",\"tagList\":[1,{\"tagId\":5}],"
                   "\"visibleRange\":\"ALL_SEE\"}"))
            << QStringLiteral(
                   "123|标题|<p>a</p>|{\"type\":\"doc\"}|none|788|{\"tagId\":5}|253|ALL_SEE");
        // A topicId given as text is read as a number and replaces the default. The missing jsonV3
        // becomes an empty object.
        QTest::newRow("format as object, app JSON kept")
            << page(withPost("{\"tid\":\"9\",\"format\":{\"appJsonV3\":{\"a\":1}},\"topic\":"
                             "{\"topicId\":\"790\"}}"))
            << QStringLiteral("9|||{}|{\"a\":1}|790||0|");
        // An empty object counts as no app JSON, and so does the blank text in the next row.
        QTest::newRow("app JSON empty object")
            << page(withPost("{\"tid\":1,\"format\":{\"appJsonV3\":{}}}"))
            << QStringLiteral("1|||{}|none|788||0|");
        QTest::newRow("app JSON empty text")
            << page(withPost("{\"tid\":1,\"format\":{\"appJsonV3\":\" \"}}"))
            << QStringLiteral("1|||{}|none|788||0|");
        QTest::newRow("no script")
            << QStringLiteral("<html><body><p>登录</p></body></html>") << missing;
        // White space alone counts as a missing script and not as broken JSON.
        QTest::newRow("blank script") << page(" \n ") << missing;
        QTest::newRow("not JSON") << page("{props") << badPage;
        QTest::newRow("a list") << page("[1]") << badPage;
        // The depth is refused before the post is looked for; the empty props would otherwise give
        // the sentence about missing post data.
        QTest::newRow("deep JSON") << page(objectWithDeepMember("\"props\":{}")) << badPage;
        QTest::newRow("no post data") << page("{\"props\":{\"pageProps\":[]}}") << noPost;
        // An empty post is treated like an absent one.
        QTest::newRow("empty post data") << page(withPost("{}")) << noPost;
        // The text is valid JSON, but the format must be an object whichever way it is sent.
        QTest::newRow("format text not an object")
            << page(withPost("{\"format\":\"[1]\"}")) << badFormat;
        QTest::newRow("format a number") << page(withPost("{\"format\":5}")) << badFormat;
        QTest::newRow("jsonV3 text not JSON")
            << page(withPost("{\"format\":{\"jsonV3\":\"{doc\"}}")) << badNested;
        // The field is checked although the record does not carry it, so one bad nested value
        // rejects the page.
        QTest::newRow("videoInfo text not JSON, though not kept")
            << page(withPost("{\"format\":{\"videoInfo\":\"x\"}}")) << badNested;
        // The deep JSON is dumped as a string, so the page around it is shallow and passes. The
        // depth shows up just when the nested text is parsed.
        QTest::newRow("jsonV3 nested too deep")
            << page(withPost("{\"format\":{\"jsonV3\":" +
                             QByteArray::fromStdString(
                                 Json(objectWithDeepMember("\"a\":1").toStdString()).dump()) +
                             "}}"))
            << badNested;
        // The content is not part of the record, so what the row checks is that a large script is
        // read to its end.
        const QByteArray megabyte(1024 * 1024, 'x');
        QTest::newRow("a megabyte script")
            << page(withPost("{\"tid\":7,\"content\":\"" + megabyte + "\"}"))
            << QStringLiteral("7|||{}|none|788||0|");
    }

    void readsThePage()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(readOutcome(html), expected);
    }

    void fetchesTheEditPage()
    {
        // The id is trimmed before use, which the request path below confirms.
        QCOMPARE(
            fetchOutcome(QStringLiteral(" 93000001 ")),
            QStringLiteral("93000001|旧标题</script>|<p>正文</p>|{\"type\":\"doc\",\"content\":[]}|"
                           "none|788|{\"tagId\":50771}|253|SELF_SEE"));
        const auto request = m_forum.server().lastRequest();
        // The request is optional and is dereferenced from here on, so its presence must be
        // checked first.
        QVERIFY(request);
        QCOMPARE(request->path, QStringLiteral("/newpost/788/93000001"));
        QCOMPARE(request->header("accept"),
                 QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
        // The same thread must read just as well with this flag off; the parsing rows cover the
        // format both as text and as an object.
        m_state->editPageFormatAsText = false;
        QVERIFY(fetchOutcome(QStringLiteral("93000001")).startsWith(QLatin1String("93000001|")));
    }

    void failsOnTheForumsAnswer()
    {
        // This id is not among the sample threads, so the server answers 404 and the status
        // appears in the sentence.
        QCOMPARE(fetchOutcome(QStringLiteral("93000002")),
                 QStringLiteral("编辑页加载失败（404）。"));
        // An answer that is HTML but has no data script gives the same sentence as the "no script"
        // row.
        m_state->failNext(FakeComposerState::editPage, FakeHttpResponse::html("<p>维护中</p>"));
        QCOMPARE(fetchOutcome(QStringLiteral("93000001")),
                 QStringLiteral("编辑页数据缺失，暂时无法恢复内容。"));
    }

    void idThatIsNotDigitsIsNeverRequested_data()
    {
        QTest::addColumn<QString>("tid");
        // Trimming leaves nothing, which counts as a missing id.
        QTest::newRow("spaces") << QStringLiteral("   ");
        // The id becomes part of the request path, so slashes and dots could lead to another
        // route, and a question mark would start a query.
        QTest::newRow("path") << QStringLiteral("1/../../x");
        QTest::newRow("query") << QStringLiteral("1?a=b");
    }

    void idThatIsNotDigitsIsNeverRequested()
    {
        QFETCH(QString, tid);
        QCOMPARE(fetchOutcome(tid), QStringLiteral("当前主贴缺少 tid，暂时无法编辑。"));
        // The sentence alone would not show that nothing was sent. The list must be empty as a
        // whole, so the setup in init() may leave no recorded request behind.
        QVERIFY(m_forum.server().requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestThreadEditPageService)
#include "test_thread_edit_page_service.moc"
