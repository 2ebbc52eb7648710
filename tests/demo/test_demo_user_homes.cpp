/*
 * Opens homes on the demo forum by euid or by puid and checks the card, the first page of threads
 * and of replies, and that a second read agrees with the first. The data function takes ids and
 * names from the same demo builders that fill other parts of the forum, so a person shown there
 * without a matching home fails a row. An empty nickname marks a row whose id must answer 404.
 */
#include "demo_followers.h"
#include "demo_messages.h"
#include "demo_owned_threads.h"
#include "demo_threads.h"
#include "demo_user_homes.h"
#include "network/http_status_exception.h"
#include "services/user_home/user_home_service.h"
#include "support/fake_follower_routes.h"
#include "support/fake_forum_fixture.h"
#include "support/task_runner.h"

#include <QTest>

// Every person the demo shows opens a home whose card and lists read through the program's own
// service; an id the demo never shows answers 404.
class TestDemoUserHomes final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_forum.start());
        registerDemoUserHomes(m_forum.server(), m_forum.endpoints().forumDomain);
    }

    void cleanupTestCase() { FakeForumFixture::endRequests(m_forum.client()); }

    void homes_data()
    {
        // Qt Test runs initTestCase before it asks for the rows, so the forum has already started
        // when its domain is read here.
        const QString domain = m_forum.endpoints().forumDomain;
        QTest::addColumn<bool>("byEuid");
        QTest::addColumn<QString>("id");
        // Empty when the id answers 404.
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<bool>("isSelf");

        const FakeThreadAuthor own = demoAccountAuthor(domain);
        QTest::newRow("own thread's author") << true << own.euid << own.name << true;
        const FakeThread& thread = demoThreads(domain).first();
        QTest::newRow("demo thread's author")
            << true << thread.author.euid << thread.author.name << false;
        const FakeThreadReply& reply = thread.replies.last();
        QTest::newRow("demo reply's author")
            << false << reply.author.puid << reply.author.name << false;
        QTest::newRow("long thread's replier")
            << false << QStringLiteral("20000002") << QStringLiteral("网友2") << false;

        // A local copy filled only to look up ids and names; it is not registered with the server,
        // which has just the user home routes. The row below needs at least six conversations.
        FakeMessageState messages;
        fillDemoMessages(messages, domain);
        const FakeMessageState::Conversation& partner = messages.conversations.at(5);
        QTest::newRow("conversation partner")
            << false << QString::number(partner.puid) << partner.nickName << false;
        QTest::newRow("long conversation's partner")
            << false << QString::number(demoLongConversationPuid) << QStringLiteral("老朋友")
            << false;
        // The signed-in account reached by puid must be recognised as the reader's own, just as it
        // is by euid in the first row.
        QTest::newRow("own puid in conversations")
            << false << QString::number(messages.loginPuid) << own.name << true;

        FakeFollowerState followers;
        fillDemoFollowers(followers, domain);
        // Takes the twenty-first reminder, so the demo followers must number at least 21.
        const nlohmann::ordered_json& follower = followers.reminders.at(20);
        QTest::newRow("follower") << false << QString::number(follower.at("uid").get<qint64>())
                                  << QString::fromStdString(follower.at("username")) << false;

        QTest::newRow("unknown puid") << false << QStringLiteral("99999999") << QString() << false;
        QTest::newRow("unknown euid")
            << true << QStringLiteral("9999999999999") << QString() << false;
    }

    void homes()
    {
        QFETCH(bool, byEuid);
        QFETCH(QString, id);
        QFETCH(QString, nickname);
        QFETCH(bool, isSelf);
        UserHomeService service(m_forum.client());
        const AuthorIdentity identity =
            byEuid ? AuthorIdentity::euid(id) : AuthorIdentity::puid(id);
        if (nickname.isEmpty()) {
            try {
                // Reading an unknown id must throw. If it returns, QFAIL reports it; an exception
                // of another type is not caught here and fails the row as well.
                runTask(service.getAuthorHomeByIdentity(identity));
                QFAIL("an unknown id read a home");
            } catch (const HttpStatusException& failure) {
                QCOMPARE(failure.statusCode(), 404);
            }
            return;
        }
        const UserHome home = runTask(service.getAuthorHomeByIdentity(identity));
        QCOMPARE(home.nickname, nickname);
        QCOMPARE(home.isSelf, isSelf);
        // Only rows that asked by another person's puid can compare it: an euid is a different id,
        // and the own home is left out.
        if (!byEuid && !isSelf) {
            QCOMPARE(QString::number(home.puid), id);
        }
        // The lists answer for the euid the page gave, and the same id gives the same home.
        const auto threads = runTask(service.loadThreadsPage(home.euid, 1, ThreadListType::post));
        // The first page must be full, so each demo home needs at least one page's worth of
        // threads, and likewise of replies below.
        QCOMPARE(threads.rawCount, qint64(UserHomeService::threadsPageSize));
        const auto replies = runTask(service.loadRepliesPage(home.euid, QStringLiteral("0"), 1));
        QCOMPARE(replies.rawCount, qint64(UserHomeService::repliesPageSize));
        // Asks for everything a second time: a home whose euid or threads changed between requests
        // would fail here, even if each answer were valid alone.
        const UserHome again = runTask(service.getAuthorHomeByIdentity(identity));
        QCOMPARE(again.euid, home.euid);
        QCOMPARE(runTask(service.loadThreadsPage(home.euid, 1, ThreadListType::post)).threads,
                 threads.threads);
    }
};

QTEST_GUILESS_MAIN(TestDemoUserHomes)
#include "test_demo_user_homes.moc"
