/*
 * Drives the login page against a fake forum and passport site, with the web view running in a
 * separate helper process. For each test init empties the routes, requests and cookies and builds
 * a new store, session and context; the test then installs a passport variant, opens the page and
 * waits for a signal, status text or recorded request. Results are checked on both sides: what the
 * page and the session say, and what the server was asked for. The server and the web login
 * profile are shared between tests, so the clearing in init is what keeps them apart.
 */
#include "auth/auth_session_manager.h"
#include "auth/web_login_controller.h"
#include "auth/web_login_cookie_store.h"
#include "auth/web_login_helper.h"
#include "auth/web_login_profile.h"
#include "navigation/app_navigation_extensions.h"
#include "pages/auth/login_page_view.h"
#include "platform/in_memory_secure_store.h"
#include "support/fake_forum_server.h"
#include "support/fake_passport_site.h"
#include "support/fake_session_routes.h"
#include "support/stored_cookie_names.h"
#include "support/task_runner.h"
#include "support/ui/app_router_harness.h"
#include "support/ui/web_login_helper_program.h"
#include "support/ui/web_test_forum.h"
#include "utils/app_context.h"
#include "utils/json.h"
#include "widgets/common/linear_progress_indicator.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

// The web engine starts, loads and posts in other processes: allow it plenty of time.
constexpr int kWebTimeoutMs = 60000;

// Used to check that nothing was stored. If the session saved its cookies under another key, that
// check would pass without proving anything.
const QString kAuthCookiesKey = QStringLiteral("auth_cookies");

// Keeps "not finished yet" apart from "finished with false", which a single bool could not do.
struct Outcome {
    bool done = false;
    bool value = false;
};

// Both parameters are taken by value, so the coroutine's frame holds the task and a share of the
// outcome while it is suspended. The value is written before done, so whoever sees done can read
// the value.
QCoro::Task<> keep(QCoro::Task<bool> task, std::shared_ptr<Outcome> outcome)
{
    outcome->value = co_await std::move(task);
    outcome->done = true;
}

using Filling = FakePassportSite::Filling;
using Variant = FakePassportSite::Variant;

// The helper's state as the page shows it.
QString helperStateOf(const LoginPageView& page)
{
    // The label is used without a null check, so the page must contain a child named
    // "login-web-state".
    return page.findChild<QLabel*>(QStringLiteral("login-web-state"))->text();
}

// A page may have no helper at the moment, so the pointer is tested before its state is read.
bool helperRunning(const LoginPageView& page)
{
    return page.helper() && page.helper()->state() == WebLoginHelper::State::running;
}

// The process has ended and been reaped.
bool processGone(qint64 pid)
{
    // Signal 0 delivers nothing and only asks whether the process can be signalled. A child that
    // has ended but has not been reaped still has its pid, so the call goes on succeeding until
    // the parent collects it.
    return ::kill(static_cast<pid_t>(pid), 0) != 0;
}

// The animations of the page that are running: each repaints its part of the window every frame.
int runningAnimations(const QWidget& page)
{
    int running = 0;
    // The search goes through all descendants, but finds only animations that have the page or one
    // of its children as an ancestor.
    for (const QAbstractAnimation* animation : page.findChildren<QAbstractAnimation*>()) {
        running += animation->state() == QAbstractAnimation::Running ? 1 : 0;
    }
    return running;
}

LinearProgressIndicator* progressOf(const QWidget& page)
{
    return page.findChild<LinearProgressIndicator*>(QStringLiteral("login-progress"));
}

} // namespace

class TestLoginPage final : public QObject {
    Q_OBJECT

private:
    // A reference to a server this class does not own. Routes and requests left on it would be
    // seen by the next test.
    FakeForumServer& m_server = webTestForum();
    ForumEndpoints m_endpoints;
    // Made once for all tests. Its cookie mirror therefore outlives a single page, which the test
    // of a later login page relies on.
    std::unique_ptr<WebLoginProfile> m_web;
    std::shared_ptr<InMemorySecureStore> m_store;
    std::unique_ptr<AuthSessionManager> m_session;
    std::unique_ptr<AppContext> m_context;
    // Built from the context, which in turn holds plain pointers to the session and the profile,
    // so the page has to be the first of them to go.
    std::unique_ptr<LoginPageView> m_page;

    static QString statusTextOf(const LoginPageView& page)
    {
        return page.findChild<QLabel*>(QStringLiteral("login-status"))->text();
    }
    QString statusText() const { return statusTextOf(*m_page); }

    // Opens the page; its helper starts on the next turn of the event loop.
    void openPage()
    {
        m_page = std::make_unique<LoginPageView>(*m_context);
        m_page->resize(960, 760);
        m_page->show();
    }

    // Waits until the helper shows the passport's login form.
    bool waitForTheForm(const LoginPageView& page)
    {
        // The helper must be running before the second wait begins, and each wait has its own time
        // limit. The second one ends when the server has recorded a request for the form, which
        // may be before the form has finished loading. A request left from an earlier page would
        // end it at once, so call clearRequests before opening a second page.
        return QTest::qWaitFor([&page] { return helperRunning(page); }, kWebTimeoutMs) &&
               QTest::qWaitFor(
                   [this] {
                       return m_server
                           .lastRequest(m_endpoints.passportHost, FakePassportSite::loginPath)
                           .has_value();
                   },
                   kWebTimeoutMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_endpoints = webTestEndpoints();
        m_web = std::make_unique<WebLoginProfile>(m_endpoints, webLoginHelperProgram());
    }

    void init()
    {
        m_server.clearRoutes();
        m_server.clearRequests();
        // Has to follow clearRoutes, which would otherwise remove these routes again.
        FakeSessionRoutes::install(m_server, m_endpoints);
        // Runs to completion before a page is opened, so a sign-in from an earlier test cannot be
        // carried into this one.
        runTask(m_web->cookieMirror().deleteAllCookies());

        m_store = std::make_shared<InMemorySecureStore>();
        m_session = std::make_unique<AuthSessionManager>(m_endpoints, m_store);
        m_context = std::make_unique<AppContext>();
        // get() hands over no ownership: the fixture keeps the session and must keep it alive for
        // as long as the context is in use.
        m_context->provideNotifying<AuthSessionManager>(m_session.get(),
                                                        QStringLiteral("AuthSessionManager"));
        m_context->provideValue<WebLoginProfile>(m_web.get(), QStringLiteral("WebLoginProfile"));
    }

    void cleanup()
    {
        // Users go before what they use: first the page, then the context, then the session. The
        // profile stays for the next test.
        m_page.reset();
        m_context.reset();
        m_session.reset();
    }

    void cleanupTestCase() { m_web.reset(); }

    void signInStoresTheSessionAndCloses()
    {
        FakePassportSite::install(m_server, m_endpoints, Variant::SignsIn, Filling::byScript);
        openPage();
        // Connecting after openPage misses nothing, because the helper starts only once the event
        // loop turns.
        QSignalSpy succeeded(m_page.get(), &LoginPageView::loginSucceeded);
        QVERIFY(waitForTheForm(*m_page));
        // The page went through the proxy with the fixed user agent.
        const std::optional<FakeHttpRequest> form =
            m_server.lastRequest(m_endpoints.passportHost, FakePassportSite::loginPath);
        QVERIFY(form);
        QCOMPARE(form->queryValue(QStringLiteral("pcPhone")), QStringLiteral("1"));
        QVERIFY(form->header("User-Agent").contains("Chrome/144.0.0.0"));
        QCOMPARE(helperStateOf(*m_page), LoginPageView::helperRunningText);

        // Filling::byScript submits the form without any input from the test, so waiting is
        // enough.
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.count(), 1, kWebTimeoutMs);
        const QStringList stored = storedCookieNames(*m_store);
        for (const QString& name : {QStringLiteral("u"), QStringLiteral("us"),
                                    QStringLiteral("_VIZUSSOID"), QStringLiteral("bbs_token")}) {
            // Passing the name as the message tells which cookie is missing when the check fails.
            QVERIFY2(stored.contains(name), qPrintable(name));
        }
        QVERIFY(m_session->isLoggedIn());
        // The redirect was stopped: the web view never reached the landing host.
        QVERIFY(m_server.findRequests(m_endpoints.homeHost).isEmpty());
    }

    void closingThePageEndsTheHelper()
    {
        FakePassportSite::install(m_server, m_endpoints);
        openPage();
        QVERIFY(waitForTheForm(*m_page));
        // The pid has to be read now, since the helper can no longer be asked once the page is
        // gone.
        const qint64 pid = m_page->helper()->processId();
        QVERIFY(pid > 0);
        m_page.reset();
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), kWebTimeoutMs);
    }

    void aLaterLoginPageGoesOnWithTheRunsCookies()
    {
        FakePassportSite::install(m_server, m_endpoints, Variant::SignsIn, Filling::byScript);
        openPage();
        QSignalSpy succeeded(m_page.get(), &LoginPageView::loginSucceeded);
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.count(), 1, kWebTimeoutMs);
        m_page.reset();

        // The next page's helper starts with the cookies the first one's web view held.
        FakePassportSite::install(m_server, m_endpoints);
        // Without this, waitForTheForm would accept the first page's request, and the cookie check
        // below would look at the wrong one.
        m_server.clearRequests();
        openPage();
        QVERIFY(waitForTheForm(*m_page));
        const std::optional<FakeHttpRequest> form =
            m_server.lastRequest(m_endpoints.passportHost, FakePassportSite::loginPath);
        QVERIFY(form);
        // The user cookie can only come from the first sign-in, as this second page has not signed
        // in when it asks for the form.
        QVERIFY(form->header("Cookie").contains(
            QByteArray("u=" + FakePassportSite::userCookieValue.toUtf8())));
    }

    void logOutDeletesTheCookiesOfAnOpenWebView()
    {
        // The visitor cookie of a sign-in without session cookies stays in the web view.
        FakePassportSite::install(m_server, m_endpoints, Variant::NoSessionCookies,
                                  Filling::byScript);
        openPage();
        QTRY_COMPARE_WITH_TIMEOUT(
            statusText(), QStringLiteral("还没有检测到可用登录状态，登录完成后会继续自动检测。"),
            kWebTimeoutMs);
        // Waits until the mirror holds something, so that the deletion below has a cookie to
        // remove and the empty check afterwards means something.
        QTRY_VERIFY(!m_web->cookieMirror().cookies().isEmpty());

        // As the settings page logs out.
        WebLoginCookieStore store(m_web->cookieMirror(), m_endpoints);
        runTask(store.clearAllCookies());
        QVERIFY(m_web->cookieMirror().cookies().isEmpty());
        FakePassportSite::install(m_server, m_endpoints);
        // Makes lastRequest below wait for the request caused by the reload instead of finding the
        // one from the first load.
        m_server.clearRequests();
        m_page->controller().reloadPage();
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server.lastRequest(m_endpoints.passportHost, FakePassportSite::loginPath),
            kWebTimeoutMs);
        const QByteArray cookies =
            m_server.lastRequest(m_endpoints.passportHost, FakePassportSite::loginPath)
                ->header("Cookie");
        // An empty mirror says nothing about the web view's own cookies; the header of a fresh
        // request does.
        QVERIFY2(!cookies.contains(FakePassportSite::visitorCookieName.toUtf8()),
                 cookies.constData());
    }

    void signInWithoutSessionCookiesStoresNothing()
    {
        FakePassportSite::install(m_server, m_endpoints, Variant::NoSessionCookies,
                                  Filling::byScript);
        openPage();
        QSignalSpy succeeded(m_page.get(), &LoginPageView::loginSucceeded);
        QTRY_COMPARE_WITH_TIMEOUT(
            statusText(), QStringLiteral("还没有检测到可用登录状态，登录完成后会继续自动检测。"),
            kWebTimeoutMs);
        // The store, the session and the signal are checked separately, as each could go wrong
        // without the others.
        QVERIFY(!m_store->value(kAuthCookiesKey));
        QVERIFY(!m_session->isLoggedIn());
        QCOMPARE(succeeded.count(), 0);
        QVERIFY(m_server.findRequests(m_endpoints.homeHost).isEmpty());
    }

    void redirectOffTheForumShowsTheLoginPagesOwnMessage()
    {
        FakePassportSite::install(m_server, m_endpoints, Variant::SignsIn, Filling::byScript);
        const QUrl foreign(QStringLiteral("http://evil.example/collect?ticket=ST-9"));
        // The passport's answer sets the session cookies and sends the view off the forum.
        m_server.route(
            "POST", m_endpoints.passportHost, FakePassportSite::submitPath,
            [this, foreign](const FakeHttpRequest&) {
                FakeHttpResponse response = FakeHttpResponse::redirect(foreign.toEncoded());
                // The cookie is set in the same answer as the redirect, so the view already has a
                // session cookie when the foreign address is blocked.
                response.addCookie("u=" + FakePassportSite::userCookieValue.toUtf8() +
                                   "; Domain=." + m_endpoints.forumDomain.toUtf8() + "; Path=/");
                return response;
            });
        // The foreign host has a working answer, so a navigation that slipped through would load
        // normally and leave a request behind.
        m_server.route("GET", foreign.host(), foreign.path(), [](const FakeHttpRequest&) {
            return FakeHttpResponse::html(QStringLiteral("<h1>not the forum</h1>"));
        });
        openPage();
        QTRY_COMPARE_WITH_TIMEOUT(statusText(),
                                  QStringLiteral("已阻止登录页打开论坛以外的网站：evil.example"),
                                  kWebTimeoutMs);
        QVERIFY(m_server.findRequests(foreign.host()).isEmpty());
        QVERIFY(!m_session->isLoggedIn());
    }

    void requestedWindowOpensInTheSameView()
    {
        FakePassportSite::install(m_server, m_endpoints, Variant::OpensWindow, Filling::byScript);
        openPage();
        QSignalSpy succeeded(m_page.get(), &LoginPageView::loginSucceeded);
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.count(), 1, kWebTimeoutMs);
        // The address meant for the new window was really requested, so the sign-in did not get
        // round that step.
        QVERIFY(!m_server.findRequests(m_endpoints.passportHost, FakePassportSite::authorizePath)
                     .isEmpty());
        QVERIFY(storedCookieNames(*m_store).contains(QStringLiteral("_VIZUSSOID")));
    }

    void closedWindowThenManualSyncSignsIn()
    {
        FakePassportSite::install(m_server, m_endpoints, Variant::ClosesWindow, Filling::byScript);
        openPage();
        QSignalSpy succeeded(m_page.get(), &LoginPageView::loginSucceeded);
        QTRY_COMPARE_WITH_TIMEOUT(statusText(),
                                  QStringLiteral("检测到网页登录流程结束，请点击“同步登录状态”。"),
                                  kWebTimeoutMs);
        // The closed window alone must not count as a sign-in; only the click on the sync button
        // below brings the signal.
        QCOMPARE(succeeded.count(), 0);
        auto* sync = m_page->findChild<QPushButton*>(QStringLiteral("login-sync-button"));
        QTest::mouseClick(sync, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.count(), 1, kWebTimeoutMs);
        QVERIFY(storedCookieNames(*m_store).contains(QStringLiteral("us")));
    }

    // The same sign-in is tried with a list page beneath the login page and with the login page as
    // the only location. Both have to end on the list at "/".
    void signInThroughTheRouteClosesThePage_data()
    {
        QTest::addColumn<bool>("pushed");
        QTest::newRow("pushed over the list") << true;
        QTest::newRow("opened alone") << false;
    }

    void signInThroughTheRouteClosesThePage()
    {
        QFETCH(bool, pushed);
        // The harness brings its own forum, endpoints and session, so the routes are installed on
        // those and not on the fixture's members.
        AppRouterHarness app;
        FakePassportSite::install(app.forum, app.endpoints, Variant::SignsIn, Filling::byScript);
        FakeSessionRoutes::install(app.forum, app.endpoints);
        auto outcome = std::make_shared<Outcome>();
        // Filled only in the pushed row, where a caller waits for the answer. It is declared out
        // here so that the task object lasts beyond the if block.
        std::optional<QCoro::Task<>> holder;
        if (pushed) {
            holder.emplace(keep(
                AppNavigationExtensions::pushLogin(app.find(QStringLiteral("thread-list-page"))),
                outcome));
        } else {
            app.router->go(QStringLiteral("/login"));
        }
        // A QPointer turns null by itself when navigation destroys the page, where a plain pointer
        // would dangle.
        QPointer<LoginPageView> page = app.shownWidget<LoginPageView>(QStringLiteral("login-page"));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("thread-list-page")), kWebTimeoutMs);
        QVERIFY(!app.shown(QStringLiteral("login-page")));
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/"));
        QVERIFY(app.session->isLoggedIn());
        if (pushed) {
            // The caller may be resumed a little after the list is shown, hence the wait. It must
            // then receive true.
            QTRY_VERIFY(outcome->done);
            QVERIFY(outcome->value);
        }
    }

    // Once the form has loaded nothing moves: no bar, no animation repainting the window.
    void aLoadedPageIsIdle()
    {
        FakePassportSite::install(m_server, m_endpoints);
        openPage();
        QVERIFY(waitForTheForm(*m_page));
        // The wait for the form ends with its request, so the end of loading has to be awaited
        // separately before idleness can be judged.
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->controller().isLoading(), kWebTimeoutMs);
        QVERIFY(progressOf(*m_page)->isHidden());
        QCOMPARE(runningAnimations(*m_page), 0);
    }

    // The bar shows a load's progress while it lasts and goes when it ends; its row stays.
    void theProgressBarShowsOnlyWhileLoading()
    {
        // With no program at this path no web view reports progress, so the calls to
        // onLoadProgress below are the only source and the values are exact.
        WebLoginProfile missing(m_endpoints, QStringLiteral("/nonexistent/pelorand-web-login"));
        AppContext context;
        context.provideNotifying<AuthSessionManager>(m_session.get(),
                                                     QStringLiteral("AuthSessionManager"));
        context.provideValue<WebLoginProfile>(&missing, QStringLiteral("WebLoginProfile"));
        // Must be registered before the page tries to start the helper. QTest also fails the test
        // if the announced message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^Failed to start the web login helper")));
        LoginPageView page(context);
        page.resize(960, 760);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Lets the failed start finish first, so that it cannot change the page in the middle of
        // the progress checks.
        QTRY_COMPARE(helperStateOf(page), LoginPageView::helperMissingText);
        LinearProgressIndicator* progress = progressOf(page);
        QVERIFY(progress);
        WebLoginController& controller = page.controller();

        controller.onLoadProgress(40);
        QVERIFY(progress->isVisible());
        // 40 percent becomes 0.4. A bar without a value would give -1 and fail, instead of reading
        // an empty optional.
        QCOMPARE(progress->value().value_or(-1), 0.4);
        QCOMPARE(runningAnimations(page), 0);
        const int top = progress->geometry().top();
        const QWidget* frame = page.findChild<QWidget*>(QStringLiteral("login-web-frame"));
        // Both positions are taken while the bar is visible, to be compared after it has been
        // hidden and shown again.
        const int frameTop = frame->geometry().top();

        controller.onLoadProgress(100);
        QVERIFY(!controller.isLoading());
        QVERIFY(progress->isHidden());
        QCOMPARE(runningAnimations(page), 0);
        // Hiding a widget only posts a layout request. Without delivering it here the frame would
        // still have its old geometry, and the comparison could not notice a row that collapsed.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(frame->geometry().top(), frameTop);

        // A new load after a finished one must bring the bar back at the same place, with 0.1 and
        // not the earlier value.
        controller.onLoadProgress(10);
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->geometry().top(), top);
        QCOMPARE(progress->value().value_or(-1), 0.1);
    }

    void missingHelperIsSaidOnThePage()
    {
        // The profile and the context are locals declared before the page, so they are destroyed
        // after it.
        WebLoginProfile missing(m_endpoints, QStringLiteral("/nonexistent/pelorand-web-login"));
        AppContext context;
        context.provideNotifying<AuthSessionManager>(m_session.get(),
                                                     QStringLiteral("AuthSessionManager"));
        context.provideValue<WebLoginProfile>(&missing, QStringLiteral("WebLoginProfile"));
        // The reason goes to the log, not to the reader.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^Failed to start the web login helper")));
        LoginPageView page(context);
        page.show();
        QTRY_COMPARE(helperStateOf(page), LoginPageView::helperMissingText);
        // The comparison above uses the page's own constant and would follow any change to it;
        // this one pins the wording.
        QCOMPARE(helperStateOf(page),
                 QStringLiteral("无法启动网页登录组件，请确认程序安装完整后重试。"));
        auto* retry = page.findChild<QPushButton*>(QStringLiteral("login-web-retry"));
        QVERIFY(retry->isVisible());
        // The buttons still answer, without a web view to drive.
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("login-reload-button")),
                          Qt::LeftButton);
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("login-sync-button")),
                          Qt::LeftButton);
        // The click on sync finds no cookies and must end in this message, with the session still
        // logged out.
        QTRY_COMPARE(statusTextOf(page), QStringLiteral("当前还没有读取到任何已登录状态"));
        QVERIFY(!m_session->isLoggedIn());
    }

    void helperCrashIsSaidAndRetrySignsIn()
    {
        FakePassportSite::install(m_server, m_endpoints);
        openPage();
        QVERIFY(waitForTheForm(*m_page));
        auto* retry = m_page->findChild<QPushButton*>(QStringLiteral("login-web-retry"));
        // The button is hidden while the helper runs, so its appearance after the crash is a real
        // change.
        QVERIFY(!retry->isVisible());

        // The web engine dies: the program goes on and says so.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^Failed to keep the web login helper running")));
        ::kill(static_cast<pid_t>(m_page->helper()->processId()), SIGKILL);
        // SIGKILL cannot be caught, so the helper gets no chance to report its own end; the page
        // has to notice the lost process.
        QTRY_COMPARE_WITH_TIMEOUT(helperStateOf(*m_page), LoginPageView::helperFailedText,
                                  kWebTimeoutMs);
        QVERIFY(retry->isVisible());

        // The passport is switched to a sign-in that fills itself before the click, so the
        // restarted helper is served the new variant.
        FakePassportSite::install(m_server, m_endpoints, Variant::SignsIn, Filling::byScript);
        QSignalSpy succeeded(m_page.get(), &LoginPageView::loginSucceeded);
        QTest::mouseClick(retry, Qt::LeftButton);
        // Compared without waiting: the click itself has to restore the running text and hide the
        // button, before any answer from the new helper.
        QCOMPARE(helperStateOf(*m_page), LoginPageView::helperRunningText);
        QVERIFY(!retry->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.count(), 1, kWebTimeoutMs);
        QVERIFY(m_session->isLoggedIn());
    }

    void loginPageHttpErrorIsShown()
    {
        // Here the login page itself answers with an error, so the test waits for the status text
        // and not for a usable form.
        FakePassportSite::install(m_server, m_endpoints, Variant::LoginPageError);
        openPage();
        QTRY_COMPARE_WITH_TIMEOUT(statusText(), QStringLiteral("登录页返回异常状态码 503。"),
                                  kWebTimeoutMs);
    }
};

// The page is made of widgets, so this test needs a full application object, not the GUI-less
// main.
QTEST_MAIN(TestLoginPage)
#include "test_login_page.moc"
