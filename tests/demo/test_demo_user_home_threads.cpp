#include "demo_user_homes.h"
#include "services/thread/thread_detail_service.h"
#include "support/signed_in_forum.h"
#include "support/task_runner.h"

#include <QTest>

#include <algorithm>

// The threads listed on the demo's user homes open as thread pages, with the listed replies on
// their floors; a tid listed nowhere still answers the forum's 404.
class TestDemoUserHomeThreads final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<SignedInForum> m_signedIn;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_forum.start());
        m_signedIn = std::make_unique<SignedInForum>(m_forum);
        registerDemoUserHomes(m_forum.server(), m_forum.endpoints().forumDomain);
    }

    void cleanupTestCase()
    {
        FakeForumFixture::endRequests(m_forum.client());
        m_forum.reset();
        m_signedIn.reset();
    }

    void listedThreadsOpen_data()
    {
        QTest::addColumn<QString>("tid");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("replyPid");
        // The own home (the first account filled): its first thread holds its first reply.
        QTest::newRow("own thread") << "5010000"
                                    << "演示账号的第1个主贴"
                                    << "5011000";
        QTest::newRow("recommend") << "5010500"
                                   << "推荐过的好帖 1"
                                   << "";
        QTest::newRow("last favourite") << "8100060"
                                        << "收藏的好帖 61"
                                        << "";
    }

    void listedThreadsOpen()
    {
        QFETCH(QString, tid);
        QFETCH(QString, title);
        QFETCH(QString, replyPid);
        ThreadDetailService service(m_forum.client());
        const auto result = runTask(service.getThreadDetail(tid, 1, std::nullopt, true));
        QVERIFY(result.isSuccess());
        QCOMPARE(result.data().thread.title, title);
        if (!replyPid.isEmpty()) {
            const QList<SingleReplyFloor>& replies = result.data().replies;
            const auto reply =
                std::find_if(replies.begin(), replies.end(),
                             [&](const SingleReplyFloor& floor) { return floor.pid == replyPid; });
            QVERIFY(reply != replies.end());
            // Its pictures show on the page in place of the list's "[多图]".
            QVERIFY(!reply->content.contains(QStringLiteral("[多图]")));
            QCOMPARE(reply->content.count(QStringLiteral("<img")), 3);
        }
    }

    void unlistedTidAnswers404()
    {
        ThreadDetailService service(m_forum.client());
        const auto result = runTask(service.getThreadDetail(QStringLiteral("5999999"), 1));
        QVERIFY(!result.isSuccess());
    }
};

QTEST_GUILESS_MAIN(TestDemoUserHomeThreads)
#include "test_demo_user_home_threads.moc"
