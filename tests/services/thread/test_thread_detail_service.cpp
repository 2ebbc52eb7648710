/*
 * Tests the loading of a thread page: building its address, fetching it, reading the JSON held in
 * its HTML, and keeping pages and main posts for later. ThreadPageBuilder makes the pages and the
 * fake forum serves them. Address, cache key and page reader are static and are mostly called
 * directly, without a network; the other tests load through the service, then count page requests
 * and ask cachedPages() what was kept. init() makes a new service before every row, so each starts
 * with an empty cache and one served thread of 45 replies.
 */
#include "services/thread/thread_detail_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_forum_server.h"
#include "support/fake_http_response.h"
#include "support/held_answer.h"
#include "support/hostile_json.h"
#include "support/hostile_post_html.h"
#include "support/task_runner.h"
#include "support/thread_cpu_time.h"
#include "support/thread_page_builder.h"
#include "support/ui/event_loop_stall_probe.h"

#include <QTest>

// Lets the optional be a column type in threadAddress_data(). The macro has to stand at global
// scope, hence its place before the namespace.
Q_DECLARE_METATYPE(std::optional<AuthorIdentity>)

namespace {

// The paths and cache keys in the tests spell this tid out, so a new value has to be changed there
// too. Some tests also rely on "45678" beginning with it.
const QString tid = QStringLiteral("4567");
// The same puid as the author of the generated main post, so filtering by it leaves the replies of
// the thread's starter.
const AuthorIdentity op = AuthorIdentity::puid(QStringLiteral("12345678"));

// With 20 replies to a page, the default 45 give two full pages and a third with 5. Tests that
// need more pages ask for more replies.
ThreadPageBuilder builder(int replies = 45, bool numbersAsText = false)
{
    ThreadPageBuilder page(generateFakeThread(tid, replies));
    page.setNumbersAsText(numbersAsText);
    return page;
}

// The page with text put in front of the first occurrence of anchor, or after it.
QString withInserted(QString html, const QString& anchor, const QString& text, bool after = false)
{
    // The anchor must occur in the page. The html is a copy, so one page can serve as the base of
    // several rows.
    const qsizetype at = html.indexOf(anchor);
    Q_ASSERT(at >= 0);
    return html.insert(after ? at + anchor.size() : at, text);
}

// Only the beginning of the opening tag, so text inserted at this anchor lands directly before the
// page's data.
const QString dataScript = QStringLiteral("<script id=\"__NEXT_DATA__\"");

// A quote of a quote of a quote ..., depth levels deep.
QString deepQuoteChain(int depth = 20'000)
{
    // The opening and closing halves are repeated as text, so making the chain needs no recursion.
    // A depth of 2 gives {"pid":"1","author":{},"quote":{"pid":"1","author":{},"quote":null}}.
    return QStringLiteral("{\"pid\":\"1\",\"author\":{},\"quote\":").repeated(depth) +
           QStringLiteral("null") + QStringLiteral("}").repeated(depth);
}

} // namespace

class TestThreadDetailService final : public QObject {
    Q_OBJECT

private:
    // Declared before the service, which is built on its client, and so destroyed after it.
    FakeForumFixture m_forum;
    std::unique_ptr<ThreadDetailService> m_service;
    QString m_host;

    // May be called again within a test: the threads given last are then the ones served, which is
    // how a test changes a title between two loads.
    void serve(const QList<ThreadPageBuilder>& threads)
    {
        registerThreadRoutes(m_forum.server(), m_host, threads);
    }

    // Runs the load to its end before returning. Tests that need a load still under way call the
    // service directly instead. With force set, the page is fetched even if it is cached.
    Result<ThreadDetail> get(const QString& id, int page,
                             std::optional<AuthorIdentity> identity = std::nullopt,
                             bool force = false)
    {
        return runTask(m_service->getThreadDetail(id, page, identity, force));
    }

    // Counts the thread pages asked for since the last reset. Only paths ending in .html count, so
    // other requests to the same host do not disturb the cache tests.
    int pageRequests() const
    {
        int count = 0;
        for (const FakeHttpRequest& request : m_forum.server().findRequests(m_host)) {
            count += request.path.endsWith(QLatin1String(".html")) ? 1 : 0;
        }
        return count;
    }

    // Reads in the order given, which matters because that order decides what the cache evicts. A
    // failed check marks the test as failed but returns only from this helper.
    void readPages(std::initializer_list<int> pages, std::optional<AuthorIdentity> identity = {})
    {
        for (const int page : pages) {
            QVERIFY(get(tid, page, identity).isSuccess());
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_forum.start());
        m_host = m_forum.endpoints().forumWebHost;
    }

    void init()
    {
        m_forum.reset();
        m_service = std::make_unique<ThreadDetailService>(m_forum.client());
        serve({builder()});
    }

    // Each row is a page and the start of the message it must fail with, or an empty text if it
    // must load. The broken pages differ from a good one by a single fault, so a row fails for
    // that fault alone.
    void readerFixtures_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("failurePrefix"); // empty for a success
        const auto page = builder(45);
        QTest::newRow("numbers") << builder(45).pageHtml(1) << "";
        QTest::newRow("numbers as text") << builder(45, true).pageHtml(1) << "";
        // Works on a copy, so page keeps its body for the rows below. The row loads because the
        // reader takes everything from the script's data, not from the rendered post.
        QTest::newRow("no rendered body")
            << ThreadPageBuilder(page).setRenderedBody(false).pageHtml(1) << "";
        // Two prefixes tell two kinds of failure apart. This one is for a page whose data is
        // absent or has the wrong shape; the other is for data that cannot be decoded as JSON.
        const QString unknown = QStringLiteral("未知错误: ");
        // The count is read strictly: 40.0 and the text "40" both fail, although the row "numbers
        // as text" above loads.
        const QList<QPair<const char*, ThreadPageBreak>> structural = {
            {"no script", ThreadPageBreak::noScript},
            {"props missing", ThreadPageBreak::propsMissing},
            {"pageProps not an object", ThreadPageBreak::pagePropsNotObject},
            {"detail missing", ThreadPageBreak::detailMissing},
            {"thread missing", ThreadPageBreak::threadMissing},
            {"thread not an object", ThreadPageBreak::threadNotObject},
            {"replies missing", ThreadPageBreak::repliesMissing},
            {"replies not an object", ThreadPageBreak::repliesNotObject},
            {"count missing", ThreadPageBreak::countMissing},
            {"count 40.0", ThreadPageBreak::countAsFraction},
            {"count text 40", ThreadPageBreak::countAsText},
            {"lights missing", ThreadPageBreak::lightsMissing},
            {"lights not a list", ThreadPageBreak::lightsNotList},
            {"light not an object", ThreadPageBreak::lightNotObject},
            {"reply list missing", ThreadPageBreak::replyListMissing},
            {"reply not an object", ThreadPageBreak::replyNotObject},
            {"main post without author", ThreadPageBreak::mainWithoutAuthor},
            {"reply without author", ThreadPageBreak::replyWithoutAuthor},
            {"reply author not an object", ThreadPageBreak::replyAuthorNotObject},
            {"quote without author", ThreadPageBreak::quoteWithoutAuthor},
            {"reply time out of range", ThreadPageBreak::replyTimeOutOfRange},
            {"main time out of range", ThreadPageBreak::mainTimeOutOfRange},
        };
        for (const auto& [name, fault] : structural) {
            QTest::newRow(name) << page.brokenPageHtml(fault) << unknown;
        }
        QTest::newRow("script not JSON") << page.brokenPageHtml(ThreadPageBreak::scriptNotJson)
                                         << QStringLiteral("加载帖子失败: ");
        const QString html = page.pageHtml(1);
        // A script holding only white space counts as a page without data, not as broken JSON, so
        // it takes the first prefix.
        QTest::newRow("empty script")
            << QStringLiteral("<html><body><script id=\"__NEXT_DATA__\"> \n</script></body></html>")
            << unknown;
        // Inserted right after the opening of the first reply, so the chain comes before the keys
        // the reader needs. Its 20000 levels must end as an ordinary decoding failure, not exhaust
        // the stack.
        QTest::newRow("deep quote chain before the reply's keys")
            << withInserted(html, QStringLiteral("\"list\":[{"),
                            QStringLiteral("\"quote\":") + deepQuoteChain() + QLatin1Char(','),
                            true)
            << QStringLiteral("加载帖子失败: ");
        // The deep value is a sibling placed before "props". The page data after it is whole, yet
        // the decoding fails as for any undecodable script.
        QTest::newRow("deep value before the page data")
            << withInserted(html, QStringLiteral("\"props\":"),
                            QStringLiteral("\"deep\":") + QString::fromLatin1(deeplyNestedJson()) +
                                QLatin1Char(','))
            << QStringLiteral("加载帖子失败: ");
        // 150 times two open elements put the data script 300 levels deep in the document, and it
        // still has to be found.
        QTest::newRow("unclosed elements before the data")
            << withInserted(html, dataScript, QStringLiteral("<div><b>").repeated(150)) << "";
        QTest::newRow("many comments before the data")
            << withInserted(html, dataScript, QStringLiteral("<!-- c -->").repeated(100'000)) << "";
        // HTML also ends a comment at "--!>". If the reader missed that, the real script would be
        // swallowed; if it looked inside the comment, it would take the {} there and find no
        // props.
        QTest::newRow("comment closed by --!> holding a data script")
            << withInserted(html, dataScript,
                            QStringLiteral("<!-- <script id=\"__NEXT_DATA__\">{}</script> --!>"))
            << "";
    }
    void readerFixtures()
    {
        QFETCH(QString, html);
        QFETCH(QString, failurePrefix);
        // Called directly on the text, so no server, client or cache takes part.
        const auto result = ThreadDetailService::readThreadPage(html, 1);
        if (failurePrefix.isEmpty()) {
            QVERIFY2(result.isSuccess(), qPrintable(result.message()));
            const ThreadDetail& detail = result.data();
            QCOMPARE(detail.topicId, 788);
            QCOMPARE(detail.page, 1);
            QCOMPARE(detail.count, 45);
            QCOMPARE(detail.pageSize, 20);
            QCOMPARE(detail.lights.size(), 3);
            QCOMPARE(detail.replies.size(), 20);
            QCOMPARE(detail.thread.tid, tid);
            QCOMPARE(detail.thread.replies, 45);
            QCOMPARE(detail.thread.meta.author.puid, QStringLiteral("12345678"));
            // Floors count from 1, so index 8 is floor 9.
            const SingleReplyFloor& ninth = detail.replies.at(8);
            QCOMPARE(ninth.serverFloorNumber, 9);
            QCOMPARE(ninth.visibility, ReplyVisibility::hidden);
            QCOMPARE(detail.replies.at(5).isStarter, true);
            // In the generated thread the reply at index 4 quotes the one at index 1. The quoted
            // reply therefore has a replyNum of 1, the quoting one 0.
            QCOMPARE(detail.replies.at(4).quote->pid, detail.replies.at(1).pid);
            QCOMPARE(detail.replies.at(12).visibility, ReplyVisibility::deleted);
            QCOMPARE(detail.replies.at(4).replyNum, 0);
            QCOMPARE(detail.replies.at(1).replyNum, 1);
            return;
        }
        QVERIFY(result.isFailure());
        // The looser check comes first since it prints the message it got; the exact comparison
        // follows.
        QVERIFY2(result.message().startsWith(failurePrefix), qPrintable(result.message()));
        // The user reads Chinese; the parser's own words stay in the log.
        QCOMPARE(result.message(), failurePrefix + QStringLiteral("服务器返回的数据无法识别。"));
        // Only undecodable JSON keeps its error.
        QCOMPARE(bool(result.failureValue().exception),
                 failurePrefix == QStringLiteral("加载帖子失败: "));
    }

    // An empty list is a normal state, unlike a missing one or a value that is not a list, which
    // fail in readerFixtures().
    void emptyLightsLoad()
    {
        Json data = builder().nextData(1);
        data["props"]["pageProps"]["detail"]["lights"] = Json::array();
        const auto result =
            ThreadDetailService::readThreadPage(ThreadPageBuilder::wrapNextData(data, {}), 1);
        QVERIFY(result.isSuccess());
        QVERIFY(result.data().lights.isEmpty());
    }

    // A remembered main post replaces the one in the page from page 2 on. Page 1 keeps its own
    // even when one is passed, so reading it again can bring a newer title.
    void rememberedMainPostServesLaterPages()
    {
        ThreadMain remembered;
        remembered.title = QStringLiteral("记住的标题");
        const QString html = builder().pageHtml(2);
        QCOMPARE(ThreadDetailService::readThreadPage(html, 2, &remembered).data().thread.title,
                 remembered.title);
        QVERIFY(ThreadDetailService::readThreadPage(builder().pageHtml(1), 1, &remembered)
                    .data()
                    .thread.title != remembered.title);
    }

    // The path is the tid, then "_" and the author id if there is a filter, then "-" and the page
    // number if it is above 1. So author 12345678 on page 2 gives /4567_12345678-2.html.
    void threadAddress_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("page");
        QTest::addColumn<std::optional<AuthorIdentity>>("identity");
        QTest::addColumn<QString>("path"); // empty when refused
        const std::optional<AuthorIdentity> none;
        QTest::newRow("page 1") << "4567" << 1 << none << "/4567.html";
        QTest::newRow("page 3") << "4567" << 3 << none << "/4567-3.html";
        // Page 0 is not refused; it gets the address of the first page.
        QTest::newRow("page 0") << "4567" << 0 << none << "/4567.html";
        QTest::newRow("trimmed") << " 4567 " << 1 << none << "/4567.html";
        QTest::newRow("puid filter page 2")
            << "4567" << 2 << std::optional(op) << "/4567_12345678-2.html";
        // The path carries only the value of the id, so euid and puid look alike in it.
        QTest::newRow("euid filter page 1")
            << "4567" << 1 << std::optional(AuthorIdentity::euid(QStringLiteral("1234567890123")))
            << "/4567_1234567890123.html";
        QTest::newRow("letters in tid") << "45a7" << 1 << none << "";
        // Anything but digits is refused, so a tid cannot add path steps or a query to the
        // address.
        QTest::newRow("path in tid") << "4567/../1" << 1 << none << "";
        QTest::newRow("query in tid") << "4567?x=1" << 1 << none << "";
        QTest::newRow("empty tid") << "" << 1 << none << "";
        // The author id goes into the path too and is held to the same rule.
        QTest::newRow("author id not digits")
            << "4567" << 1 << std::optional(AuthorIdentity::puid(QStringLiteral("12/34"))) << "";
    }
    void threadAddress()
    {
        QFETCH(QString, id);
        QFETCH(int, page);
        QFETCH(std::optional<AuthorIdentity>, identity);
        QFETCH(QString, path);
        const auto url =
            ThreadDetailService::buildThreadUri(m_forum.endpoints(), id, page, identity);
        QCOMPARE(url ? url->path() : QString(), path);
        if (url) {
            QCOMPARE(url->host(), m_host);
            return;
        }
        // Where no address can be built, the load itself must fail with the usual prefix and leave
        // the forum untouched.
        const auto result = get(id, page, identity);
        QVERIFY(result.isFailure());
        QVERIFY(result.message().startsWith(QStringLiteral("加载帖子失败: ")));
        QCOMPARE(m_forum.server().requests().size(), 0);
    }

    // A page of many megabytes is decoded and read on a worker: the event loop goes on
    // meanwhile, its longest stretch far below what reading the page takes.
    void aLargePageIsReadOffTheEventLoop()
    {
        FakeThread thread = generateFakeThread(QStringLiteral("7788"), 3);
        thread.content = hostilePostHtml::longArticle(5'000'000);
        const QString html = ThreadPageBuilder(thread).pageHtml(1);
        // Made once, here: the fake forum answers in this thread.
        m_forum.server().setResponse("GET", m_host, QStringLiteral("/7788.html"),
                                     FakeHttpResponse::html(html));
        // In the UI thread's CPU time, like the probe's stretches.
        ThreadCpuTimer clock;
        clock.start();
        // Reads the same page once in this thread, to learn what a stall would cost on this
        // machine. It is done before the probe exists, so this long stretch is not counted against
        // the load.
        QVERIFY(ThreadDetailService::readThreadPage(html, 1).isSuccess());
        const qint64 readMs = clock.elapsed();

        EventLoopStallProbe probe;
        const Result<ThreadDetail> result = get(QStringLiteral("7788"), 1);
        QVERIFY(result.isSuccess());
        QCOMPARE(result.data().thread.content, thread.content);
        QCOMPARE(result.data().replies.size(), 3);
        // Without a single tick the probe would have measured nothing, and the check below would
        // pass for no reason.
        QVERIFY(probe.ticks() > 0);
        const qint64 longest = probe.longestMs();
        // The limit is relative, so it fits slow and fast machines alike: if reading takes 400 ms,
        // no stretch of the event loop may reach 200 ms.
        QVERIFY2(longest < readMs / 2,
                 qPrintable(QStringLiteral("%1 ms, reading %2 ms").arg(longest).arg(readMs)));
    }

    // A key is the trimmed tid, a bar, and the filter's kind and value, or nothing after the bar
    // without a filter. The bar also keeps "4567|" from being the beginning of "45678|".
    void cacheKeys()
    {
        QCOMPARE(ThreadDetailService::cacheKey(QStringLiteral(" 4567 "), std::nullopt),
                 QStringLiteral("4567|"));
        QCOMPARE(ThreadDetailService::cacheKey(tid, op), QStringLiteral("4567|puid:12345678"));
    }

    // The second read must leave the count at 1; only the forced one raises it to 2, although the
    // page is still cached.
    void cachedPageAnswersWithoutRequest()
    {
        const auto first = get(tid, 2);
        QVERIFY(first.isSuccess());
        QCOMPARE(first.data().replies.size(), 20);
        QCOMPARE(pageRequests(), 1);
        const auto second = get(tid, 2);
        QCOMPARE(second.data().replies.first().pid, first.data().replies.first().pid);
        QCOMPARE(pageRequests(), 1);
        QVERIFY(get(tid, 2, std::nullopt, true).isSuccess());
        QCOMPARE(pageRequests(), 2);
    }

    // Five pages are kept for one thread, and reading a cached page makes it the newest. The
    // cached column lists the pages from oldest to newest.
    void evictionOrder_data()
    {
        QTest::addColumn<QList<int>>("reads");
        QTest::addColumn<QList<int>>("cached");
        QTest::addColumn<int>("requests");
        QTest::newRow("sixth evicts the first")
            << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{2, 3, 4, 5, 6} << 6;
        // The second read of 1 comes from the cache, so seven reads make six requests. It also
        // moves 1 behind 5, which leaves 2 as the oldest when 6 arrives.
        QTest::newRow("reading 1 again evicts 2")
            << QList<int>{1, 2, 3, 4, 5, 1, 6} << QList<int>{3, 4, 5, 1, 6} << 6;
        // Page 6 pushes out 1, so the last read has to fetch it again and in turn pushes out 2:
        // seven reads, seven requests.
        QTest::newRow("evicted page is fetched again")
            << QList<int>{1, 2, 3, 4, 5, 6, 1} << QList<int>{3, 4, 5, 6, 1} << 7;
    }
    void evictionOrder()
    {
        QFETCH(QList<int>, reads);
        QFETCH(QList<int>, cached);
        QFETCH(int, requests);
        // 200 replies at 20 to a page make ten pages, enough for all the rows.
        serve({builder(200)});
        for (const int page : reads) {
            QVERIFY(get(tid, page).isSuccess());
        }
        QCOMPARE(m_service->cachedPages(QStringLiteral("4567|")), cached);
        QCOMPARE(pageRequests(), requests);
    }

    // With five pages kept, a forced load drops the oldest before it stores its page, even if that
    // page is already there. Refreshing 1 drops 1 and adds it at the end. Refreshing 3 drops 1 and
    // overwrites 3 where it stands, so four pages remain.
    void forcedRefreshEvictsFirst_data()
    {
        QTest::addColumn<int>("refreshed");
        QTest::addColumn<QList<int>>("cached");
        QTest::newRow("the oldest itself") << 1 << QList<int>{2, 3, 4, 5, 1};
        QTest::newRow("a page in the middle keeps its place") << 3 << QList<int>{2, 3, 4, 5};
    }
    void forcedRefreshEvictsFirst()
    {
        QFETCH(int, refreshed);
        QFETCH(QList<int>, cached);
        serve({builder(200)});
        readPages({1, 2, 3, 4, 5});
        QVERIFY(get(tid, refreshed, std::nullopt, true).isSuccess());
        QCOMPARE(m_service->cachedPages(QStringLiteral("4567|")), cached);
    }

    // Filtered and unfiltered pages of a thread have separate keys, so page 1 can be kept under
    // both. Clearing the thread takes them all, whatever the filter.
    void filterKeysAndClearCache()
    {
        readPages({1, 2});
        readPages({1}, op);
        QCOMPARE(m_forum.server().lastRequest(m_host)->path, QStringLiteral("/4567_12345678.html"));
        QCOMPARE(m_service->cachedPages(QStringLiteral("4567|")), (QList<int>{1, 2}));
        QCOMPARE(m_service->cachedPages(QStringLiteral("4567|puid:12345678")), QList<int>{1});
        const auto filtered = get(tid, 1, op);
        for (const SingleReplyFloor& reply : filtered.data().replies) {
            QCOMPARE(reply.meta.author.puid, op.value());
        }
        // The count belongs to the filtered view: 9 replies by the starter, not the thread's 45.
        QCOMPARE(filtered.data().count, 9);
        QVERIFY(m_service->rememberedMainPost(tid));

        // The blank in front must not matter; the tid is trimmed as it is for the keys.
        m_service->clearCache(QStringLiteral(" 4567"));
        QVERIFY(m_service->cachedPages(QStringLiteral("4567|")).isEmpty());
        QVERIFY(m_service->cachedPages(QStringLiteral("4567|puid:12345678")).isEmpty());
        // The main post goes with the pages.
        QVERIFY(!m_service->rememberedMainPost(tid));
        // Clearing a thread that has nothing left is allowed and changes nothing.
        m_service->clearCache(tid);
        QVERIFY(!m_service->rememberedMainPost(tid));
        // Counts from here, as the reads above made requests of their own. One more request shows
        // that page 1 was really gone.
        const int before = pageRequests();
        readPages({1});
        QCOMPARE(pageRequests(), before + 1);
    }

    // "45678" begins with "4567", so a clean-up that compared tids by their beginning alone would
    // take the other thread's page too.
    void clearCacheKeepsOtherThreads()
    {
        serve({builder(), ThreadPageBuilder(generateFakeThread(QStringLiteral("45678"), 5))});
        readPages({1});
        QVERIFY(get(QStringLiteral("45678"), 1).isSuccess());
        m_service->clearCache(tid);
        QCOMPARE(m_service->cachedPages(QStringLiteral("45678|")), QList<int>{1});
    }

    // Pages of a thread stay while some page holds the thread and go with the last hold; the
    // other threads keep theirs.
    void pagesGoWithTheLastHold()
    {
        serve({builder(), ThreadPageBuilder(generateFakeThread(QStringLiteral("45678"), 5))});
        // Two holds on one thread, the second written with blanks. They must add up under the
        // trimmed tid, so the first release below leaves the pages and the second drops them.
        m_service->holdThread(tid);
        m_service->holdThread(QStringLiteral(" 4567 "));
        readPages({1, 2});
        readPages({1}, op);
        // Nobody holds this thread. Its page survives the releases below because it is the last
        // unheld thread read, until the final read of 4567 takes that place.
        QVERIFY(get(QStringLiteral("45678"), 1).isSuccess());

        m_service->releaseThread(tid);
        QCOMPARE(m_service->cachedPages(QStringLiteral("4567|")), (QList<int>{1, 2}));
        m_service->releaseThread(tid);
        QVERIFY(m_service->cachedPages(QStringLiteral("4567|")).isEmpty());
        QVERIFY(m_service->cachedPages(QStringLiteral("4567|puid:12345678")).isEmpty());
        QVERIFY(!m_service->rememberedMainPost(tid));
        QCOMPARE(m_service->cachedPages(QStringLiteral("45678|")), QList<int>{1});
        // A release without a hold changes nothing.
        m_service->releaseThread(QStringLiteral("45678"));
        QCOMPARE(m_service->cachedPages(QStringLiteral("45678|")), QList<int>{1});
        // Of the threads nobody holds, the last one read keeps its pages.
        readPages({1});
        QVERIFY(m_service->cachedPages(QStringLiteral("45678|")).isEmpty());
        QCOMPARE(m_service->cachedPages(QStringLiteral("4567|")), QList<int>{1});
    }

    // The remembered main post comes from whichever page is read first, is replaced when page 1 is
    // read, and from then on stands in for the one in later pages. 60 replies are needed for a
    // full third page.
    void mainPostMap()
    {
        FakeThread thread = generateFakeThread(tid, 60);
        thread.title = QStringLiteral("第三页读到的标题");
        serve({ThreadPageBuilder(thread)});
        // Nothing is remembered yet, so page 3 supplies its own main post and that one is kept.
        readPages({3});
        QCOMPARE(m_service->rememberedMainPost(tid)->title, thread.title);

        thread.title = QStringLiteral("第一页读到的标题");
        serve({ThreadPageBuilder(thread)});
        readPages({1});
        QCOMPARE(m_service->rememberedMainPost(tid)->title, thread.title);

        // Later pages reuse it instead of their own.
        FakeThread changed = thread;
        changed.title = QStringLiteral("不会被读到");
        serve({ThreadPageBuilder(changed)});
        // Page 2 is not cached, so it really is fetched with the changed title; the title from
        // page 1 must still win.
        QCOMPARE(get(tid, 2).data().thread.title, thread.title);
    }

    // Pages and main post are kept under the one trimmed tid, whichever way it is written.
    void tidWithBlanksSharesPagesAndMainPost_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("then");
        QTest::newRow("blanks first") << QStringLiteral(" 4567 ") << tid;
        // U+FEFF has to be trimmed like a blank. QString::trimmed() would leave it, since it is
        // not a space character.
        QTest::newRow("blanks later") << tid << QStringLiteral("\uFEFF4567 ");
    }
    void tidWithBlanksSharesPagesAndMainPost()
    {
        QFETCH(QString, first);
        QFETCH(QString, then);
        FakeThread thread = generateFakeThread(tid, 45);
        serve({ThreadPageBuilder(thread)});
        QVERIFY(get(first, 1).isSuccess());
        const int before = pageRequests();
        QVERIFY(get(then, 1).isSuccess());
        // The other spelling finds the cached page, so no request is added.
        QCOMPARE(pageRequests(), before);
        QVERIFY(m_service->rememberedMainPost(first));
        const auto remembered = m_service->rememberedMainPost(then);
        QVERIFY(remembered);
        QCOMPARE(remembered->title, thread.title);
        // A later page read under the other spelling reuses the remembered main post.
        FakeThread changed = thread;
        changed.title = QStringLiteral("不会被读到");
        serve({ThreadPageBuilder(changed)});
        QCOMPARE(get(then, 2).data().thread.title, thread.title);
        // Cleared under one spelling and then looked up under the other, to show that only one
        // entry existed.
        m_service->clearCache(then);
        QVERIFY(!m_service->rememberedMainPost(first));
        QVERIFY(m_service->cachedPages(QStringLiteral("4567|")).isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("contains");
        QTest::newRow("404") << 404 << "<html></html>"
                             << "加载帖子失败: "
                             << "服务器返回了错误（HTTP 404），请稍后重试。";
        // The body is a page that would load, but the HTTP status decides first.
        QTest::newRow("500 with a page") << 500 << builder().pageHtml(1) << "加载帖子失败: "
                                         << "服务器返回了错误（HTTP 500），请稍后重试。";
        QTest::newRow("no script") << 200 << "<html><body>维护中</body></html>"
                                   << "未知错误: "
                                   << "服务器返回的数据无法识别。";
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, prefix);
        QFETCH(QString, contains);
        // Puts page 2 in the cache, so the test can see that a failed load of page 1 neither
        // removes it nor adds anything.
        readPages({2});
        // Queued for one request only. The next load of page 1 gets the normal route again.
        m_forum.server().queueResponses("GET", m_host, QStringLiteral("/4567.html"),
                                        FakeHttpResponse::html(body, status));
        const auto result = get(tid, 1);
        QVERIFY(result.isFailure());
        QVERIFY2(result.message().startsWith(prefix), qPrintable(result.message()));
        QVERIFY2(result.message().contains(contains), qPrintable(result.message()));
        // The cache is left as it was.
        QCOMPARE(m_service->cachedPages(QStringLiteral("4567|")), QList<int>{2});
        // The failure was not kept: a plain second try, without force, fetches the page and
        // succeeds.
        QVERIFY(get(tid, 1).isSuccess());
    }

    void transportFailure()
    {
        // Qt resends a dropped request on a fresh connection, so every attempt drops.
        m_forum.server().setResponse("GET", m_host, QStringLiteral("/4567.html"),
                                     FakeHttpResponse::closeWithoutAnswer());
        const auto result = get(tid, 1);
        QVERIFY(result.isFailure());
        QCOMPARE(result.message(),
                 QStringLiteral("加载帖子失败: 网络连接失败，请检查网络后重试。"));
        // The exception is kept beside the message, as in the case of undecodable JSON.
        QVERIFY(result.failureValue().exception);
    }

    // An answer held past the transfer time-out says that the forum did not answer in time; a
    // load that the program itself called off is no time-out.
    void unansweredLoads_data()
    {
        QTest::addColumn<bool>("abortedHere");
        QTest::newRow("held past the time-out") << false;
        QTest::newRow("aborted here") << true;
    }
    void unansweredLoads()
    {
        QFETCH(bool, abortedHere);
        const auto gate =
            holdNextAnswer(m_forum.server(), "GET", m_host, QStringLiteral("/4567.html"),
                           FakeHttpResponse::html(builder().pageHtml(1)));
        // Only the time-out row gets a short limit. The aborted row keeps the default, so that the
        // time-out cannot end the load before abortAll() does.
        m_forum.client().setTransferTimeoutMs(abortedHere ? AppHttpClient::defaultTransferTimeoutMs
                                                          : 200);
        // Started without get(), which would wait for the end and leave no chance to abort in
        // between.
        auto loading = m_service->getThreadDetail(tid, 1);
        if (abortedHere) {
            // Waits until the forum has the request, so the abort meets a load that is truly under
            // way.
            QTRY_COMPARE(pageRequests(), 1);
            m_forum.client().abortAll();
        }
        const auto result = runTask(std::move(loading));
        // Released only once the result is in, so the held answer cannot have been what ended the
        // load.
        gate->release();
        QVERIFY(result.isFailure());
        QVERIFY(m_service->cachedPages(QStringLiteral("4567|")).isEmpty());
        if (!abortedHere) {
            QCOMPARE(result.message(),
                     QStringLiteral("加载帖子失败: 论坛没有及时响应，请稍后重试"));
            return;
        }
        // A load called off by the program keeps the usual prefix but must not blame the forum for
        // being slow.
        QVERIFY2(result.message().startsWith(QStringLiteral("加载帖子失败: ")) &&
                     !result.message().contains(HttpTimeoutException::userMessage),
                 qPrintable(result.message()));
        // Rethrown to check its type, which is how a caller can tell a cancelled load from a real
        // failure.
        QVERIFY_THROWS_EXCEPTION(HttpCancelledException,
                                 std::rethrow_exception(result.failureValue().exception));
    }

    // The other host has a good page ready, so following the redirect would show twice: as a
    // successful load and as a request in that host's log.
    void redirectOffTheForumIsALoadFailure()
    {
        const QString elsewhere = QStringLiteral("elsewhere.test");
        m_forum.server().queueResponses(
            "GET", m_host, QStringLiteral("/4567.html"),
            FakeHttpResponse::redirect("http://elsewhere.test/4567.html"));
        m_forum.server().setResponse("GET", elsewhere, QStringLiteral("/4567.html"),
                                     FakeHttpResponse::html(builder().pageHtml(1)));
        const auto result = get(tid, 1);
        QVERIFY(result.isFailure());
        QVERIFY2(result.message().startsWith(QStringLiteral("加载帖子失败: ")),
                 qPrintable(result.message()));
        QVERIFY(m_forum.server().findRequests(elsewhere).isEmpty());
    }

    // Both loads start before either has stored its page, so neither finds it cached and both
    // fetch it. If the second began only after the first had ended, one request would be enough.
    // The page must still be listed once.
    void overlappingLoadsBothFetch()
    {
        auto first = m_service->getThreadDetail(tid, 1);
        auto second = m_service->getThreadDetail(tid, 1);
        QVERIFY(runTask(std::move(first)).isSuccess());
        QVERIFY(runTask(std::move(second)).isSuccess());
        QCOMPARE(pageRequests(), 2);
        QCOMPARE(m_service->cachedPages(QStringLiteral("4567|")), QList<int>{1});
    }
};

// Provides the event loop that the loads run on, without needing a display. The moc include below
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestThreadDetailService)
#include "test_thread_detail_service.moc"
