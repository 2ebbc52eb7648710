/*
 * Checks how a UserHomeViewModel loads a user's home and pages through its lists of threads,
 * replies and recommendations, using a fake forum server. init() of the model loads the home with
 * its first page of threads; replies and recommendations are loaded on their own, by a load call
 * or by switching the tab. The tests steer the server through the shared account state, through
 * single queued answers and through a gate that holds answers back, and then compare the model
 * with the request log. Failed loads reach the caller as exceptions, so those tests expect a
 * throw.
 */
#include "services/thread/thread_edit_notices.h"
#include "services/user_home/user_home_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_user_home_routes.h"
#include "support/task_runner.h"
#include "support/try_hang_guard.h"
#include "viewModels/user/user_home_view_model.h"

#include <QSignalSpy>
#include <QTest>

using OrderedJson = nlohmann::ordered_json;

namespace {

// Only this euid has an account, which lets a test use another one to make the home fail.
const QString kEuid = QStringLiteral("1234567890123");

// Builds a raw thread page in which every second entry is the board's. Odd indexes get 788 and
// even ones 55, so count 4 yields the ids 100 to 103, of which the model keeps 101 and 103.
QByteArray threadsAnswer(int count)
{
    OrderedJson list = OrderedJson::array();
    for (int i = 0; i < count; ++i) {
        list.push_back(FakeUserHomeState::thread(100 + i, QStringLiteral("t"), 7,
                                                 QStringLiteral("n"), i % 2 ? 788 : 55));
    }
    // The nested braces hold one pair of key and value, which nlohmann::json reads as an object
    // with the key "data", not as an array.
    return QByteArray::fromStdString(OrderedJson{{"data", list}}.dump());
}

} // namespace

class TestUserHomeViewModel final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::shared_ptr<FakeUserHomeState> m_state;

    // Returns copies in the order of arrival, so that tests can look at the query of a certain
    // request as well as at their number.
    QList<FakeHttpRequest> requestsTo(const QString& endpoint) const
    {
        QList<FakeHttpRequest> found;
        for (const FakeHttpRequest& request : m_forum.server().requests()) {
            if (request.path.endsWith(endpoint)) {
                found.append(request);
            }
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    // Qt Test runs this before each test and each data row. The demo lists give the account
    // entries for the tabs; tests that need exact contents clear a list or queue an answer
    // instead.
    void init()
    {
        m_state = registerFakeUserHomeRoutes(m_forum.server(), m_forum.endpoints());
        FakeUserHomeAccount& account = m_state->add(kEuid, 24681357, QStringLiteral("夜行者"));
        FakeUserHomeState::fillDemoLists(account, 1, QStringLiteral("pic.vizu.test"));
    }

    void cleanup()
    {
        m_forum.reset();
        m_state.reset();
    }

    // A full raw page advances the page number even when few entries are the board's; a short
    // one ends the list and later loads ask nothing.
    void fullPageTestUsesTheRawCount_data()
    {
        QTest::addColumn<int>("rawCount");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("end");
        // Of 30 raw entries only 15 are shown, yet the page counts as full. A test for fullness on
        // the shown entries would end the list here.
        QTest::newRow("30") << 30 << 2 << false;
        // One raw entry short of a page: the end is set and the page number stays at 1.
        QTest::newRow("29") << 29 << 1 << true;
    }

    void fullPageTestUsesTheRawCount()
    {
        QFETCH(int, rawCount);
        QFETCH(int, page);
        QFETCH(bool, end);
        // Has to be queued before init(), which sends the first thread request and so takes this
        // answer.
        m_forum.server().queueResponses("GET", m_forum.endpoints().forumWebHost,
                                        QStringLiteral("/pcmapi/pc/space/v1/getThreadList"),
                                        FakeHttpResponse::json(threadsAnswer(rawCount)));
        UserHomeService service(m_forum.client());
        UserHomeViewModel model(service, AuthorIdentity::euid(kEuid));
        runTask(model.init());
        QVERIFY(model.userHome());
        QCOMPARE(model.userHome()->nickname, QStringLiteral("夜行者"));
        // Integer division matches the odd indexes: 30 / 2 = 15 and 29 / 2 = 14.
        QCOMPARE(model.userHome()->threads.size(), rawCount / 2);
        QCOMPARE(model.threadsPage(), page);
        QCOMPARE(model.isEnd(DisplayStatus::threads), end);
        runTask(model.loadMoreThreads());
        // The first request came from init(). A second one may follow only while the end is not
        // reached.
        QCOMPARE(requestsTo(QStringLiteral("getThreadList")).size(), end ? 1 : 2);
    }

    // A saved edit renames the thread's entries in place, without a request; an edit of a
    // thread the home does not list changes nothing.
    void aSavedEditRenamesTheThreadsEntries()
    {
        m_forum.server().queueResponses("GET", m_forum.endpoints().forumWebHost,
                                        QStringLiteral("/pcmapi/pc/space/v1/getThreadList"),
                                        FakeHttpResponse::json(threadsAnswer(4)));
        UserHomeService service(m_forum.client());
        UserHomeViewModel model(service, AuthorIdentity::euid(kEuid));
        ThreadEditNotices notices;
        // Following starts before the home is loaded; the edits announced later still have to
        // reach the entries that arrived in between.
        model.followThreadEdits(notices);
        runTask(model.init());
        QCOMPARE(model.userHome()->threads.size(), 2);
        // Taken from the model, so that the test renames an entry which passed the board filter.
        const qint64 renamed = model.userHome()->threads.at(1).tid;
        const qsizetype requests = m_forum.server().requests().size();
        // Watches from here on, leaving out the notices of the load.
        QSignalSpy changes(&model, &ChangeNotifier::changed);

        notices.announce(QStringLiteral("77"), QStringLiteral("别的帖子"));
        QCOMPARE(changes.size(), 0);

        // The bracketed prefix belongs to the title and has to arrive unchanged.
        notices.announce(QString::number(renamed), QStringLiteral("[剧透]改过的标题"));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(model.userHome()->threads.at(1).title, QStringLiteral("[剧透]改过的标题"));
        QCOMPARE(model.userHome()->threads.at(0).title, QStringLiteral("t"));
        QCOMPARE(m_forum.server().requests().size(), requests);
    }

    // A reply shows its thread's title: a saved edit renames it in every reply of that thread.
    void aSavedEditRenamesTheThreadOfItsReplies()
    {
        // A PHP-serialized array with one entry. The 12 is the length of the key audit_status, so
        // another key needs its own length.
        const QString attr = QStringLiteral("a:1:{s:12:\"audit_status\";i:1;}");
        QList<OrderedJson>& replies = m_state->accounts.first().replies;
        replies.clear();
        // Replies 1 and 3 belong to thread 500 and reply 2 to thread 501, so one edit has to
        // change the first and last entries and leave the middle one alone.
        for (const auto& [pid, tid] : {std::pair{1, 500}, {2, 501}, {3, 500}}) {
            replies.append(FakeUserHomeState::reply(pid, tid, 24681357, QStringLiteral("夜行者"),
                                                    QStringLiteral("回复"), attr));
        }
        UserHomeService service(m_forum.client());
        UserHomeViewModel model(service, AuthorIdentity::euid(kEuid));
        ThreadEditNotices notices;
        model.followThreadEdits(notices);
        runTask(model.init());
        // Needed because init() loads no replies.
        runTask(model.loadMoreReplies());
        QCOMPARE(model.userHome()->replies.size(), 3);
        const qsizetype requests = m_forum.server().requests().size();
        QSignalSpy changes(&model, &ChangeNotifier::changed);

        notices.announce(QStringLiteral("500"), QStringLiteral("改过的标题"));
        // Two entries change, but the listeners get one notice for the edit.
        QCOMPARE(changes.size(), 1);
        QStringList titles;
        for (const UserHomeReply& reply : model.userHome()->replies) {
            titles.append(reply.title);
        }
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("改过的标题"), QStringLiteral("关于第1期的讨论"),
                              QStringLiteral("改过的标题")}));
        QCOMPARE(m_forum.server().requests().size(), requests);
    }

    void repliesFollowTheCursor()
    {
        UserHomeService service(m_forum.client());
        // The one test that opens the home by puid instead of euid.
        UserHomeViewModel model(service, AuthorIdentity::puid(QStringLiteral("24681357")));
        runTask(model.init());
        // Before the first reply page the cursor is "0", which is also what the first request
        // sends.
        QCOMPARE(model.lastMaxTime(), QStringLiteral("0"));
        runTask(model.loadMoreReplies());
        runTask(model.loadMoreReplies());
        const QList<FakeHttpRequest> replies = requestsTo(QStringLiteral("getReplyList"));
        QCOMPARE(replies.size(), 2);
        QCOMPARE(replies.at(0).queryValue(QStringLiteral("maxTime")), QStringLiteral("0"));
        QCOMPARE(replies.at(0).queryValue(QStringLiteral("page")), QStringLiteral("1"));
        // Index 19 is the last of the 20 replies on page 1. Its createTime is the cursor that the
        // second request has to carry along with page 2, so the demo list needs at least 20
        // replies.
        const QString cursor = QString::number(
            m_state->accounts.first().replies.at(19).at("createTime").get<qint64>());
        QCOMPARE(replies.at(1).queryValue(QStringLiteral("maxTime")), cursor);
        QCOMPARE(replies.at(1).queryValue(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(model.repliesPage(), 3);
    }

    void switchingTabsDuringALoadAsksOnce()
    {
        UserHomeService service(m_forum.client());
        UserHomeViewModel model(service, AuthorIdentity::euid(kEuid));
        runTask(model.init());
        // Set only after init(), which would otherwise wait at the closed gate.
        m_state->gate = std::make_shared<FakeAnswerGate>();
        model.changeDisplayTo(DisplayStatus::recommends);
        // The request goes out through the event loop, so the test waits for its arrival before it
        // switches tabs; the guard only limits a hanging run.
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(QStringLiteral("getRecommendList")).size(), 1,
                                  kTryHangGuardMs);
        QVERIFY(model.isLoading(DisplayStatus::recommends));
        // Leaving the tab does not drop its load, and coming back must find it still running
        // instead of starting a second one.
        model.changeDisplayTo(DisplayStatus::threads);
        model.changeDisplayTo(DisplayStatus::recommends);
        // The selected tab again changes nothing.
        QSignalSpy changes(&model, &ChangeNotifier::changed);
        model.changeDisplayTo(DisplayStatus::recommends);
        QCOMPARE(changes.size(), 0);
        m_state->gate->release();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(DisplayStatus::recommends), kTryHangGuardMs);
        // Counted after the answer has arrived, so a second request held at the gate would show up
        // here.
        QCOMPARE(requestsTo(QStringLiteral("getRecommendList")).size(), 1);
        QVERIFY(model.entryCount(DisplayStatus::recommends) > 0);
        // A tab with entries asks nothing when shown again.
        model.changeDisplayTo(DisplayStatus::threads);
        QCOMPARE(requestsTo(QStringLiteral("getThreadList")).size(), 1);
    }

    void failedPageKeepsTheListAndPassesTheFailureOn()
    {
        UserHomeService service(m_forum.client());
        UserHomeViewModel model(service, AuthorIdentity::euid(kEuid));
        runTask(model.init());
        // Compared with the count after the failure; the page that failed may neither remove nor
        // add entries.
        const qsizetype shown = model.entryCount(DisplayStatus::threads);
        m_forum.server().queueResponses("GET", m_forum.endpoints().forumWebHost,
                                        QStringLiteral("/pcmapi/pc/space/v1/getThreadList"),
                                        FakeHttpResponse(500));
        // Unlike a home without entries, a failed page leaves something to show, so the model
        // keeps its list and lets the caller deal with the exception.
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(model.loadMoreThreads()));
        QVERIFY(!model.isLoading(DisplayStatus::threads));
        QCOMPARE(model.entryCount(DisplayStatus::threads), shown);
        // init() moved the number on to 2 and the failure leaves it there, so the next load
        // repeats page 2 and skips nothing.
        QCOMPARE(model.threadsPage(), 2);
        // The same page again.
        runTask(model.loadMoreThreads());
        QCOMPARE(
            requestsTo(QStringLiteral("getThreadList")).last().queryValue(QStringLiteral("page")),
            QStringLiteral("2"));
    }

    void failedHomeLeavesNoHome()
    {
        UserHomeService service(m_forum.client());
        // init() registers no account for 42, so loading the home itself fails.
        UserHomeViewModel model(service, AuthorIdentity::euid(QStringLiteral("42")));
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(model.init()));
        QVERIFY(!model.userHome());
        // Without a home there is no list to extend: the load returns quietly and sends nothing.
        runTask(model.loadMoreThreads());
        QCOMPARE(requestsTo(QStringLiteral("getThreadList")).size(), 0);
    }

    void lateAnswerAfterDisposalChangesNothing()
    {
        UserHomeService service(m_forum.client());
        auto model = std::make_unique<UserHomeViewModel>(service, AuthorIdentity::euid(kEuid));
        runTask(model->init());
        m_state->gate = std::make_shared<FakeAnswerGate>();
        // Started but not awaited, so that dispose() comes between the request and its answer.
        auto loading = model->loadMoreThreads();
        const qsizetype shown = model->entryCount(DisplayStatus::threads);
        model->dispose();
        m_state->gate->release();
        // The task still has to run to its end after the disposal; its answer is then thrown away.
        runTask(std::move(loading));
        QCOMPARE(model->entryCount(DisplayStatus::threads), shown);
        // The loading flag stays set because a disposed model is not touched any more, not even to
        // clear the flag.
        QVERIFY(model->isLoading(DisplayStatus::threads));
    }

    // Pages of other boards only: after ten in a row the tab stops loading on its own.
    void tenEmptyPagesPauseTheTab()
    {
        FakeUserHomeAccount& account = m_state->accounts.first();
        account.recommends.clear();
        // All 400 carry 55, so no page adds an entry. The list has to be longer than ten pages, or
        // the end would come before the pause.
        for (int i = 0; i < 400; ++i) {
            account.recommends.append(FakeUserHomeState::thread(9000 + i, QStringLiteral("x"), 1,
                                                                QStringLiteral("n"), 55));
        }
        UserHomeService service(m_forum.client());
        UserHomeViewModel model(service, AuthorIdentity::euid(kEuid));
        runTask(model.init());
        for (int i = 0; i < 10; ++i) {
            // Also checked after nine empty pages, in the last round, so the pause may not come
            // before the tenth.
            QVERIFY(!model.isAutoLoadPaused(DisplayStatus::recommends));
            runTask(model.loadMoreRecommends());
        }
        QVERIFY(model.isAutoLoadPaused(DisplayStatus::recommends));
        // Paused is not ended: pages remain, and resumeAutoLoad() lets the tab go on.
        QVERIFY(!model.isEnd(DisplayStatus::recommends));
        model.resumeAutoLoad(DisplayStatus::recommends);
        QVERIFY(!model.isAutoLoadPaused(DisplayStatus::recommends));
    }
};

QTEST_GUILESS_MAIN(TestUserHomeViewModel)
#include "test_user_home_view_model.moc"
