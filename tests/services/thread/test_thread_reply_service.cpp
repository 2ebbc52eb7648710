/*
 * Checks how ThreadReplyService loads the answers to one reply page by page, how it builds the
 * address for them and which errors it raises. The fake thread is generated once in initTestCase()
 * and its pids serve as expected values, while init() resets the server and registers the routes
 * again for each test. The failure tests go through failureOf(), which turns the outcome of a load
 * into one string that a table can hold.
 */
#include "services/thread/thread_reply_service.h"
#include "support/fake_forum_fixture.h"
#include "support/task_runner.h"
#include "support/thread_page_builder.h"

#include <QTest>

namespace {

const QString tid = QStringLiteral("4567");
const QString path = QStringLiteral("/api/v2/reply/reply");

// 25 answers to the first reply: two pages of sub-replies.
FakeThread threadWithAnswers()
{
    FakeThread thread = generateFakeThread(tid, 30);
    // Reply 0 is the one being answered, so the loop starts at 1. Indexes 1 to 25 give 25 answers,
    // which the page test sees as 20 and then 5.
    for (int i = 1; i <= 25; ++i) {
        thread.replies[i].quotePid = thread.replies.first().pid;
    }
    return thread;
}

} // namespace

class TestThreadReplyService final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<ThreadReplyService> m_service;
    QString m_host;
    // Built once and not changed by the tests, so that the pids read from it match what the routes
    // serve.
    FakeThread m_thread;

    QString firstPid() const { return m_thread.replies.first().pid; }

    // The message of the error getReplyPage fails with.
    QString failureOf(const FakeHttpResponse& response)
    {
        // The queued response is what the next load of this host and path receives in place of the
        // registered page.
        m_forum.server().queueResponses("GET", m_host, path, response);
        try {
            // The specific handler has to come before the general one, because handlers are tried
            // in order. The "other: " prefix lets a row state which kind of exception it expects.
            runTask(m_service->getReplyPage(firstPid(), tid));
        } catch (const ThreadReplyLoadException& error) {
            return error.message();
        } catch (const std::exception& error) {
            return QStringLiteral("other: ") + QString::fromUtf8(error.what());
        }
        // Reached when the load succeeds, so a row that expects an error cannot pass unnoticed.
        return QStringLiteral("no error");
    }

private Q_SLOTS:
    // Runs once before the first init(), which needs both m_host and m_thread to register the
    // routes.
    void initTestCase()
    {
        QVERIFY(m_forum.start());
        m_host = m_forum.endpoints().forumWebHost;
        m_thread = threadWithAnswers();
    }

    void init()
    {
        m_forum.reset();
        registerThreadRoutes(m_forum.server(), m_host, {ThreadPageBuilder(m_thread)});
        m_service = std::make_unique<ThreadReplyService>(m_forum.client());
    }

    void pagesOfSubReplies()
    {
        const ThreadReplyPage first = runTask(m_service->getReplyPage(firstPid(), tid));
        QCOMPARE(first.replies.size(), 20);
        // nextPage is the number to ask for next, and 0 after the last page: 25 answers give 20
        // with nextPage 2, then 5 with nextPage 0.
        QCOMPARE(first.nextPage, 2);
        QCOMPARE(first.replies.first().pid, m_thread.replies.at(1).pid);
        QCOMPARE(first.replies.first().quote->pid, firstPid());
        auto request = m_forum.server().lastRequest(m_host, path);
        QVERIFY(request);
        // The query of the first page carries no page parameter at all. It appears with page 2
        // below.
        QCOMPARE(request->rawQuery, QByteArray("tid=4567&pid=") + firstPid().toLatin1());

        const ThreadReplyPage second = runTask(m_service->getReplyPage(firstPid(), tid, 2));
        QCOMPARE(second.replies.size(), 5);
        QCOMPARE(second.nextPage, 0);
        request = m_forum.server().lastRequest(m_host, path);
        QCOMPARE(request->queryValue(QStringLiteral("page")), QStringLiteral("2"));
    }

    void numbersAsText()
    {
        // Registers the same thread over the routes from init(), this time with its numbers sent
        // as text. Page size and next page must come out as they do with plain numbers.
        registerThreadRoutes(m_forum.server(), m_host,
                             {ThreadPageBuilder(m_thread).setNumbersAsText(true)});
        const ThreadReplyPage page = runTask(m_service->getReplyPage(firstPid(), tid));
        QCOMPARE(page.replies.size(), 20);
        QCOMPARE(page.nextPage, 2);
    }

    void idsAreQueryComponents()
    {
        // Without escaping, "1&page=9" would add a page parameter of its own and "#x" would start
        // a fragment and drop out of the query.
        const QUrl url = ThreadReplyService::buildReplyPageUri(
            m_forum.endpoints(), QStringLiteral("1&page=9"), QStringLiteral("4567#x"), 1);
        QCOMPARE(url.path(), path);
        QCOMPARE(url.query(QUrl::FullyEncoded), QStringLiteral("tid=4567%23x&pid=1%26page%3D9"));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("server message")
            << QByteArray("{\"code\": 500, \"message\": \"回复已删除\"}") << 200 << "回复已删除";
        QTest::newRow("code as text")
            << QByteArray("{\"code\": \"500\", \"message\": \"忙\"}") << 200 << "忙";
        // A null or missing message gives the default sentence, but the empty string further down
        // is kept as it is, so the two cases must not be merged.
        QTest::newRow("message null")
            << QByteArray("{\"code\": 500, \"message\": null}") << 200 << "加载回复列表失败。";
        QTest::newRow("message missing")
            << QByteArray("{\"code\": 1}") << 200 << "加载回复列表失败。";
        QTest::newRow("empty message stays empty")
            << QByteArray("{\"code\": 500, \"message\": \"\"}") << 200 << "";
        // The body says code 200, yet the HTTP status 503 decides.
        QTest::newRow("bad status")
            << QByteArray("{\"code\": 200, \"data\": {}}") << 503 << "加载回复列表失败。";
        // A root that is not an object raises something other than ThreadReplyLoadException, hence
        // the prefix in the expected text.
        QTest::newRow("not an object") << QByteArray("[1, 2]") << 200
                                       << "other: Invalid argument (value): Expected a JSON "
                                          "object map.";
        // Code 200 passes the code check, so the failure comes from the absent data and has the
        // same text as a wrong root.
        QTest::newRow("data missing") << QByteArray("{\"code\": 200}") << 200
                                      << "other: Invalid argument (value): Expected a JSON "
                                         "object map.";
    }
    void failures()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, expected);
        QCOMPARE(failureOf(FakeHttpResponse::json(body, status)), expected);
    }

    void undecodableBodyGoesThrough()
    {
        // Only the prefix is compared, which leaves the wording of the decoder's message open.
        QVERIFY(
            failureOf(FakeHttpResponse::text("not json")).startsWith(QStringLiteral("other: ")));
    }
};

QTEST_GUILESS_MAIN(TestThreadReplyService)
#include "test_thread_reply_service.moc"
