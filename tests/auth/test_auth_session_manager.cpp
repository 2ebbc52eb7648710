/*
 * Checks the login session on top of the cookie jar: a manager loads the jar from a secure store
 * with initialize, replaces it with saveLoginCookieEntries, drops it with clearLoginCookies, and
 * answers which cookies a URL may receive. The tests watch three things together: the state in
 * memory, the text in the store and the changed signal. Stores that fail or answer late show what
 * a half-finished operation leaves behind. A second manager over the same store plays the part of
 * the next program start.
 */
#include "auth/auth_session_manager.h"
#include "auth/secure_auth_cookie_persistence.h"
#include "platform/in_memory_secure_store.h"
#include "support/deferred_secure_store.h"
#include "support/manual_clock.h"
#include "support/task_runner.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Tests write and read the store under the same key as the persistence code, so they can plant a
// stored login and look at what was saved.
const QString key = SecureAuthCookiePersistence::storageKey;

ForumEndpoints endpoints()
{
    return ForumEndpoints::forDomain(QStringLiteral("https"), QStringLiteral("vizu.com"),
                                     QUrl(QStringLiteral("https://api.pelorand.app")));
}

// The domain has no default here because the manager keeps only cookies of the forum's domain; one
// without a domain is dropped on loading.
AuthCookieEntry entry(const QString& name, const QString& value, const QString& domain,
                      const QString& path = QStringLiteral("/"), bool secure = false)
{
    AuthCookieEntry e;
    e.name = name;
    e.value = value;
    e.domain = domain;
    e.path = path;
    e.isSecure = secure;
    return e;
}

} // namespace

class TestAuthSessionManager final : public QObject {
    Q_OBJECT

private:
    // Managers follow this clock as tests move it forward. init() does not reset it, so expiry
    // times have to be set relative to nowMs().
    ManualClock m_clock;
    // Shared ownership lets two managers in one test use the same store, which is how a restart is
    // imitated.
    std::shared_ptr<InMemorySecureStore> m_store;

    // The manager comes back not yet loaded; a test has to run initialize() before it sees a
    // stored login.
    std::unique_ptr<AuthSessionManager> makeManager(const ForumEndpoints& e = endpoints())
    {
        return std::make_unique<AuthSessionManager>(e, m_store, m_clock);
    }

    // A signed-in manager holding a forum cookie, a sub-host cookie, a secure one and a
    // path-scoped one.
    std::unique_ptr<AuthSessionManager> signedIn(const ForumEndpoints& e = endpoints())
    {
        // No initialize() is needed: a save signs the manager in by itself.
        auto manager = makeManager(e);
        const QString domain = e.forumDomain;
        runTask(manager->saveLoginCookieEntries({
            entry(QStringLiteral("u"), QStringLiteral("1"), QLatin1Char('.') + domain),
            entry(QStringLiteral("token"), QStringLiteral("2"), QStringLiteral("bbs.") + domain),
            entry(QStringLiteral("sid"), QStringLiteral("3"), domain, QStringLiteral("/"), true),
            entry(QStringLiteral("deep"), QStringLiteral("4"), domain, QStringLiteral("/api")),
        }));
        return manager;
    }

private Q_SLOTS:
    // A fresh store for each test, which also clears the failure switches a previous test turned
    // on.
    void init() { m_store = std::make_shared<InMemorySecureStore>(); }

    void loadsTheStoredForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("activeHeader");
        // A null string means that the key is never written, as opposed to the next row, where
        // blanks are stored.
        QTest::newRow("nothing stored") << QString() << false << QString();
        QTest::newRow("blanks") << QStringLiteral("   ") << false << QString();
        QTest::newRow("raw header") << QStringLiteral("u=1; us=2") << true << "u=1; us=2";
        // A line break would end the Cookie header and start another one, so the whole text is
        // refused and not just cut at the break.
        QTest::newRow("raw header with a line break")
            << QStringLiteral("u=1\r\nX-Evil: 1") << false << QString();
        // Loading filters by the forum's domain. The cookie of the other site goes, and so does
        // the one without a domain, though the jar itself would match that one to any host.
        QTest::newRow("structured, third-party cookie dropped")
            << QStringLiteral("[{\"name\":\"u\",\"value\":\"1\",\"domain\":\"vizu.com\"},"
                              "{\"name\":\"ad\",\"value\":\"2\",\"domain\":\"ads.example\"},"
                              "{\"name\":\"anywhere\",\"value\":\"3\"}]")
            << true << "u=1";
    }

    void loadsTheStoredForms()
    {
        QFETCH(QString, stored);
        QFETCH(bool, loggedIn);
        QFETCH(QString, activeHeader);
        if (!stored.isNull()) {
            m_store->setValue(key, stored);
        }
        auto manager = makeManager();
        QSignalSpy changed(manager.get(), &ChangeNotifier::changed);
        runTask(manager->initialize());
        QCOMPARE(manager->isLoggedIn(), loggedIn);
        QCOMPARE(manager->source(), loggedIn ? AuthCookieSource::login : AuthCookieSource::none);
        QCOMPARE(manager->activeCookieHeader(), activeHeader);
        // Listeners are told once that loading is over, even when it found no login.
        QCOMPARE(changed.size(), 1);
        // Every call answers the one load.
        runTask(manager->initialize());
        QCOMPARE(changed.size(), 1);
    }

    void unreadableStoreStartsSignedOut()
    {
        // A good login is in the store, so being signed out below can only come from the failed
        // read.
        m_store->setValue(key, QStringLiteral("u=1"));
        m_store->setFailReads(true);
        auto manager = makeManager();
        // This has to be set before the read, and the test fails if the warning never comes. The
        // error itself does not leave initialize().
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to read the stored login")));
        runTask(manager->initialize());
        QVERIFY(!manager->isLoggedIn());
        QCOMPARE(manager->getCookieHeaderForUriSync(QUrl(QStringLiteral("https://bbs.vizu.com/"))),
                 QString());
    }

    void savesAndAnnounces()
    {
        auto manager = signedIn();
        QVERIFY(manager->isLoggedIn());
        // Read from the store directly, so the check covers what was written and not just what the
        // manager remembers.
        const AuthCookieJar stored = AuthCookieJar::fromPersistedValue(m_store->value(key));
        QCOMPARE(stored, manager->cookieJar());
        QCOMPARE(stored.entries().size(), 4);
        // Jar order: bbs.vizu.com sorts before vizu.com, so token leads. Within vizu.com the
        // longer path /api puts deep next, and sid and u follow by name.
        QCOMPARE(manager->activeCookieHeader(), QStringLiteral("token=2; deep=4; sid=3; u=1"));

        // Listeners hear of a save even when nothing changed.
        QSignalSpy changed(manager.get(), &ChangeNotifier::changed);
        runTask(manager->saveLoginCookieEntries(manager->cookieJar().entries()));
        QCOMPARE(changed.size(), 1);
    }

    // The keychain answers on a later turn; the stored form made for the call must last until
    // then.
    void savesIntoAStoreThatAnswersLater()
    {
        auto deferred = std::make_shared<DeferredSecureStore>();
        AuthSessionManager manager(endpoints(), deferred, m_clock);
        runTask(manager.saveLoginCookieEntries(
            {entry(QStringLiteral("u"), QStringLiteral("1"), QStringLiteral(".vizu.com"))}));
        QVERIFY(manager.isLoggedIn());
        QCOMPARE(AuthCookieJar::fromPersistedValue(deferred->stored.value(key)),
                 manager.cookieJar());

        // A second manager reading the same store shows that the complete text arrived, not just
        // that the first one believes so.
        AuthSessionManager next(endpoints(), deferred, m_clock);
        runTask(next.initialize());
        QCOMPARE(next.activeCookieHeader(), QStringLiteral("u=1"));
        runTask(next.clearLoginCookies());
        QCOMPARE(deferred->stored.value(key), std::nullopt);
    }

    void savingOnlyOtherSitesCookiesSignsOut()
    {
        auto manager = signedIn();
        QSignalSpy changed(manager.get(), &ChangeNotifier::changed);
        // The first entry belongs to another site and the second has a blank name, so nothing is
        // left to save. An empty result counts as signing out: the stored login is deleted and
        // listeners hear of it once.
        runTask(manager->saveLoginCookieEntries(
            {entry(QStringLiteral("ad"), QStringLiteral("1"), QStringLiteral("ads.example")),
             entry(QStringLiteral("  "), QStringLiteral("2"), QStringLiteral("vizu.com"))}));
        QVERIFY(!manager->isLoggedIn());
        QCOMPARE(m_store->value(key), std::nullopt);
        QCOMPARE(changed.size(), 1);
    }

    void failedSaveKeepsThePreviousLogin()
    {
        auto manager = signedIn();
        const AuthCookieJar before = manager->cookieJar();
        QSignalSpy changed(manager.get(), &ChangeNotifier::changed);
        m_store->setFailWrites(true);
        // The error reaches the caller, and the checks below show that the jar in memory changes
        // only after a successful write. Otherwise the session would hold a login that is gone
        // after a restart.
        QVERIFY_THROWS_EXCEPTION(
            SecureStoreException,
            runTask(manager->saveLoginCookieEntries(
                {entry(QStringLiteral("u"), QStringLiteral("9"), QStringLiteral("vizu.com"))})));
        QCOMPARE(manager->cookieJar(), before);
        QVERIFY(manager->isLoggedIn());
        QCOMPARE(changed.size(), 0);
    }

    void clearSignsOutAndDeletes()
    {
        auto manager = signedIn();
        QSignalSpy changed(manager.get(), &ChangeNotifier::changed);
        runTask(manager->clearLoginCookies());
        QVERIFY(!manager->isLoggedIn());
        QCOMPARE(manager->activeCookieHeader(), QString());
        QCOMPARE(m_store->value(key), std::nullopt);
        QCOMPARE(changed.size(), 1);
    }

    void failedDeleteStillSignsOutAndLeavesNoLoginBehind()
    {
        auto manager = signedIn();
        QSignalSpy changed(manager.get(), &ChangeNotifier::changed);
        // Only deletes fail; writes still work.
        m_store->setFailDeletes(true);
        // Signing out goes the other way from saving: the caller gets the error, but memory is
        // cleared and listeners are told all the same, so no more cookies are sent.
        QVERIFY_THROWS_EXCEPTION(SecureStoreException, runTask(manager->clearLoginCookies()));
        QVERIFY(!manager->isLoggedIn());
        QVERIFY(manager->cookieJar().isEmpty());
        QCOMPARE(manager->getCookieHeaderForUriSync(QUrl(QStringLiteral("https://bbs.vizu.com/"))),
                 QString());
        QCOMPARE(changed.size(), 1);

        // The next start finds no login.
        auto next = makeManager();
        runTask(next->initialize());
        QVERIFY(!next->isLoggedIn());
    }

    void headerRules_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        // Over the forum's own scheme a forum host gets the whole jar in jar order, without
        // matching single cookies. token is sent although it belongs to bbs, and deep although the
        // path is not under /api.
        QTest::newRow("forum domain") << "https://vizu.com/"
                                      << "token=2; deep=4; sid=3; u=1";
        QTest::newRow("sub-host, other cookie domains too") << "https://my.vizu.com/x"
                                                            << "token=2; deep=4; sid=3; u=1";
        QTest::newRow("host letter case") << "https://BBS.Vizu.Com/"
                                          << "token=2; deep=4; sid=3; u=1";
        // The forum is set up for https, so plain http falls back to matching cookie by cookie.
        // sid is secure and drops out; deep leads with the longest path, then token with the
        // longer domain, then u.
        QTest::newRow("forum host over http, matching rules only") << "http://bbs.vizu.com/api/1"
                                                                   << "deep=4; token=2; u=1";
        // The name ends in the forum's domain but without a dot before it, so it is an outside
        // host and gets nothing.
        QTest::newRow("lookalike host") << "https://evilvizu.com/"
                                        << "";
        QTest::newRow("outside host") << "https://cdn.example/"
                                      << "";
    }

    void headerRules()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        auto manager = signedIn();
        QCOMPARE(manager->getCookieHeaderForUriSync(QUrl(url)), expected);
    }

    void secureCookiesNeverGoOverPlainHttp()
    {
        // The forum itself is reached over http (as in development).
        ForumEndpoints plain = endpoints();
        plain.scheme = QStringLiteral("http");
        auto manager = signedIn(plain);
        // With http as the forum's scheme the host gets the whole jar again, less the secure sid.
        // deep shows that this is not the matching rule, which would leave it out for the path /.
        QCOMPARE(manager->getCookieHeaderForUriSync(QUrl(QStringLiteral("http://bbs.vizu.com/"))),
                 QStringLiteral("token=2; deep=4; u=1"));
    }

    void expiredCookiesAreNotSent()
    {
        auto manager = makeManager();
        AuthCookieEntry shortLived =
            entry(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("vizu.com"));
        shortLived.expiresDateMs = m_clock.nowMs() + 1000;
        runTask(manager->saveLoginCookieEntries(
            {shortLived,
             entry(QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("vizu.com"))}));
        const QUrl url(QStringLiteral("https://bbs.vizu.com/"));
        QCOMPARE(manager->getCookieHeaderForUriSync(url), QStringLiteral("a=1; b=2"));
        // One millisecond past the expiry, because a cookie is still valid at the exact moment.
        // Nothing is saved or loaded in between, so expiry is judged when the header is built.
        m_clock.advanceMs(1001);
        QCOMPARE(manager->getCookieHeaderForUriSync(url), QStringLiteral("b=2"));
    }

    void rawHeaderGoesOnlyToForumHosts()
    {
        m_store->setValue(key, QStringLiteral("u=1; us=2"));
        auto manager = makeManager();
        runTask(manager->initialize());
        // The jar alone can't match a raw header to a URL, so the manager decides by host and
        // scheme and sends the text whole.
        QCOMPARE(manager->getCookieHeaderForUriSync(QUrl(QStringLiteral("https://bbs.vizu.com/"))),
                 QStringLiteral("u=1; us=2"));
        // A raw header doesn't tell which of its cookies are secure, so none of it goes over http
        // when the forum uses https.
        QCOMPARE(manager->getCookieHeaderForUriSync(QUrl(QStringLiteral("http://bbs.vizu.com/"))),
                 QString());
        QCOMPARE(manager->getCookieHeaderForUriSync(QUrl(QStringLiteral("https://cdn.example/"))),
                 QString());
    }

    void signedOutSendsNothing()
    {
        auto manager = makeManager();
        runTask(manager->initialize());
        QCOMPARE(manager->getCookieHeaderForUriSync(QUrl(QStringLiteral("https://bbs.vizu.com/"))),
                 QString());
    }
};

// Supplies a main() without a GUI; the generated moc code below needs the complete class above it.
QTEST_GUILESS_MAIN(TestAuthSessionManager)
#include "test_auth_session_manager.moc"
