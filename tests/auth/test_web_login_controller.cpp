/*
 * Drives the web login controller through a whole sign-in against a fake forum server, with a fake
 * browser, a hand-moved clock and a hand-run scheduler. A test puts cookies into the mirror,
 * reports a browser event such as a navigation, then moves time on so that the delayed sync runs.
 * The sync reads the cookies through the cookie store, asks the server to validate them and saves
 * them through the session manager. Results are read from the status text, the recorded signals,
 * the server's request list and the secure store. Some work finishes in the event loop, so those
 * checks wait with the QTRY macros.
 */
#include "auth/auth_session_manager.h"
#include "auth/bbs_community_cookie_bootstrap_service.h"
#include "auth/browser_cookie_mirror.h"
#include "auth/web_login_browser.h"
#include "auth/web_login_controller.h"
#include "auth/web_login_cookie_store.h"
#include "auth/web_login_session_validator.h"
#include "platform/in_memory_secure_store.h"
#include "support/fake_forum_fixture.h"
#include "support/manual_clock.h"
#include "support/stored_cookie_names.h"
#include "support/task_runner.h"
#include "utils/json.h"

#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// Looked up directly in the secure store, so a test can tell saved cookies from a session manager
// that merely reports being signed in.
const QString kAuthCookiesKey = QStringLiteral("auth_cookies");

// Records what the controller asks of the browser and loads nothing. Page events therefore never
// follow by themselves; a test has to call the controller's on... methods.
class FakeBrowser final : public WebLoginBrowser {
public:
    QList<QUrl> loads;
    int reloads = 0;
    int stops = 0;
    int cacheClears = 0;

    void load(const QUrl& url) override { loads.append(url); }
    void reload() override { ++reloads; }
    void stopLoading() override { ++stops; }
    void clearCache() override { ++cacheClears; }
};

// Runs scheduled tasks when the test moves the clock past their time.
class ManualScheduler {
public:
    // Keeps a reference to the clock, which must outlive the scheduler.
    explicit ManualScheduler(ManualClock& clock)
        : m_clock(clock)
    {}

    // The returned function captures this scheduler, so the scheduler has to outlive the
    // controller that receives it.
    WebLoginController::Scheduler scheduler()
    {
        return [this](int delayMs, std::function<void()> task) {
            // The due time is fixed on the clock's current reading. Moving the clock directly
            // later does not run the task; that takes a call to advance().
            m_pending.append({m_clock.nowMs() + delayMs, std::move(task)});
        };
    }

    int pendingCount() const { return int(m_pending.size()); }

    // Runs what falls due within the next ms milliseconds, earliest first, including tasks that
    // are added on the way. With tasks at +500 and +900, advance(600) runs the first and leaves
    // the second pending.
    void advance(qint64 ms)
    {
        const qint64 target = m_clock.nowMs() + ms;
        for (;;) {
            // Searched anew on each pass because a task may have added others. Among equal due
            // times the one scheduled first is found first.
            const auto next = std::min_element(
                m_pending.begin(), m_pending.end(),
                [](const Pending& a, const Pending& b) { return a.dueMs < b.dueMs; });
            if (next == m_pending.end() || next->dueMs > target) {
                break;
            }
            // Copied and removed before it runs: the task may schedule another one, and that
            // append would invalidate the iterator and could move the list's storage.
            const Pending due = *next;
            m_pending.erase(next);
            // The task must see its own due time as the current time. A task due at 500 that
            // schedules another 500 ms ahead then gets 1000, even if advance() is heading for a
            // much later target.
            m_clock.setNow(QDateTime::fromMSecsSinceEpoch(due.dueMs));
            due.task();
        }
        // Covers the rest of the way after the last due task, or the whole way when nothing was
        // due.
        m_clock.setNow(QDateTime::fromMSecsSinceEpoch(target));
    }

private:
    struct Pending {
        qint64 dueMs;
        std::function<void()> task;
    };
    ManualClock& m_clock;
    QList<Pending> m_pending;
};

// Has no expiry date, so it is a session cookie that the moving clock cannot expire. The path "/"
// makes it match every page of its domain.
QNetworkCookie forumCookie(const QString& name, const QString& value, const QString& domain)
{
    QNetworkCookie cookie(name.toUtf8(), value.toUtf8());
    cookie.setDomain(domain);
    cookie.setPath(QStringLiteral("/"));
    return cookie;
}

// visitorOnly is the case between the other two: the browser holds a forum cookie, but none that
// shows a login.
enum class CookieSet { none, visitorOnly, session };

} // namespace

// Needed for the CookieSet column in manualSync_data().
Q_DECLARE_METATYPE(CookieSet)

class TestWebLoginController final : public QObject {
    Q_OBJECT

private:
    // One server serves the whole run. It is started once and reset before each test, unlike the
    // objects below, which are built anew.
    FakeForumFixture m_forum;
    // Read by the validation route when a request arrives, so a test may change it after init()
    // has set up the routes.
    bool m_forumAccepts = true;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ManualScheduler> m_scheduler;
    std::shared_ptr<InMemorySecureStore> m_store;
    std::unique_ptr<AuthSessionManager> m_session;
    std::unique_ptr<BrowserCookieMirror> m_mirror;
    std::unique_ptr<FakeBrowser> m_browser;
    std::unique_ptr<WebLoginController> m_controller;
    std::unique_ptr<QSignalSpy> m_snacks;
    std::unique_ptr<QSignalSpy> m_completed;
    std::shared_ptr<WebLoginCookieStore> m_cookieStore;

    // An address of the kind a finished login redirects to. The ticket in it is what the messages
    // must not reveal.
    QUrl landing(const QString& host) const
    {
        return m_forum.endpoints().url(host, QStringLiteral("/?ticket=ST-1"));
    }

    // Puts the cookies straight into the mirror, as if the browser had reported them. For
    // CookieSet::none nothing is added.
    void addCookies(CookieSet set)
    {
        // The leading dot makes the cookies valid for all hosts of the forum, so it does not
        // matter which of them the store asks about.
        const QString domain = QLatin1Char('.') + m_forum.endpoints().forumDomain;
        if (set == CookieSet::visitorOnly) {
            m_mirror->addCookie(
                forumCookie(QStringLiteral("vizu_visitor"), QStringLiteral("v1"), domain));
        } else if (set == CookieSet::session) {
            m_mirror->addCookie(forumCookie(QStringLiteral("u"), QStringLiteral("u1"), domain));
            m_mirror->addCookie(forumCookie(QStringLiteral("us"), QStringLiteral("us1"), domain));
            m_mirror->addCookie(
                forumCookie(QStringLiteral("_VIZUSSOID"), QStringLiteral("sso1"), domain));
        }
    }

    // The validation requests the server has received since init(). An empty list proves that a
    // run stopped before contacting the forum.
    QList<FakeHttpRequest> validations() const
    {
        return m_forum.server().findRequests(m_forum.endpoints().userSpaceHost,
                                             WebLoginSessionValidator::validationPath);
    }

    // The text is the signal's first argument; the list is in the order in which the messages were
    // requested.
    QStringList snackMessages() const
    {
        QStringList messages;
        for (const QList<QVariant>& args : *m_snacks) {
            messages.append(args.at(0).toString());
        }
        return messages;
    }

    bool syncIdle() const { return !m_controller->isSyncing(); }

private Q_SLOTS:
    // A failure here makes QTest skip the test functions, so none of them runs without a server.
    void initTestCase() { QVERIFY(m_forum.start()); }

    // Builds the objects from the bottom up, since the later ones hold references or pointers to
    // the earlier ones. The routes come after the fixture's reset.
    void init()
    {
        m_forum.reset();
        m_forumAccepts = true;
        m_forum.server().route(
            "POST", m_forum.endpoints().userSpaceHost, WebLoginSessionValidator::validationPath,
            [this](const FakeHttpRequest&) {
                // Acceptance is told by the code inside the JSON body: 0 accepts, 401 rejects.
                return m_forumAccepts
                           ? FakeHttpResponse::json("{\"code\":0,\"data\":{\"list\":[]}}")
                           : FakeHttpResponse::json("{\"code\":401,\"data\":null}");
            });
        // The forum's front page hands out bbs_token, which no test puts into the mirror. Finding
        // it in the store therefore shows that the bootstrap step ran and that its cookie was
        // kept.
        m_forum.server().route("GET", m_forum.endpoints().forumWebHost, QStringLiteral("/"),
                               [this](const FakeHttpRequest&) {
                                   return FakeHttpResponse::html("<html></html>")
                                       .addCookie("bbs_token=t1; Domain=." +
                                                  m_forum.endpoints().forumDomain.toUtf8() +
                                                  "; Path=/");
                               });

        m_clock = std::make_unique<ManualClock>();
        m_scheduler = std::make_unique<ManualScheduler>(*m_clock);
        m_store = std::make_shared<InMemorySecureStore>();
        m_session = std::make_unique<AuthSessionManager>(m_forum.endpoints(), m_store, *m_clock);
        m_mirror = std::make_unique<BrowserCookieMirror>(m_forum.endpoints(), *m_clock);
        m_browser = std::make_unique<FakeBrowser>();
        // The test keeps its own share of the store to look at the frozen state, which the
        // controller changes through the same object.
        m_cookieStore =
            std::make_shared<WebLoginCookieStore>(*m_mirror, m_forum.endpoints(), *m_clock);

        WebLoginController::Dependencies dependencies;
        dependencies.endpoints = m_forum.endpoints();
        dependencies.cookieStore = m_cookieStore;
        dependencies.validator =
            std::make_shared<WebLoginSessionValidator>(m_forum.endpoints(), *m_clock);
        dependencies.bootstrap =
            std::make_shared<BbsCommunityCookieBootstrapService>(m_forum.endpoints(), *m_clock);
        // The session manager and the clock are passed as plain pointers and stay owned by the
        // test, so both must outlive the controller.
        dependencies.sessionManager = m_session.get();
        dependencies.clock = m_clock.get();
        dependencies.scheduler = m_scheduler->scheduler();
        m_controller = std::make_unique<WebLoginController>(std::move(dependencies));
        // The spies are connected before the browser is attached, so that no signal from that
        // point on is missed.
        m_snacks = std::make_unique<QSignalSpy>(m_controller.get(),
                                                &WebLoginController::snackBarRequested);
        m_completed =
            std::make_unique<QSignalSpy>(m_controller.get(), &WebLoginController::loginCompleted);
        m_controller->attachBrowser(m_browser.get());
    }

    // Takes things down in the reverse direction: the spies and the controller go before the
    // store, browser, mirror and session they use. The clock, the scheduler and the secure store
    // stay until the next init() replaces them.
    void cleanup()
    {
        m_snacks.reset();
        m_completed.reset();
        m_controller.reset();
        m_cookieStore.reset();
        m_browser.reset();
        m_mirror.reset();
        m_session.reset();
    }

    void startsWithItsStatus()
    {
        QCOMPARE(m_controller->statusText(), WebLoginController::kStartStatus);
        QCOMPARE(WebLoginController::loginUri(m_forum.endpoints()),
                 QUrl(QStringLiteral("http://passport.vizu.test/v2/login?pcPhone=1")));
        QVERIFY(m_controller->isLoading());
        QVERIFY(!m_controller->isSyncing());
    }

    // The allowed and landing columns are separate answers. A landing is refused and starts the
    // sync, a foreign site is refused without one, and a login page simply loads.
    void navigationPolicy_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("landing");
        QTest::newRow("login page")
            << "http://passport.vizu.test/v2/login" << true << true << false;
        QTest::newRow("home site") << "http://www.vizu.test/?ticket=ST-1" << true << false << true;
        QTest::newRow("mobile site") << "http://m.vizu.test/" << true << false << true;
        QTest::newRow("forum web site") << "http://bbs.vizu.test/" << true << false << true;
        QTest::newRow("user space") << "https://my.vizu.test/x" << true << false << true;
        QTest::newRow("upper case") << "HTTPS://WWW.VIZU.TEST/" << true << false << true;
        // The same host that counts as a landing in the main frame may load inside a frame,
        // because a frame does not take the user away from the login page.
        QTest::newRow("home site in a frame") << "http://www.vizu.test/" << false << true << false;
        // Belongs to the forum but is not one of the landing hosts, so it loads normally.
        QTest::newRow("other forum host") << "http://api.vizu.test/" << true << true << false;
        QTest::newRow("other site") << "http://example.org/" << true << false << false;
        QTest::newRow("other site in a frame") << "http://example.org/" << false << true << false;
        // The name ends in "vizu.test" but without a dot before it. A plain suffix comparison
        // would let it pass.
        QTest::newRow("look-alike host") << "http://evilvizu.test/" << true << false << false;
        QTest::newRow("forum domain over https")
            << "https://vizu.test/help" << true << true << false;
        QTest::newRow("data page") << "data:text/html,<h1>x</h1>" << true << false << false;
        // A blob address has no host of its own; it is judged by the address inside it, as this
        // row and the next show.
        QTest::newRow("blob of the passport")
            << "blob:http://passport.vizu.test/0b8f" << true << true << false;
        QTest::newRow("blob of another site")
            << "blob:http://example.org/0b8f" << true << false << false;
        QTest::newRow("about blank") << "about:blank" << true << true << false;
        QTest::newRow("app scheme") << "vizuapp://login?x=1" << true << false << false;
        // Refused even in a frame, where ordinary foreign sites are allowed.
        QTest::newRow("file") << "file:///etc/passwd" << false << false << false;
    }
    void navigationPolicy()
    {
        QFETCH(QString, url);
        QFETCH(bool, mainFrame);
        QFETCH(bool, allowed);
        QFETCH(bool, landing);
        QCOMPARE(m_controller->onNavigationRequested(QUrl(url), mainFrame), allowed);
        // isLandingUrl() looks at the address alone and knows nothing of frames, so the frame flag
        // is added here to match the table.
        QCOMPARE(m_controller->isLandingUrl(QUrl(url)) && mainFrame, landing);
        if (landing) {
            // The landing is recorded some time after the navigation has been answered, hence the
            // wait. The store must be frozen by then, so that later pages cannot change the
            // captured cookies.
            QTRY_VERIFY(m_controller->lastLanding().has_value());
            QVERIFY(m_cookieStore->isFrozen());
        }
    }

    // The loadsInPlace column is true for the one event that makes the controller load a page
    // itself.
    void eventStatus_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("loadsInPlace");
        QTest::newRow("http error")
            << "httpError503" << QStringLiteral("登录页返回异常状态码 503。") << false;
        // Without a status code the message shows a dash in its place.
        QTest::newRow("http error without code")
            << "httpError" << QStringLiteral("登录页返回异常状态码 -。") << false;
        QTest::newRow("load error")
            << "loadError" << QStringLiteral("页面加载失败，请检查网络后重试。") << false;
        QTest::newRow("window closes")
            << "close" << QStringLiteral("检测到网页登录流程结束，请点击“同步登录状态”。") << false;
        QTest::newRow("new window")
            << "newWindow" << QStringLiteral("检测到登录弹窗，已在当前页面继续打开。") << true;
        QTest::newRow("new window without address")
            << "emptyWindow" << QStringLiteral("检测到登录弹窗请求，但地址为空，已忽略。") << false;
        // window.open('') reaches the page as about:blank.
        QTest::newRow("new blank window")
            << "blankWindow" << QStringLiteral("检测到登录弹窗请求，但地址为空，已忽略。") << false;
    }
    void eventStatus()
    {
        QFETCH(QString, event);
        QFETCH(QString, status);
        QFETCH(bool, loadsInPlace);
        const QUrl popup(QStringLiteral("http://passport.vizu.test/v2/login/authorize"));
        if (event == QLatin1String("httpError503")) {
            m_controller->onHttpError(503);
        } else if (event == QLatin1String("httpError")) {
            m_controller->onHttpError(std::nullopt);
        } else if (event == QLatin1String("loadError")) {
            m_controller->onLoadError();
        } else if (event == QLatin1String("close")) {
            m_controller->onWindowCloseRequested();
            // A closing window counts as the end of the login, so it freezes the captured cookies
            // just as a landing does.
            QVERIFY(m_cookieStore->isFrozen());
        } else if (event == QLatin1String("newWindow")) {
            m_controller->onNewWindowRequested(popup);
        } else if (event == QLatin1String("blankWindow")) {
            m_controller->onNewWindowRequested(QUrl(QStringLiteral("about:blank")));
        } else {
            // Reached by the emptyWindow row. A null address and about:blank must give the same
            // message and load nothing.
            m_controller->onNewWindowRequested(QUrl());
        }
        QCOMPARE(m_controller->statusText(), status);
        QCOMPARE(m_browser->loads, loadsInPlace ? QList<QUrl>{popup} : QList<QUrl>{});
        // These events change the status line alone and raise no message bar.
        QCOMPARE(m_snacks->count(), 0);
    }

    void foreignSiteShowsTheLoginPagesOwnMessage_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        // The address may hold a ticket: only the host is shown.
        QTest::newRow("redirect off the forum") << "https://evil.example/steal?ticket=ST-9"
                                                << "evil.example";
        // The encoded form keeps a name with unusual letters from passing for a familiar one.
        QTest::newRow("international host, as its encoded name")
            << QStringLiteral("http://bücher.example/") << "xn--bcher-kva.example";
        // A data address has no host, so its scheme is shown instead.
        QTest::newRow("data page") << "data:text/html,<h1>x</h1>"
                                   << "data";
    }
    void foreignSiteShowsTheLoginPagesOwnMessage()
    {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QVERIFY(!m_controller->onNavigationRequested(QUrl(url), true));
        const QString message = QStringLiteral("已阻止登录页打开论坛以外的网站：") + shown;
        QCOMPARE(m_controller->statusText(), message);
        // Compares the whole list, so the message must appear exactly once and with the same text
        // as the status.
        QCOMPARE(snackMessages(), QStringList{message});
        QVERIFY(m_browser->loads.isEmpty());
        // Unlike a landing, a foreign site must leave no trace that could start an automatic sync.
        QVERIFY(!m_controller->lastLanding());
        QCOMPARE(m_scheduler->pendingCount(), 0);
    }

    void loadProgress()
    {
        m_controller->onLoadStarted(QUrl(QStringLiteral("http://passport.vizu.test/v2/login")));
        QVERIFY(m_controller->isLoading());
        QCOMPARE(m_controller->progress(), 0.0);
        // The browser reports percent and the controller stores a fraction: 40 becomes 0.4.
        m_controller->onLoadProgress(40);
        QVERIFY(m_controller->isLoading());
        QCOMPARE(m_controller->progress(), 0.4);
        // Reaching 100 ends the loading state by itself, before the browser reports that the page
        // has stopped.
        m_controller->onLoadProgress(100);
        QVERIFY(!m_controller->isLoading());
        m_controller->onLoadStopped(QUrl(QStringLiteral("http://passport.vizu.test/v2/login")));
        QVERIFY(!m_controller->isLoading());
        QCOMPARE(m_controller->progress(), 1.0);
    }

    void reloadAsksTheBrowser()
    {
        m_controller->reloadPage();
        QCOMPARE(m_browser->reloads, 1);
        QCOMPARE(m_controller->statusText(), QStringLiteral("正在重新加载登录页..."));
    }

    // The complete path to a login: the landing is blocked, one delayed run validates the cookies,
    // and they are saved together with the one from the bootstrap.
    void landingWithSessionCookiesSignsIn()
    {
        addCookies(CookieSet::session);
        QVERIFY(!m_controller->onNavigationRequested(landing(m_forum.endpoints().homeHost), true));
        QTRY_COMPARE(snackMessages(), QStringList{QStringLiteral(
                                          "已拦截登录成功后的页面跳转，正在自动同步登录状态。")});
        QCOMPARE(m_controller->statusText(),
                 QStringLiteral("检测到登录成功跳转，正在自动同步登录状态..."));
        QVERIFY(m_controller->isAutoSyncPending());

        // Stops one millisecond short to show that nothing runs early; the next single millisecond
        // makes the run due.
        m_scheduler->advance(WebLoginController::kSessionCookieSyncDelayMs - 1);
        QVERIFY(m_controller->isAutoSyncPending());
        m_scheduler->advance(1);
        QTRY_COMPARE(m_completed->count(), 1);

        // Three of the names come from the mirror. bbs_token was set by the forum's front page
        // during the run.
        QCOMPARE(storedCookieNames(*m_store),
                 (QStringList{QStringLiteral("_VIZUSSOID"), QStringLiteral("bbs_token"),
                              QStringLiteral("u"), QStringLiteral("us")}));
        QVERIFY(m_session->isLoggedIn());
        QCOMPARE(snackMessages().last(), QStringLiteral("登录成功。"));
        QCOMPARE(m_browser->stops, 1);
        QCOMPARE(validations().size(), 1);
        // Completion is signalled while the run may still be winding up, so the idle state is
        // waited for.
        QTRY_VERIFY(syncIdle());
        QVERIFY(!m_controller->isAutoSyncPending());
    }

    // Without a session cookie the automatic sync keeps trying for a limited window, then gives up
    // without an error or a saved cookie.
    void landingWithoutSessionCookieRetriesUntilTheWindowEnds()
    {
        addCookies(CookieSet::visitorOnly);
        QVERIFY(!m_controller->onNavigationRequested(landing(m_forum.endpoints().homeHost), true));
        // The address may hold a ticket: only the host is shown.
        QTRY_COMPARE(snackMessages(),
                     QStringList{QStringLiteral("已阻止跳出登录页：www.vizu.test")});
        QCOMPARE(m_controller->statusText(),
                 QStringLiteral("已拦截离开登录页的跳转，正在自动尝试同步登录状态..."));

        int attempts = 0;
        while (m_controller->isAutoSyncPending()) {
            // Bounds the loop, so a sync that never stopped rescheduling would fail here rather
            // than hang the test.
            QVERIFY(attempts < 40);
            m_scheduler->advance(WebLoginController::kSyncDelayMs);
            // The next attempt is scheduled by the run itself, so the run has to finish before the
            // clock moves again.
            QTRY_VERIFY(syncIdle());
            QCOMPARE(m_controller->statusText(),
                     QStringLiteral("还没有检测到可用登录状态，登录完成后会继续自动检测。"));
            ++attempts;
        }
        // Runs at 0.5 s, 1 s, ... 8 s and one more at 8.5 s, which finds the window over.
        QCOMPARE(attempts, 17);
        QCOMPARE(m_scheduler->pendingCount(), 0);
        // An automatic run without a session cookie does not even ask the forum. A manual one
        // does, as the second row of manualSync_data() shows.
        QVERIFY(validations().isEmpty());
        QVERIFY(!m_store->value(kAuthCookiesKey));
        QCOMPARE(m_completed->count(), 0);
    }

    // Repeated landings within the debounce time give one message, yet the newest cookies still
    // decide the status text.
    void landingsWithinTwoSecondsScheduleOnce()
    {
        addCookies(CookieSet::visitorOnly);
        QVERIFY(!m_controller->onNavigationRequested(landing(m_forum.endpoints().homeHost), true));
        QTRY_COMPARE(snackMessages(),
                     QStringList{QStringLiteral("已阻止跳出登录页：www.vizu.test")});
        QCOMPARE(m_scheduler->pendingCount(), 1);

        // Moves the clock without the scheduler, so the pending run stays pending although its
        // time has passed.
        m_clock->advanceMs(WebLoginController::kLandingDebounceMs - 1);
        addCookies(CookieSet::session);
        QVERIFY(
            !m_controller->onNavigationRequested(landing(m_forum.endpoints().forumWebHost), true));
        QTRY_COMPARE(m_controller->statusText(),
                     QStringLiteral("检测到登录成功跳转，正在自动同步登录状态..."));
        // The second landing has changed the status, but it is 1 ms inside the debounce time, so
        // it raises no new message.
        QCOMPARE(m_snacks->count(), 1);
        QCOMPARE(m_scheduler->pendingCount(), 1);

        // Exactly the debounce time has now passed since the first landing. The message that
        // follows shows that the landing in between did not restart the count.
        m_clock->advanceMs(1);
        QVERIFY(
            !m_controller->onNavigationRequested(landing(m_forum.endpoints().forumWebHost), true));
        QTRY_COMPARE(m_snacks->count(), 2);
        QCOMPARE(snackMessages().last(),
                 QStringLiteral("已拦截登录成功后的页面跳转，正在自动同步登录状态。"));
        // A run is still pending, so no second one is scheduled.
        QCOMPARE(m_scheduler->pendingCount(), 1);
        // Still the first generation: the later landings joined the waiting run instead of
        // replacing it.
        QCOMPARE(m_controller->autoSyncGeneration(), 1);
    }

    // Covers the outcomes of a sync that the user asks for. In the successful row the status keeps
    // its progress text and the message bar carries the result.
    void manualSync_data()
    {
        QTest::addColumn<CookieSet>("cookies");
        QTest::addColumn<bool>("forumAccepts");
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("no cookie")
            << CookieSet::none << true << false << QStringLiteral("当前还没有读取到任何已登录状态")
            << QStringLiteral("当前还没有读取到任何登录状态。") << false;
        // A manual run leaves the decision to the forum: a visitor cookie alone is enough if the
        // validation accepts it.
        QTest::newRow("no session cookie, accepted")
            << CookieSet::visitorOnly << true << false << QStringLiteral("正在同步登录状态...")
            << QStringLiteral("登录成功。") << true;
        QTest::newRow("rejected")
            << CookieSet::session << false << false
            << QStringLiteral("已读取，但应用会话校验未通过，请确认已经登录成功。")
            << QStringLiteral("已读取，但应用会话校验未通过，请确认已经登录成功。") << false;
        // The forum accepts the login but saving fails, so the user must not end up signed in.
        QTest::newRow("store fails") << CookieSet::session << true << true
                                     << QStringLiteral("同步登录状态失败，请稍后重试。")
                                     << QStringLiteral("同步登录状态失败，请稍后重试。") << false;
    }
    void manualSync()
    {
        QFETCH(CookieSet, cookies);
        QFETCH(bool, forumAccepts);
        QFETCH(bool, storeFails);
        QFETCH(QString, status);
        QFETCH(QString, snack);
        QFETCH(bool, signedIn);
        addCookies(cookies);
        m_forumAccepts = forumAccepts;
        m_store->setFailWrites(storeFails);

        runTask(m_controller->syncLoginState(false));
        QCOMPARE(m_controller->statusText(), status);
        // value() returns an empty string for a missing index, so a run without a message fails
        // the comparison instead of reading out of range.
        QCOMPARE(snackMessages().value(m_snacks->count() - 1), snack);
        QCOMPARE(m_session->isLoggedIn(), signedIn);
        // The store and the session manager must agree: cookies are saved exactly when the user is
        // signed in.
        QCOMPARE(m_store->value(kAuthCookiesKey).has_value(), signedIn);
        QCOMPARE(m_completed->count(), signedIn ? 1 : 0);
        QVERIFY(!m_controller->isSyncing());
        // A manual run never schedules another.
        QCOMPARE(m_scheduler->pendingCount(), 0);
    }

    void restartWhileSignedInSignsOut()
    {
        addCookies(CookieSet::session);
        // Signs in directly, without the controller, so that the restart has a saved session to
        // remove.
        runTask(m_session->saveLoginCookieEntries({AuthCookieEntry{
            QStringLiteral("u"), QStringLiteral("u0"), m_forum.endpoints().forumDomain}}));
        QVERIFY(m_session->isLoggedIn());
        // Freezes the store and leaves a run waiting, the two things besides the cookies that the
        // restart has to undo.
        QVERIFY(!m_controller->onNavigationRequested(landing(m_forum.endpoints().homeHost), true));
        QTRY_VERIFY(m_controller->isAutoSyncPending());

        runTask(m_controller->restartLoginFlow());
        QCOMPARE(m_controller->statusText(), QStringLiteral("已清空网页登录状态，请重新登录。"));
        QVERIFY(!m_session->isLoggedIn());
        QVERIFY(!m_store->value(kAuthCookiesKey));
        QVERIFY(m_mirror->cookies().isEmpty());
        // Had the store stayed frozen, the new login's pages could not be captured.
        QVERIFY(!m_cookieStore->isFrozen());
        QCOMPARE(m_browser->cacheClears, 1);
        QCOMPARE(m_browser->loads, QList<QUrl>{WebLoginController::loginUri(m_forum.endpoints())});
        QVERIFY(!m_controller->isSyncing());

        // The automatic run that was waiting is cancelled.
        QVERIFY(!m_controller->isAutoSyncPending());
        // Moves well past the delay. Anything the scheduler still holds for the old run must do
        // nothing when it fires.
        m_scheduler->advance(1000);
        QVERIFY(validations().isEmpty());
        QVERIFY(!m_session->isLoggedIn());
    }

    void restartFailureIsReported()
    {
        runTask(m_session->saveLoginCookieEntries({AuthCookieEntry{
            QStringLiteral("u"), QStringLiteral("u0"), m_forum.endpoints().forumDomain}}));
        // The saved session is there and cannot be deleted, which makes the restart fail at the
        // secure store.
        m_store->setFailDeletes(true);
        runTask(m_controller->restartLoginFlow());
        const QString failed = QStringLiteral("清空网页登录状态失败，请稍后重试。");
        QCOMPARE(m_controller->statusText(), failed);
        QCOMPARE(snackMessages(), QStringList{failed});
        // The busy flag must be cleared on failure too, or the controller would keep reporting a
        // sync.
        QVERIFY(!m_controller->isSyncing());
    }

    void leavingWhileAnAutomaticRunWaitsStoresNothing()
    {
        addCookies(CookieSet::session);
        QVERIFY(!m_controller->onNavigationRequested(landing(m_forum.endpoints().homeHost), true));
        QTRY_VERIFY(m_controller->isAutoSyncPending());
        // Disposing is the controller's notice that the page is gone. It stays alive here, so the
        // waiting task could still reach it.
        m_controller->dispose();
        QVERIFY(!m_controller->isAutoSyncPending());
        // The session cookies would have been good enough to sign in, so the empty results below
        // come from the cancellation and not from missing cookies.
        m_scheduler->advance(1000);
        QVERIFY(validations().isEmpty());
        QVERIFY(!m_store->value(kAuthCookiesKey));
        QCOMPARE(m_completed->count(), 0);
    }
};

// Runs under a QCoreApplication without a GUI; its event loop serves the local server and the
// coroutines.
QTEST_GUILESS_MAIN(TestWebLoginController)
#include "test_web_login_controller.moc"
