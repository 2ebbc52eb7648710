/*
 * Tests how login cookies are gathered from a web view and kept per session. Captures go through a
 * fake cookie manager, which answers from a real mirror and can pause or fail, into the store's
 * jar. Collecting all cookies asks the manager again for a list of addresses and merges the
 * answers over the jar. Freezing stops further captures, and a reset starts a new session with
 * nothing recorded. The tests with a paused manager start captures without waiting for them,
 * change the state, then release the answers.
 */
#include "auth/browser_cookie_mirror.h"
#include "auth/web_login_cookie_store.h"
#include "support/manual_clock.h"
#include "support/task_runner.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

namespace {

// Shared by the mirror and the store, so both apply the same idea of which hosts belong to the
// forum.
ForumEndpoints endpoints()
{
    return ForumEndpoints::forDomain(QStringLiteral("https"), QStringLiteral("vizu.com"),
                                     QUrl(QStringLiteral("https://api.pelorand.app")));
}

// Builds a cookie without an expiry date, so moving the clock does not expire it.
QNetworkCookie cookie(const QByteArray& name, const QByteArray& value, const QString& domain,
                      const QString& path = QStringLiteral("/"))
{
    QNetworkCookie c(name, value);
    c.setDomain(domain);
    c.setPath(path);
    return c;
}

// The web view's cookies through a mirror; records what it was asked and can hold answers
// back until released.
class FakeCookieManager final : public QObject, public WebLoginCookieManager {
    Q_OBJECT

public:
    explicit FakeCookieManager(const Clock& clock)
        : mirror(endpoints(), clock)
    {}

    // Public so that a test can change the web view's cookies between two captures, or while one
    // is waiting.
    BrowserCookieMirror mirror;
    QList<QUrl> asked;
    bool hold = false;
    bool failDelete = false;
    QStringList failingHosts;

    QCoro::Task<QList<QNetworkCookie>> cookiesForUrl(const QUrl& url) override
    {
        // Noted before anything can fail or wait, so the list counts questions and not answers.
        asked.append(url);
        if (failingHosts.contains(url.host())) {
            throw std::runtime_error("cookie manager failed");
        }
        // Checked again after each wake-up, so a signal that comes while hold is set does not let
        // the answer through.
        while (hold) {
            auto released = qCoro(this, &FakeCookieManager::released);
            co_await std::move(released);
        }
        // The cookies are looked up after the wait. A held answer shows the mirror as it is on
        // release, not as it was when asked.
        co_return mirror.matchingCookies(url);
    }

    QCoro::Task<> deleteAllCookies() override
    {
        if (failDelete) {
            throw std::runtime_error("cookie manager failed");
        }
        auto deleting = mirror.deleteAllCookies();
        co_await std::move(deleting);
    }

    void release()
    {
        // Cleared before the signal: a waiting coroutine may resume inside the emit and would go
        // back to waiting if it still saw hold set.
        hold = false;
        Q_EMIT released();
    }

Q_SIGNALS:
    void released();
};

// Gives "name=value" texts in the order of the entries, so comparisons check the order as well.
QStringList names(const QList<AuthCookieEntry>& entries)
{
    QStringList result;
    for (const AuthCookieEntry& entry : entries) {
        result.append(entry.name + QLatin1Char('=') + entry.value);
    }
    return result;
}

const QUrl loginPage(QStringLiteral("https://passport.vizu.com/v2/login?pcPhone=1"));

} // namespace

class TestWebLoginCookieStore final : public QObject {
    Q_OBJECT

private:
    // Not reset between tests, so they may rely on time differences but not on an absolute time.
    ManualClock m_clock;
    std::unique_ptr<FakeCookieManager> m_manager;
    std::unique_ptr<WebLoginCookieStore> m_store;

private Q_SLOTS:
    void init()
    {
        // The manager comes first because the store is given a reference to it; cleanup() removes
        // them in the opposite order.
        m_manager = std::make_unique<FakeCookieManager>(m_clock);
        m_store = std::make_unique<WebLoginCookieStore>(*m_manager, endpoints(), m_clock);
    }

    void cleanup()
    {
        m_store.reset();
        m_manager.reset();
    }

    void mirrorKeepsOnlyForumCookies()
    {
        BrowserCookieMirror& mirror = m_manager->mirror;
        mirror.addCookie(cookie("u", "1", QStringLiteral(".vizu.com")));
        mirror.addCookie(cookie("token", "2", QStringLiteral("bbs.vizu.com")));
        mirror.addCookie(cookie("ad", "3", QStringLiteral(".ads.example")));
        // Contains the forum's domain, but at the front. What counts is how a domain ends, so this
        // cookie is dropped.
        mirror.addCookie(cookie("tracker", "4", QStringLiteral("vizu.com.ads.example")));
        // The same cookie as the first one once case is ignored, so it replaces the value "1"
        // instead of adding a third entry.
        mirror.addCookie(cookie("u", "5", QStringLiteral(".VIZU.com")));
        QCOMPARE(mirror.cookies().size(), 2);
        QCOMPARE(mirror.cookies().first().value(), QByteArray("5"));

        const auto forBbs = mirror.matchingCookies(QUrl(QStringLiteral("https://bbs.vizu.com/")));
        QCOMPARE(forBbs.size(), 2);
        // This host gets the cookie of the parent domain but not "token", which belongs to
        // bbs.vizu.com.
        QCOMPARE(mirror.matchingCookies(QUrl(QStringLiteral("https://my.vizu.com/"))).size(), 1);
        QVERIFY(mirror.matchingCookies(QUrl(QStringLiteral("https://ads.example/"))).isEmpty());

        // The empty value does not matter: a cookie is found by what identifies it, not by its
        // value.
        mirror.removeCookie(cookie("token", "", QStringLiteral("bbs.vizu.com")));
        QCOMPARE(mirror.cookies().size(), 1);
        int deleted = 0;
        // The handler lets the owner of the real cookies clear them too; it must run once per
        // deletion.
        mirror.setDeleteAllHandler([&deleted] { ++deleted; });
        runTask(mirror.deleteAllCookies());
        QVERIFY(mirror.cookies().isEmpty());
        QCOMPARE(deleted, 1);
    }

    void captureDropsThirdPartyCookies()
    {
        // A site that puts an outside cookie into the web view never gets it into the jar.
        QNetworkCookie foreign = cookie("ad", "1", QStringLiteral(".ads.example"));
        const QList<QNetworkCookie> answer = {cookie("u", "1", QStringLiteral(".vizu.com")),
                                              foreign};
        // Answers each question with the same list and bypasses the mirror, which would already
        // have removed the outside cookie. What is tested is the store's own filter.
        struct Direct final : WebLoginCookieManager {
            QList<QNetworkCookie> answer;
            QCoro::Task<QList<QNetworkCookie>> cookiesForUrl(const QUrl&) override
            {
                co_return answer;
            }
            QCoro::Task<> deleteAllCookies() override { co_return; }
        } direct;
        direct.answer = answer;
        WebLoginCookieStore store(direct, endpoints(), m_clock);
        runTask(store.captureCookiesForUri(loginPage));
        QCOMPARE(names(store.capturedJar().entries()), QStringList{QStringLiteral("u=1")});
        // Collecting asks about several addresses and gets the same two cookies each time; the
        // result still holds "u" once and the outside cookie not at all.
        QCOMPARE(names(runTask(store.getAllCookies())), QStringList{QStringLiteral("u=1")});
    }

    // The key tells pages apart for repeated captures. Scheme and host are lower-cased, an empty
    // path becomes "/", and the query is dropped.
    void captureKeys_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("key");
        QTest::newRow("no port, no path")
            << QUrl(QStringLiteral("HTTPS://Passport.Vizu.com")) << "https://passport.vizu.com/";
        QTest::newRow("explicit port") << QUrl(QStringLiteral("http://bbs.vizu.com:8080/a?x=1"))
                                       << "http://bbs.vizu.com:8080/a";
        // A port that is written out stays in the key even if it is the default, so this page and
        // the one without ":443" have different keys.
        QTest::newRow("default port named")
            << QUrl(QStringLiteral("https://bbs.vizu.com:443/a")) << "https://bbs.vizu.com:443/a";
    }

    void captureKeys()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, key);
        QCOMPARE(WebLoginCookieStore::captureKey(url), key);
    }

    void samePageIsCapturedOncePer800Ms()
    {
        m_manager->mirror.addCookie(cookie("u", "1", QStringLiteral(".vizu.com")));
        runTask(m_store->captureCookiesForUri(loginPage));
        // One millisecond inside the limit, so the next capture returns without asking the
        // manager.
        m_clock.advanceMs(799);
        runTask(m_store->captureCookiesForUri(loginPage));
        QCOMPARE(m_manager->asked.size(), 1);
        // Another port is another page.
        runTask(m_store->captureCookiesForUri(
            QUrl(QStringLiteral("https://passport.vizu.com:8443/v2/login"))));
        QCOMPARE(m_manager->asked.size(), 2);
        // Now 800 ms after the first capture, so the page is asked about again. The skipped
        // attempt at 799 ms did not restart the wait.
        m_clock.advanceMs(1);
        runTask(m_store->captureCookiesForUri(loginPage));
        QCOMPARE(m_manager->asked.size(), 3);
        QCOMPARE(names(m_store->capturedJar().entries()), QStringList{QStringLiteral("u=1")});
    }

    void ignoresAddressesThatAreNotWebPages_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("about") << QUrl(QStringLiteral("about:blank"));
        QTest::newRow("data") << QUrl(QStringLiteral("data:text/html,hi"));
        QTest::newRow("no host") << QUrl(QStringLiteral("https:///path"));
    }

    // Neither these addresses nor a missing one may reach the manager or leave a host behind for
    // later probing.
    void ignoresAddressesThatAreNotWebPages()
    {
        QFETCH(QUrl, url);
        runTask(m_store->captureCookiesForUri(url));
        runTask(m_store->captureCookiesForUri(std::nullopt));
        QVERIFY(m_manager->asked.isEmpty());
        QVERIFY(m_store->cookieHosts().isEmpty());
    }

    void recordsNormalisedHosts()
    {
        m_manager->mirror.addCookie(cookie("s", "1", QStringLiteral(".sub.vizu.com")));
        runTask(m_store->captureCookiesForUri(QUrl(QStringLiteral("https://SUB.vizu.com/"))));
        // An outside host is recorded as well. Its cookies are filtered separately, so recording
        // it does not let any into the jar.
        runTask(m_store->captureCookiesForUri(QUrl(QStringLiteral("https://cdn.example/x.js"))));
        QCOMPARE(m_store->cookieHosts(),
                 (QStringList{QStringLiteral("sub.vizu.com"), QStringLiteral("cdn.example")}));
        // Spaces around the name and the dot in front are removed. A space inside, or nothing left
        // after removing the dot, gives no host.
        QCOMPARE(WebLoginCookieStore::normalizeHost(QStringLiteral(" .Sub.Example ")),
                 QStringLiteral("sub.example"));
        QCOMPARE(WebLoginCookieStore::normalizeHost(QStringLiteral("a b.example")), std::nullopt);
        QCOMPARE(WebLoginCookieStore::normalizeHost(QStringLiteral(".")), std::nullopt);
    }

    void frozenStoreRecordsHostsButCapturesNothing()
    {
        m_manager->mirror.addCookie(cookie("u", "1", QStringLiteral(".vizu.com")));
        m_store->freezeCapturedCookies();
        QVERIFY(m_store->isFrozen());
        // The host is noted although nothing is asked, so that a later collection knows about it.
        runTask(m_store->captureCookiesForUri(QUrl(QStringLiteral("https://late.vizu.com/"))));
        QVERIFY(m_manager->asked.isEmpty());
        QVERIFY(m_store->capturedJar().isEmpty());
        QCOMPARE(m_store->cookieHosts(), QStringList{QStringLiteral("late.vizu.com")});

        // Collecting still probes, the recorded host last.
        const auto all = runTask(m_store->getAllCookies());
        QCOMPARE(names(all), QStringList{QStringLiteral("u=1")});
        // Six addresses that were not recorded here, starting with the bare domain, and then the
        // recorded one.
        QCOMPARE(m_manager->asked.size(), 7);
        QCOMPARE(m_manager->asked.first(), QUrl(QStringLiteral("https://vizu.com/")));
        QCOMPARE(m_manager->asked.last(), QUrl(QStringLiteral("https://late.vizu.com/")));

        // Lifts the freeze and forgets the hosts, so a new login does not probe addresses from the
        // previous one.
        m_store->resetSessionCapture();
        QVERIFY(!m_store->isFrozen());
        QVERIFY(m_store->cookieHosts().isEmpty());
    }

    // The freeze must also be honoured after the wait: the answer arrives, but it is too late for
    // the jar.
    void freezeWhileACaptureWaitsDropsIt()
    {
        m_manager->mirror.addCookie(cookie("u", "1", QStringLiteral(".vizu.com")));
        m_manager->hold = true;
        bool done = false;
        detachCapture(loginPage, &done);
        // The capture runs up to its first wait before detachCapture() returns, so the question
        // has already been asked.
        QCOMPARE(m_manager->asked.size(), 1);
        m_store->freezeCapturedCookies();
        m_manager->release();
        QTRY_VERIFY(done);
        QVERIFY(m_store->capturedJar().isEmpty());
    }

    void captureQueuedBeforeResetLeavesTheNewSessionAlone()
    {
        m_manager->mirror.addCookie(cookie("u", "1", QStringLiteral(".vizu.com")));
        m_manager->hold = true;
        bool first = false;
        bool second = false;
        detachCapture(loginPage, &first);
        // Runs after the first one, which is still waiting for the cookie manager.
        detachCapture(QUrl(QStringLiteral("https://bbs.vizu.com/")), &second);
        // The second capture has not asked yet; it waits its turn behind the first.
        QCOMPARE(m_manager->asked.size(), 1);
        m_store->resetSessionCapture();
        m_manager->release();
        QTRY_VERIFY(first && second);
        // Still one question: when its turn comes, the second capture finds that its session is
        // over and ends without asking. The first one's late answer is dropped as well.
        QCOMPARE(m_manager->asked.size(), 1);
        QVERIFY(m_store->capturedJar().isEmpty());
    }

    void capturesRunOneAfterAnother()
    {
        m_manager->mirror.addCookie(cookie("u", "1", QStringLiteral(".vizu.com")));
        m_manager->hold = true;
        bool first = false;
        bool second = false;
        detachCapture(loginPage, &first);
        detachCapture(QUrl(QStringLiteral("https://bbs.vizu.com/")), &second);
        QCOMPARE(m_manager->asked.size(), 1);
        // Changed while the first capture is held, so both captures read "2" once they are
        // released.
        m_manager->mirror.addCookie(cookie("u", "2", QStringLiteral(".vizu.com")));
        m_manager->release();
        QTRY_VERIFY(first && second);
        // Both captures did ask, one for each page, and the jar ends with a single entry for the
        // cookie they share.
        QCOMPARE(m_manager->asked.size(), 2);
        QCOMPARE(names(m_store->capturedJar().entries()), QStringList{QStringLiteral("u=2")});
    }

    // The jar starts with u=old and gone=1. Probing then finds u=new and token=t, so the fresh
    // value replaces the old one, while "gone" stays because probing adds and replaces but does
    // not remove.
    void probedCookiesWinOverCapturedOnes()
    {
        m_manager->mirror.addCookie(cookie("u", "old", QStringLiteral(".vizu.com")));
        m_manager->mirror.addCookie(cookie("gone", "1", QStringLiteral(".vizu.com")));
        runTask(m_store->captureCookiesForUri(loginPage));
        m_manager->mirror.addCookie(cookie("u", "new", QStringLiteral(".vizu.com")));
        m_manager->mirror.removeCookie(cookie("gone", "", QStringLiteral(".vizu.com")));
        m_manager->mirror.addCookie(cookie("token", "t", QStringLiteral("bbs.vizu.com")));
        // One host that fails must not spoil the collection; the others still deliver the cookies.
        m_manager->failingHosts = {QStringLiteral("passport.vizu.com")};
        const auto all = runTask(m_store->getAllCookies());
        QCOMPARE(names(all), (QStringList{QStringLiteral("token=t"), QStringLiteral("gone=1"),
                                          QStringLiteral("u=new")}));
        // The captured jar itself is left as it was.
        QCOMPARE(names(m_store->capturedJar().entries()),
                 (QStringList{QStringLiteral("gone=1"), QStringLiteral("u=old")}));
    }

    void clearAllCookies()
    {
        m_manager->mirror.addCookie(cookie("u", "1", QStringLiteral(".vizu.com")));
        runTask(m_store->captureCookiesForUri(loginPage));
        m_store->freezeCapturedCookies();

        m_manager->failDelete = true;
        // The error reaches the caller, and the store keeps its frozen state and its jar, so a
        // failed clearing does not look half done.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(m_store->clearAllCookies()));
        QVERIFY(m_store->isFrozen());
        QVERIFY(!m_store->capturedJar().isEmpty());

        m_manager->failDelete = false;
        // With the web view's cookies deleted, the session is reset too, which also lifts the
        // freeze.
        runTask(m_store->clearAllCookies());
        QVERIFY(!m_store->isFrozen());
        QVERIFY(m_store->capturedJar().isEmpty());
        QVERIFY(m_manager->mirror.cookies().isEmpty());
    }

private:
    // Starts a capture and returns while it may still be waiting. The flag is written when the
    // capture ends, so the caller must keep it alive until then, which the tests do by waiting for
    // it.
    void detachCapture(const QUrl& url, bool* done)
    {
        auto task = m_store->captureCookiesForUri(url);
        // The task and the pointer are parameters, not captures: parameters are kept in the
        // coroutine's frame, while the lambda object is gone once this statement ends.
        [](QCoro::Task<> capture, bool* flag) -> QCoro::Task<> {
            co_await std::move(capture);
            *flag = true;
        }(std::move(task), done);
    }
};

QTEST_GUILESS_MAIN(TestWebLoginCookieStore)
#include "test_web_login_cookie_store.moc"
