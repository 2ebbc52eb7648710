/*
 * Checks how a write request gets its cookie header and CSRF token, using a fake forum. A data row
 * names the stored cookies; they go into an AuthSessionManager, and WriteRequestContext::prepare
 * then either returns a context or calls the failure callback. Both endings are flattened into one
 * outcome string. The cookie jar and the number of root page fetches are compared afterwards,
 * which shows whether a missing token was looked for and what was kept. The cookie header parser
 * is tested separately on plain strings.
 */
#include "auth/auth_session_manager.h"
#include "auth/bbs_community_cookie_bootstrap_service.h"
#include "platform/in_memory_secure_store.h"
#include "services/composer/write_request_context.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_session_routes.h"
#include "support/task_runner.h"

#include <QTest>

#include <stdexcept>

namespace {

const QString kCookieMissing = QStringLiteral("缺少 Cookie");

// Thrown by the failure callback, so the test can tell a refusal by prepare from other exceptions.
// The text is held as UTF-8 and read back with fromStdString.
struct Failed : std::runtime_error {
    explicit Failed(const QString& message)
        : std::runtime_error(message.toStdString())
    {}
};

// "name=value" entries on the forum domain; "web:" in front puts one on the forum web site.
QList<AuthCookieEntry> entries(const QStringList& pairs)
{
    QList<AuthCookieEntry> result;
    // The pair is taken by value because the prefix is cut off it below.
    for (QString pair : pairs) {
        AuthCookieEntry entry;
        entry.domain = QStringLiteral("vizu.test");
        if (pair.startsWith(QLatin1String("web:"))) {
            entry.domain = QStringLiteral("bbs.vizu.test");
            pair = pair.mid(4);
        }
        entry.name = pair.section(QLatin1Char('='), 0, 0);
        // Takes the rest after the first "=", untrimmed: "csrfToken= t1 " gives the value " t1 ",
        // so the blanks reach the code under test.
        entry.value = pair.section(QLatin1Char('='), 1);
        result.append(entry);
    }
    return result;
}

} // namespace

class TestWriteRequestContext final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_forum.reset();
        // Qt Test runs init before each data row, so a root page replaced by one row is set up
        // again for the next. Installing has to follow the reset.
        FakeSessionRoutes::install(m_forum.server(), m_forum.endpoints());
    }

    void buildsTheContext_data()
    {
        QTest::addColumn<QStringList>("stored");
        // The root page sets the token for a signed-in visitor.
        QTest::addColumn<bool>("rootSetsToken");
        // "error: <sentence>" or the cookie header and the token.
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("storedAfter");
        QTest::addColumn<int>("rootFetches");

        const QStringList login{QStringLiteral("u=1001")};
        // The blanks around t1 are gone from both the header and the token. A usable token in the
        // jar means no root page fetch.
        QTest::newRow("token in the jar")
            << QStringList{QStringLiteral("web:csrfToken= t1 "), QStringLiteral("u=1001")} << true
            << QStringLiteral("csrfToken=t1; u=1001 | t1")
            << QStringList{QStringLiteral("csrfToken"), QStringLiteral("u")} << 0;
        // A token of blanks counts as missing, so the root page is fetched once and its cookies
        // join both the header and the jar.
        QTest::newRow("blank token, enrichment brings one and it is stored")
            << QStringList{QStringLiteral("web:csrfToken= "), QStringLiteral("u=1001")} << true
            << QStringLiteral("bbs_visit=1; csrfToken=demo-csrf-3f9a; bbs_token=demo-token-6c1d; "
                              "u=1001 | demo-csrf-3f9a")
            << QStringList{QStringLiteral("bbs_token"), QStringLiteral("bbs_visit"),
                           QStringLiteral("csrfToken"), QStringLiteral("u")}
            << 1;
        // Cookie names are matched by exact case: csrftoken does not count, one fetch is made, and
        // the page brings no token either.
        QTest::newRow("a name in another case is no token")
            << QStringList{QStringLiteral("csrftoken=t"), QStringLiteral("u=1001")} << false
            << QStringLiteral("error: 当前登录态缺少 csrfToken，请重新登录后再试。")
            << QStringList{QStringLiteral("csrftoken"), QStringLiteral("u")} << 1;
        // The page does set bbs_visit, yet the jar still holds only u: cookies from a fetch
        // without a token are dropped.
        QTest::newRow("enrichment brings no token: nothing stored")
            << login << false
            << QStringLiteral("error: 当前登录态缺少 csrfToken，请重新登录后再试。")
            << QStringList{QStringLiteral("u")} << 1;
        // Without cookies prepare fails before any fetch, using the sentence passed in through
        // messages.
        QTest::newRow("signed out")
            << QStringList() << true << QStringLiteral("error: ") + kCookieMissing << QStringList()
            << 0;
    }

    void buildsTheContext()
    {
        QFETCH(QStringList, stored);
        QFETCH(bool, rootSetsToken);
        QFETCH(QString, expected);
        QFETCH(QStringList, storedAfter);
        QFETCH(int, rootFetches);
        if (!rootSetsToken) {
            // Replaces the root page from init with one that sets a visit cookie but no token.
            m_forum.server().setResponse(
                "GET", m_forum.endpoints().forumWebHost, QStringLiteral("/"),
                FakeHttpResponse::html("<p>论坛</p>").addCookie("bbs_visit=1; Path=/"));
        }
        AuthSessionManager session(m_forum.endpoints(), std::make_shared<InMemorySecureStore>());
        // Nothing is saved for an empty list, which leaves the session signed out.
        if (!stored.isEmpty()) {
            runTask(session.saveLoginCookieEntries(entries(stored)));
        }
        BbsCommunityCookieBootstrapService bootstrap(m_forum.endpoints());
        WriteRequestContext::Messages messages;
        messages.missingCookie = kCookieMissing;
        QString outcome;
        try {
            // The callback throws instead of returning; the exception passes through the task and
            // runTask to the catch below.
            const WriteRequestContext context = runTask(WriteRequestContext::prepare(
                session, bootstrap,
                m_forum.endpoints().url(m_forum.endpoints().forumWebHost, QStringLiteral("/x")),
                messages, [](const QString& message) { throw Failed(message); }));
            outcome = context.cookieHeader + QStringLiteral(" | ") + context.csrfToken;
        } catch (const Failed& error) {
            outcome = QStringLiteral("error: ") + QString::fromStdString(error.what());
        }
        QCOMPARE(outcome, expected);
        QStringList names;
        for (const AuthCookieEntry& entry : session.cookieJar().entries()) {
            names.append(entry.name);
        }
        // The expected lists are in sorted order, so the order inside the jar does not matter
        // here.
        names.sort();
        QCOMPARE(names, storedAfter);
        QCOMPARE(m_forum.server()
                     .findRequests(m_forum.endpoints().forumWebHost, QStringLiteral("/"))
                     .size(),
                 rootFetches);
    }

    void readsTheTokenFromACookieHeader_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("token");
        // The first csrfToken is empty and is passed over; the search goes on to the later one,
        // whose value is trimmed to t2.
        QTest::newRow("second pair has the value")
            << QStringLiteral("csrfToken=; a=1; csrfToken= t2 ") << QStringLiteral("t2");
        QTest::newRow("other letter case") << QStringLiteral("csrftoken=t") << QString();
        // The text before the first "=" is empty, so this piece has no name and csrfToken is not
        // found inside it.
        QTest::newRow("piece starting with =") << QStringLiteral("=csrfToken=t; b=2") << QString();
        // The name is trimmed before it is compared, and the value keeps its own "=".
        QTest::newRow("spaces around the name")
            << QStringLiteral(" csrfToken =v=w") << QStringLiteral("v=w");
        QTest::newRow("none") << QString() << QString();
    }

    void readsTheTokenFromACookieHeader()
    {
        QFETCH(QString, header);
        QFETCH(QString, token);
        // A missing value is turned into an empty string, which is what the rows without a token
        // expect.
        QCOMPARE(WriteRequestContext::extractCookieValueFromHeader(header).value_or(QString()),
                 token);
    }
};

QTEST_GUILESS_MAIN(TestWriteRequestContext)
#include "test_write_request_context.moc"
