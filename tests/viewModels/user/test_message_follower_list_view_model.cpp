/*
 * Checks the paging, merging and failure handling of the follower reminder list. The forum answers
 * a page with two lists, new and earlier reminders, plus a cursor; the service parses it and the
 * model adds it to what it holds. Some tests let the fake follower routes produce the pages,
 * others queue exact answers, which are served in the order they were queued. Tests run a load to
 * its end and then read the lists, the cursor, the end flag and the error sentence.
 */
#include "auth/auth_session_manager.h"
#include "platform/in_memory_secure_store.h"
#include "services/message/message_follower_list_service.h"
#include "support/fake_follower_routes.h"
#include "support/fake_forum_fixture.h"
#include "support/task_runner.h"
#include "viewModels/user/message_follower_list_view_model.h"

#include <QRegularExpression>
#include <QTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

const QString kPuid = QStringLiteral("24681357");

// The second value falls as the id rises, so reminders with different ids differ in it as well.
OrderedJson reminder(qint64 id, bool mutual = false)
{
    return FakeFollowerState::reminder(id, 1'700'000'000 - id, QStringLiteral("用户%1").arg(id),
                                       mutual);
}

// One answer of the forum with the given lists.
FakeHttpResponse answer(const QList<qint64>& fresh, const QList<qint64>& earlier, bool hasNextPage,
                        const QString& pageStr)
{
    OrderedJson newList = OrderedJson::array();
    OrderedJson hisList = OrderedJson::array();
    for (const qint64 id : fresh) {
        newList.push_back(reminder(id));
    }
    for (const qint64 id : earlier) {
        hisList.push_back(reminder(id));
    }
    // nlohmann turns a braced list into an object when its elements are pairs starting with a
    // string, so the nesting of the braces matters here. The reminders built above are not mutual.
    return FakeHttpResponse::json(OrderedJson{{"status", 200},
                                              {"result",
                                               {{"hasNextPage", hasNextPage},
                                                {"pageStr", pageStr.toStdString()},
                                                {"newList", newList},
                                                {"hisList", hisList}}}});
}

// Keeps order and repeats, so a comparison with the result checks both.
QList<qint64> idsOf(const QList<SingleFollower>& followers)
{
    QList<qint64> ids;
    for (const SingleFollower& follower : followers) {
        ids.append(follower.id);
    }
    return ids;
}

} // namespace

class TestMessageFollowerListViewModel final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<AuthSessionManager> m_session;
    std::shared_ptr<FakeFollowerState> m_followers;
    std::unique_ptr<MessageFollowerListService> m_service;
    std::unique_ptr<MessageFollowerListViewModel> m_model;

    // Queue before starting the load. These answers have to be served ahead of the routes
    // registered in init, as the tests rely on their exact content.
    void queue(const FakeHttpResponse& response, int count = 1)
    {
        m_forum.server().queueResponses("GET", m_forum.endpoints().gamesApiHost, {}, response,
                                        count);
    }

    int requests() const
    {
        return int(m_forum.server().findRequests(m_forum.endpoints().gamesApiHost).size());
    }

    // Call it before the load that fails: the warning must still be to come, and the test fails if
    // it never does.
    void ignoreFailureLog()
    {
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to fetch follower list: ")));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_session = std::make_unique<AuthSessionManager>(m_forum.endpoints(),
                                                         std::make_shared<InMemorySecureStore>());
        // Comes after the session, whose cookies the client uses, and before the routes and the
        // service, which are set up on the forum as this leaves it.
        m_forum.reset({.cookies = m_session.get()});
        AuthCookieEntry cookie;
        cookie.name = QStringLiteral("u");
        cookie.value = kPuid + QStringLiteral("|x");
        cookie.domain = m_forum.endpoints().forumDomain;
        runTask(m_session->saveLoginCookieEntries({cookie}));
        m_followers = registerFakeFollowerRoutes(m_forum.server(), m_forum.endpoints());
        m_service = std::make_unique<MessageFollowerListService>(m_forum.client());
        // The same puid as in the cookie, so the list belongs to the signed-in user.
        m_model = std::make_unique<MessageFollowerListViewModel>(*m_service, kPuid);
    }

    void cleanup()
    {
        // A load still running uses the service, so the model has to be idle before either is
        // released.
        QTRY_VERIFY(!m_model->isBusy());
        m_model.reset();
        m_service.reset();
        m_forum.reset();
        m_session.reset();
    }

    void pagesToTheEnd()
    {
        m_followers->addReminders(1, 33, QStringLiteral("vizu.test"));
        m_followers->newCount = 4;
        runTask(m_model->init());
        QCOMPARE(m_model->newFollowers().size(), 4);
        // The first page holds 15 reminders: 4 new and 15 - 4 = 11 earlier.
        QCOMPARE(m_model->historyFollowers().size(), 11);
        QCOMPARE(m_model->nextCursor(), QStringLiteral("p2"));
        QVERIFY(m_model->hasLoadedOnce());
        QVERIFY(m_model->hasNextPage());
        // Reminders 1, 4, 7, ... are mutual: 1 and 4 new, 7 to 13 earlier.
        QCOMPARE(m_model->mutualFollowCount(), 5);
        // 33 - 15 = 18 reminders are left, and they take two more loads.
        runTask(m_model->loadMore());
        runTask(m_model->loadMore());
        QCOMPARE(m_model->itemCount(), 33);
        QVERIFY(m_model->hasReachedEnd());
        QVERIFY(!m_model->hasNextPage());
        // At the end nothing more is asked.
        const int before = requests();
        // Past the end loadMore() returns without a request.
        runTask(m_model->loadMore());
        QCOMPARE(requests(), before);
    }

    // When the paging ends, from the first page's answer.
    void endRule_data()
    {
        QTest::addColumn<bool>("hasNextPage");
        QTest::addColumn<QList<qint64>>("earlier");
        QTest::addColumn<QString>("pageStr");
        QTest::addColumn<bool>("end");
        // The "p2" literals become QStrings, as Qt Test does for a plain string in a QString
        // column.
        QTest::newRow("more, earlier, cursor") << true << QList<qint64>{2} << "p2" << false;
        // The answer still has one new reminder and a cursor; an empty earlier list alone ends the
        // paging.
        QTest::newRow("no earlier reminders") << true << QList<qint64>{} << "p2" << true;
        // A cursor of one space counts as none.
        QTest::newRow("blank cursor") << true << QList<qint64>{2} << " " << true;
        QTest::newRow("no next page") << false << QList<qint64>{2} << "p2" << true;
    }

    void endRule()
    {
        QFETCH(bool, hasNextPage);
        QFETCH(QList<qint64>, earlier);
        QFETCH(QString, pageStr);
        QFETCH(bool, end);
        queue(answer({1}, earlier, hasNextPage, pageStr));
        runTask(m_model->init());
        QCOMPARE(m_model->hasReachedEnd(), end);
        // The model's own verdict, not the forum's flag: in the second and third rows the forum
        // says true and the model false.
        QCOMPARE(m_model->hasNextPage(), !end);
    }

    void aRepeatedReminderIsKeptOnce()
    {
        queue(answer({1, 2}, {3}, true, QStringLiteral("p2")));
        // Overlaps the first page in both lists: 2 is repeated among the new ones and 3 among the
        // earlier ones.
        queue(answer({2, 4}, {3, 5}, false, QString()));
        runTask(m_model->init());
        runTask(m_model->loadMore());
        // The first occurrence keeps its place, and unseen ids go to the end.
        QCOMPARE(idsOf(m_model->newFollowers()), (QList<qint64>{1, 2, 4}));
        QCOMPARE(idsOf(m_model->historyFollowers()), (QList<qint64>{3, 5}));
        // A reminder in both lists stays in both.
        QCOMPARE(MessageFollowerListViewModel::mergeFollowers(m_model->newFollowers(),
                                                              m_model->historyFollowers())
                     .size(),
                 5);
    }

    void mutualFollowsOfBothLists()
    {
        OrderedJson result{{"hasNextPage", false},
                           {"newList", OrderedJson::array({reminder(1, true), reminder(2)})},
                           {"hisList", OrderedJson::array({reminder(1, true), reminder(3, true)})}};
        // The service also accepts this envelope, with "code" and "data" in place of "status" and
        // "result".
        queue(FakeHttpResponse::json(OrderedJson{{"code", 200}, {"data", result}}));
        runTask(m_model->init());
        // The lists are counted separately: reminder 1 counts twice, reminder 3 once and reminder
        // 2 not at all, which gives 3.
        QCOMPARE(m_model->mutualFollowCount(), 3);
    }

    // Which sentence a failure gives, and what stays.
    void failures_data()
    {
        // "held" is the number of reminders left after the failure, and "fullPage" says whether
        // the error takes the place of the list.
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("held");
        QTest::addColumn<bool>("fullPage");
        QTest::newRow("first load")
            << "init" << MessageFollowerListViewModel::initialLoadFailed << 0 << true;
        QTest::newRow("refresh") << "refresh" << MessageFollowerListViewModel::refreshFailed << 2
                                 << false;
        QTest::newRow("further page")
            << "loadMore" << MessageFollowerListViewModel::loadMoreFailed << 2 << false;
    }

    void failures()
    {
        QFETCH(QString, step);
        QFETCH(QString, message);
        QFETCH(int, held);
        QFETCH(bool, fullPage);
        // The later steps need a loaded list first: one new and one earlier reminder, so two held.
        if (step != QLatin1String("init")) {
            queue(answer({1}, {2}, true, QStringLiteral("p2")));
            runTask(m_model->init());
        }
        // A mistyped required field fails the whole page.
        OrderedJson broken = reminder(9);
        // A string where a number is expected.
        broken["uid"] = "9";
        queue(FakeHttpResponse::json(OrderedJson{
            {"status", 200},
            {"result", {{"hasNextPage", true}, {"newList", OrderedJson::array({broken})}}}}));
        ignoreFailureLog();
        // The "init" row calls refresh() as well. Nothing has been loaded yet, so its failure must
        // be reported as a failed first load.
        if (step == QLatin1String("loadMore")) {
            runTask(m_model->loadMore());
        } else {
            runTask(m_model->refresh());
        }
        QCOMPARE(m_model->errorMessage(), message);
        QCOMPARE(m_model->itemCount(), held);
        QCOMPARE(m_model->hasInitialLoadError(), fullPage);
        // error() is set for a failed first load; with a list on screen the sentence alone reports
        // the failure.
        QCOMPARE(m_model->error().has_value(), fullPage);
        QVERIFY(!m_model->isBusy());
        if (held > 0) {
            // The cursor must survive, so that the next loadMore() asks for the same page again.
            QCOMPARE(m_model->nextCursor(), QStringLiteral("p2"));
            QVERIFY(!m_model->hasReachedEnd());
        }
        // The next good answer clears the sentence.
        queue(answer({1}, {2}, false, QString()));
        // The answer repeats ids 1 and 2, so a refresh over the two held reminders still ends with
        // two, not four.
        runTask(fullPage ? m_model->retryInitialLoad() : m_model->refresh());
        QCOMPARE(m_model->errorMessage(), std::nullopt);
        QCOMPARE(m_model->itemCount(), 2);
    }

    void oneLoadAtATime()
    {
        m_followers->addReminders(1, 30, QStringLiteral("vizu.test"));
        // The load begins with the call, before anything waits for the task, as the next check
        // shows.
        auto first = m_model->init();
        QVERIFY(m_model->isLoading());
        // Both calls find a load running and finish without a request of their own.
        runTask(m_model->refresh());
        runTask(m_model->loadMore());
        runTask(std::move(first));
        // Counted after the first load has ended, so a request put off until then would show up
        // too.
        QCOMPARE(requests(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMessageFollowerListViewModel)
#include "test_message_follower_list_view_model.moc"
