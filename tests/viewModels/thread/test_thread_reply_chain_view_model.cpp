/*
 * Tests the stack of reply levels in ThreadReplyChainViewModel, using the real reply service
 * against a fake forum server. The server offers a generated thread in which one reply has 25
 * answers, and the tests compare the loaded levels with the requests the server saw. Queued
 * responses are used up before the regular routes answer, which is how one request is made to fail
 * or wait while the next one succeeds. The lookup of lit pids is passed in as a function, so tests
 * can record what it was asked and let it fail.
 */
#include "services/thread/thread_reply_service.h"
#include "viewModels/thread/thread_reply_chain_view_model.h"

#include "support/fake_answer_gate.h"
#include "support/fake_forum_fixture.h"
#include "support/task_runner.h"
#include "support/thread_page_builder.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kTid = u"900"_s;
// The reply at the bottom of the stack. Its 25 answers run from 90002 to 90026.
const QString kSource = u"90001"_s;
const QString kFirstAnswer = u"90002"_s;
const QString kReplyPath = u"/api/v2/reply/reply"_s;

// The floor number 3 differs on purpose from the 12 that modelOf passes, so the tests can tell
// which of the two the first level uses.
SingleReplyFloor replyOf(const QString& pid, int replyNum)
{
    SingleReplyFloor reply;
    reply.pid = pid;
    reply.replyNum = replyNum;
    reply.serverFloorNumber = 3;
    return reply;
}

// The set is taken by value so that it lives in the coroutine and not in the caller's expression.
QCoro::Task<QSet<QString>> answerLookup(QSet<QString> answer)
{
    co_return answer;
}

QCoro::Task<QSet<QString>> failingLookup()
{
    throw std::runtime_error("database is locked");
    // Never reached, but it makes the function a coroutine. That stores the exception in the task,
    // to be thrown when the task is awaited; without it the throw would hit the caller directly.
    co_return {};
}

} // namespace

class TestThreadReplyChainViewModel final : public QObject {
    Q_OBJECT

private:
    // One server for the whole run, started in initTestCase and reset before each test.
    FakeForumFixture m_forum;
    std::unique_ptr<ThreadReplyService> m_service;

    QString forumHost() const { return m_forum.endpoints().forumWebHost; }

    // The sub-reply requests for a pid, as "pid/page" ("" for no page parameter).
    QStringList requestsFor(const QString& pid) const
    {
        // Keeps the order in which requests arrived, so a repeated page shows up as a repeated
        // entry and a retry can be told from a first attempt.
        QStringList pages;
        for (const FakeHttpRequest& request :
             m_forum.server().findRequests(forumHost(), kReplyPath)) {
            if (request.queryValue(u"pid"_s) == pid) {
                pages.append(request.queryValue(u"page"_s));
            }
        }
        return pages;
    }

    // The source's first page waits for the gate.
    std::shared_ptr<FakeAnswerGate> holdFirstPage()
    {
        // Shared by the test and the queued response, which stays unanswered until the test calls
        // release(). Call this helper before starting the load it is meant to hold.
        auto gate = std::make_shared<FakeAnswerGate>();
        ThreadPageBuilder builder(generateReplyChainThread(kTid, 25));
        m_forum.server().queueResponses(
            "GET", forumHost(), kReplyPath,
            FakeHttpResponse::json(builder.subReplyPage(kSource, 1)).holdUntil(gate));
        return gate;
    }

    std::unique_ptr<ThreadReplyChainViewModel>
    modelOf(ThreadReplyChainViewModel::LoadLightedPids lookup = {})
    {
        // The first level is given floor 12 and an answer count of 25. Without an argument the
        // lookup is an empty function, and loading has to work with that as well.
        return std::make_unique<ThreadReplyChainViewModel>(*m_service, kTid, replyOf(kSource, 25),
                                                           12, std::move(lookup));
    }

private Q_SLOTS:
    // If the server can't start, Qt Test skips the test functions instead of letting each one fail
    // on its own.
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_forum.reset();
        registerThreadRoutes(m_forum.server(), forumHost(),
                             {ThreadPageBuilder(generateReplyChainThread(kTid, 25))});
        m_service = std::make_unique<ThreadReplyService>(m_forum.client());
    }

    // The service uses the fixture's client, so it is dropped before the next init() resets the
    // fixture.
    void cleanup() { m_service.reset(); }

    // Pages hold 20 replies, so 25 answers take two: the first leaves 2 as the next page, the
    // second leaves 0, which means there are no more. The first request carries no page parameter.
    void firstPageThenFurtherPages()
    {
        auto model = modelOf();
        QCOMPARE(model->depth(), 1);
        QCOMPARE(model->currentLevel().floorNumber(), 12);
        runTask(model->ensureLoaded(kSource));
        // The reference is kept across loadMore, which works because the level is extended in
        // place and not replaced.
        const ReplyChainLevel& level = model->currentLevel();
        QVERIFY(level.isLoaded());
        QCOMPARE(level.items().size(), 20);
        QCOMPARE(level.nextPageNumber(), 2);
        QCOMPARE(requestsFor(kSource), QStringList{QString()});

        // Loaded once: no second request.
        runTask(model->ensureLoaded(kSource));
        QCOMPARE(requestsFor(kSource).size(), 1);

        runTask(model->loadMore(kSource));
        QCOMPARE(level.items().size(), 25);
        QCOMPARE(level.items().last().pid, u"90026"_s);
        QCOMPARE(level.nextPageNumber(), 0);
        QCOMPARE(requestsFor(kSource), (QStringList{QString(), u"2"_s}));

        // No further page: nothing is asked.
        runTask(model->loadMore(kSource));
        QCOMPARE(requestsFor(kSource).size(), 2);
    }

    void levelStackKeepsLoadedLevels()
    {
        auto model = modelOf();
        QSignalSpy stack(model.get(), &ThreadReplyChainViewModel::stackChanged);
        runTask(model->ensureLoaded(kSource));
        // Copied, not referenced, because it is used again after the stack has moved to other
        // levels and back.
        const SingleReplyFloor answer = model->currentLevel().items().first();
        QCOMPARE(answer.pid, kFirstAnswer);
        QCOMPARE(answer.replyNum, 2);

        model->openReplyChain(answer);
        QCOMPARE(model->stack(), (QStringList{kSource, kFirstAnswer}));
        QCOMPARE(stack.size(), 1);
        // An opened level takes its floor from the answer it was opened from, unlike the first
        // one, which is told its floor.
        QCOMPARE(model->currentLevel().floorNumber(), answer.serverFloorNumber);
        // Opening starts the load itself and the test has no task to run, so it waits for the
        // level instead.
        QTRY_VERIFY(model->currentLevel().isLoaded());
        QCOMPARE(model->currentLevel().items().size(), 2);

        // A third level.
        model->openReplyChain(model->currentLevel().items().first());
        QTRY_VERIFY(model->currentLevel().isLoaded());
        QCOMPARE(model->currentLevel().items().first().pid, u"90029"_s);

        QVERIFY(model->back());
        QVERIFY(model->back());
        QCOMPARE(model->stack(), QStringList{kSource});
        // The bottom level can't be left: back() returns false and the depth stays 1.
        QVERIFY(!model->back());
        QCOMPARE(model->depth(), 1);

        // In again: the level is kept, nothing is asked again.
        model->openReplyChain(answer);
        // Checked without waiting. A level that was kept is loaded the moment it is opened,
        // whereas a new one would still be loading.
        QVERIFY(model->currentLevel().isLoaded());
        QCOMPARE(model->currentLevel().items().size(), 2);
        QCOMPARE(requestsFor(kFirstAnswer).size(), 1);
    }

    // A refusal shows the forum's own message if it sent one and the general text if not. A body
    // that isn't JSON has its own text, even though its status is 200.
    void firstPageFailureThenRetry_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("bad status") << 502 << QByteArray("{}") << u"加载回复列表失败。"_s;
        QTest::newRow("refusal") << 200 << QByteArray(R"({"code":403,"message":"无权查看"})")
                                 << u"无权查看"_s;
        QTest::newRow("refusal without message")
            << 200 << QByteArray(R"({"code":500})") << u"加载回复列表失败。"_s;
        QTest::newRow("not json") << 200 << QByteArray("<html>") << u"服务器返回的数据无法识别。"_s;
    }
    void firstPageFailureThenRetry()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // Only one bad response is queued, so the second ensureLoaded reaches the regular route
        // and succeeds.
        m_forum.server().queueResponses("GET", forumHost(), kReplyPath,
                                        FakeHttpResponse::json(body, status));
        auto model = modelOf();
        runTask(model->ensureLoaded(kSource));
        const ReplyChainLevel& level = model->currentLevel();
        QVERIFY(!level.isLoaded());
        QVERIFY(!level.isLoading());
        QVERIFY(level.error());
        QVERIFY(!level.error()->isEmpty());
        QVERIFY2(level.error()->contains(message), qPrintable(*level.error()));

        // A failed level does not count as loaded, so the same call that does nothing on a loaded
        // level works as the retry here.
        runTask(model->ensureLoaded(kSource));
        QVERIFY(level.isLoaded());
        QVERIFY(!level.error());
        QCOMPARE(level.items().size(), 20);
    }

    void furtherPageFailureKeepsRepliesThenRetry()
    {
        auto model = modelOf();
        runTask(model->ensureLoaded(kSource));
        // Queued after the first page has arrived, so the failure hits page 2.
        m_forum.server().queueResponses("GET", forumHost(), kReplyPath,
                                        FakeHttpResponse::json("{}", 500));
        runTask(model->loadMore(kSource));
        const ReplyChainLevel& level = model->currentLevel();
        QCOMPARE(level.items().size(), 20);
        QCOMPARE(level.loadMoreError(), u"加载回复列表失败。"_s);
        // The next page number doesn't advance on failure, so calling loadMore again asks for page
        // 2 once more and no replies are skipped. The error is kept apart from error(), which
        // belongs to the first page.
        QCOMPARE(level.nextPageNumber(), 2);
        QVERIFY(!level.error());

        runTask(model->loadMore(kSource));
        QCOMPARE(level.items().size(), 25);
        QVERIFY(!level.loadMoreError());
        QCOMPARE(requestsFor(kSource), (QStringList{QString(), u"2"_s, u"2"_s}));
    }

    void oneLoadPerLevelAtATime()
    {
        const auto gate = holdFirstPage();
        auto model = modelOf();
        auto first = model->ensureLoaded(kSource);
        QVERIFY(model->currentLevel().isLoading());
        // Neither a second first page nor a further page while it runs.
        runTask(model->ensureLoaded(kSource));
        // Both calls have to return at once. If either waited for the running load, runTask would
        // not come back, since the gate is released only afterwards.
        runTask(model->loadMore(kSource));
        gate->release();
        runTask(std::move(first));
        QCOMPARE(model->currentLevel().items().size(), 20);
        QCOMPARE(requestsFor(kSource).size(), 1);
    }

    void resultsAfterDisposeAreDropped()
    {
        const auto gate = holdFirstPage();
        auto model = modelOf();
        QSignalSpy changed(model.get(), &ChangeNotifier::changed);
        auto load = model->ensureLoaded(kSource);
        model->dispose();
        // Counted after dispose(), so that the comparison at the end covers only what the late
        // answer might announce.
        const auto announced = changed.size();
        gate->release();
        runTask(std::move(load));
        QVERIFY(!model->currentLevel().isLoaded());
        QCOMPARE(changed.size(), announced);
    }

    void recordedLitPidsPerLevel()
    {
        // Declared before the model because the lookup holds a reference to it and must not
        // outlive it.
        QList<QSet<QString>> asked;
        auto model = modelOf([&asked](QSet<QString> pids) {
            asked.append(pids);
            return answerLookup({u"90003"_s, u"99999"_s});
        });
        runTask(model->ensureLoaded(kSource));
        const ReplyChainLevel& level = model->currentLevel();
        // The lookup may finish after the page load, so this waits. Its answer is stored as given:
        // 99999 stays in, although no reply of the level has that pid.
        QTRY_COMPARE(level.persistedLightedPids(), (QSet<QString>{u"90003"_s, u"99999"_s}));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().size(), 20);
        QCOMPARE(level.persistedLightedRequestKey(),
                 ThreadReplyChainViewModel::persistedLightedRequestKeyFor(asked.first()));

        // The same pids: no second lookup.
        runTask(model->ensurePersistedLightedPidsLoaded(kSource));
        QCOMPARE(asked.size(), 1);
        // A further page changes the set and asks again.
        runTask(model->loadMore(kSource));
        QTRY_COMPARE(asked.size(), 2);
        // The lookup is asked about the level's full set of 25 pids, not only the five new ones.
        QCOMPARE(asked.last().size(), 25);
    }

    // A further page that the level's list asks for itself, as its body does near the end, is
    // announced as the level's change and has its lit replies looked up too.
    void furtherPageOfTheListItself()
    {
        QList<QSet<QString>> asked;
        auto model = modelOf([&asked](QSet<QString> pids) {
            asked.append(pids);
            return answerLookup({});
        });
        runTask(model->ensureLoaded(kSource));
        // Waits for the first lookup, so that the second one counted below can only come from the
        // further page.
        QTRY_COMPARE(asked.size(), 1);
        ReplyChainLevel* level = model->level(kSource);
        QSignalSpy changed(model.get(), &ThreadReplyChainViewModel::levelChanged);
        // Called on the level and not on the model, so the model has to notice the change through
        // the level itself.
        runTask(level->loadMore());
        QCOMPARE(level->items().size(), 25);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.first().first().toString(), kSource);
        QTRY_COMPARE(asked.size(), 2);
        QCOMPARE(asked.last().size(), 25);
    }

    // The first lookup answers and the second fails. The earlier result must be emptied and not
    // kept, and the failure must not escape from the page load.
    void failedLookupGivesNoLitPids()
    {
        int calls = 0;
        auto model = modelOf([&calls](QSet<QString>) {
            return ++calls == 1 ? answerLookup({u"90003"_s}) : failingLookup();
        });
        runTask(model->ensureLoaded(kSource));
        const ReplyChainLevel& level = model->currentLevel();
        QTRY_COMPARE(level.persistedLightedPids(), QSet<QString>{u"90003"_s});
        runTask(model->loadMore(kSource));
        QTRY_COMPARE(calls, 2);
        QTRY_VERIFY(level.persistedLightedPids().isEmpty());
    }

    // The key orders pids as text, so "10" and "100" come before "9". Blanks are trimmed, a
    // leading byte order mark included, and entries left empty are dropped: " 7 ", "", a marked
    // "5" and "  " give "5,7".
    void requestKey_data()
    {
        QTest::addColumn<QStringList>("pids");
        QTest::addColumn<QString>("key");
        QTest::newRow("sorted as text") << QStringList{u"9"_s, u"10"_s, u"100"_s} << u"10,100,9"_s;
        QTest::newRow("trimmed, blanks dropped")
            << QStringList{u" 7 "_s, u""_s, u"\uFEFF5"_s, u"  "_s} << u"5,7"_s;
        QTest::newRow("none") << QStringList{} << QString();
    }
    void requestKey()
    {
        QFETCH(QStringList, pids);
        QFETCH(QString, key);
        // A QSet has no fixed order, so equal sets give equal keys only because the function sorts
        // them.
        const QSet<QString> set(pids.begin(), pids.end());
        QCOMPARE(ThreadReplyChainViewModel::persistedLightedRequestKeyFor(set), key);
    }
};

QTEST_GUILESS_MAIN(TestThreadReplyChainViewModel)
#include "test_thread_reply_chain_view_model.moc"
