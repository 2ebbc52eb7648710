#include "auth/auth_session_manager.h"
#include "auth/web_login_controller.h"
#include "navigation/app_navigation_extensions.h"
#include "pages/auth/login_page_view.h"
#include "platform/in_memory_secure_store.h"
#include "support/fake_forum_server.h"
#include "support/fake_passport_site.h"
#include "support/fake_session_routes.h"
#include "support/stored_cookie_names.h"
#include "support/task_runner.h"
#include "support/ui/app_router_harness.h"
#include "support/ui/web_login_module.h"
#include "support/ui/web_test_forum.h"
#include "utils/app_context.h"
#include "utils/json.h"
#include "widgets/auth/web_login_profile.h"
#include "widgets/common/linear_progress_indicator.h"

#include <QAbstractAnimation>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// The web engine starts, loads and posts in other processes: allow it plenty of time.
constexpr int kWebTimeoutMs = 60000;

const QString kAuthCookiesKey = QStringLiteral("auth_cookies");

struct Outcome {
    bool done = false;
    bool value = false;
};

QCoro::Task<> keep(QCoro::Task<bool> task, std::shared_ptr<Outcome> outcome)
{
    outcome->value = co_await std::move(task);
    outcome->done = true;
}

// The page of the web view that the login page shows.
QWebEnginePage* webPageOf(const LoginPageView& page)
{
    auto* view = qobject_cast<QWebEngineView*>(page.webView());
    return view ? view->page() : nullptr;
}

void fillAndSubmitTheForm(QWebEnginePage* page)
{
    page->runJavaScript(QStringLiteral("document.getElementById('account').value = '%1';"
                                       "document.getElementById('password').value = '%2';"
                                       "document.getElementById('login-form').requestSubmit();")
                            .arg(FakePassportSite::account, FakePassportSite::password));
}

// The animations of the page that are running: each repaints its part of the window every frame.
int runningAnimations(const QWidget& page)
{
    int running = 0;
    for (const QAbstractAnimation* animation : page.findChildren<QAbstractAnimation*>()) {
        running += animation->state() == QAbstractAnimation::Running ? 1 : 0;
    }
    return running;
}

LinearProgressIndicator* progressOf(const QWidget& page)
{
    return page.findChild<LinearProgressIndicator*>(QStringLiteral("login-progress"));
}

// A login page over a web login profile whose module cannot be loaded.
struct PageWithoutModule {
    PageWithoutModule(const ForumEndpoints& endpoints, AuthSessionManager* session)
        : profile(endpoints, QStringLiteral("/nonexistent/pelorand-modules"))
    {
        context.provideNotifying<AuthSessionManager>(session, QStringLiteral("AuthSessionManager"));
        context.provideValue<WebLoginProfile>(&profile, QStringLiteral("WebLoginProfile"));
        // The reason goes to the log, not to the reader.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^Failed to load the web login module")));
        page = std::make_unique<LoginPageView>(context);
    }

    WebLoginProfile profile;
    AppContext context;
    std::unique_ptr<LoginPageView> page;
};

} // namespace

class TestLoginPage final : public QObject {
    Q_OBJECT

private:
    FakeForumServer& m_server = webTestForum();
    ForumEndpoints m_endpoints;
    std::unique_ptr<WebLoginProfile> m_web;
    std::shared_ptr<InMemorySecureStore> m_store;
    std::unique_ptr<AuthSessionManager> m_session;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<LoginPageView> m_page;

    static QString statusTextOf(const LoginPageView& page)
    {
        return page.findChild<QLabel*>(QStringLiteral("login-status"))->text();
    }
    QString statusText() const { return statusTextOf(*m_page); }

    // Opens the page and waits for the passport's login form.
    bool openPage()
    {
        m_page = std::make_unique<LoginPageView>(*m_context);
        m_page->resize(960, 760);
        m_page->show();
        QWebEnginePage* page = webPageOf(*m_page);
        if (!page) {
            return false;
        }
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        return loaded.wait(kWebTimeoutMs) || !loaded.isEmpty();
    }

    void signInOnTheForm() { fillAndSubmitTheForm(webPageOf(*m_page)); }

private Q_SLOTS:
    void initTestCase()
    {
        m_endpoints = webTestEndpoints();
        m_web = std::make_unique<WebLoginProfile>(m_endpoints, webLoginModuleDirectory());
    }

    void init()
    {
        m_server.clearRoutes();
        m_server.clearRequests();
        FakeSessionRoutes::install(m_server, m_endpoints);
        runTask(m_web->cookieMirror().deleteAllCookies());

        m_store = std::make_shared<InMemorySecureStore>();
        m_session = std::make_unique<AuthSessionManager>(m_endpoints, m_store);
        m_context = std::make_unique<AppContext>();
        m_context->provideNotifying<AuthSessionManager>(m_session.get(),
                                                        QStringLiteral("AuthSessionManager"));
        m_context->provideValue<WebLoginProfile>(m_web.get(), QStringLiteral("WebLoginProfile"));
    }

    void cleanup()
    {
        m_page.reset();
        m_context.reset();
        m_session.reset();
    }

    void cleanupTestCase() { m_web.reset(); }

    void signInStoresTheSessionAndCloses()
    {
        FakePassportSite::install(m_server, m_endpoints);
        QVERIFY(openPage());
        // The page went through the proxy with the fixed user agent.
        const std::optional<FakeHttpRequest> form =
            m_server.lastRequest(m_endpoints.passportHost, FakePassportSite::loginPath);
        QVERIFY(form);
        QCOMPARE(form->queryValue(QStringLiteral("pcPhone")), QStringLiteral("1"));
        QVERIFY(form->header("User-Agent").contains("Chrome/144.0.0.0"));

        QSignalSpy succeeded(m_page.get(), &LoginPageView::loginSucceeded);
        signInOnTheForm();
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.count(), 1, kWebTimeoutMs);
        const QStringList stored = storedCookieNames(*m_store);
        for (const QString& name : {QStringLiteral("u"), QStringLiteral("us"),
                                    QStringLiteral("_VIZUSSOID"), QStringLiteral("bbs_token")}) {
            QVERIFY2(stored.contains(name), qPrintable(name));
        }
        QVERIFY(m_session->isLoggedIn());
        // The redirect was stopped: the web view never reached the landing host.
        QVERIFY(m_server.findRequests(m_endpoints.homeHost).isEmpty());
    }

    // Once the form has loaded nothing moves: no bar, no animation repainting the window.
    void aLoadedPageIsIdle()
    {
        FakePassportSite::install(m_server, m_endpoints);
        QVERIFY(openPage());
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->controller().isLoading(), kWebTimeoutMs);
        QVERIFY(progressOf(*m_page)->isHidden());
        QCOMPARE(runningAnimations(*m_page), 0);
    }

    // The bar shows a load's progress while it lasts and goes when it ends; its row stays.
    void theProgressBarShowsOnlyWhileLoading()
    {
        PageWithoutModule without(m_endpoints, m_session.get());
        LoginPageView& page = *without.page;
        page.resize(960, 760);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        LinearProgressIndicator* progress = progressOf(page);
        QVERIFY(progress);
        WebLoginController& controller = page.controller();

        controller.onLoadProgress(40);
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->value().value_or(-1), 0.4);
        QCOMPARE(runningAnimations(page), 0);
        const int top = progress->geometry().top();
        const QWidget* frame = page.findChild<QWidget*>(QStringLiteral("login-web-frame"));
        const int frameTop = frame->geometry().top();

        controller.onLoadProgress(100);
        QVERIFY(!controller.isLoading());
        QVERIFY(progress->isHidden());
        QCOMPARE(runningAnimations(page), 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(frame->geometry().top(), frameTop);

        controller.onLoadProgress(10);
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->geometry().top(), top);
        QCOMPARE(progress->value().value_or(-1), 0.1);
    }

    void signInWithoutSessionCookiesStoresNothing()
    {
        FakePassportSite::install(m_server, m_endpoints,
                                  FakePassportSite::Variant::NoSessionCookies);
        QVERIFY(openPage());
        QSignalSpy succeeded(m_page.get(), &LoginPageView::loginSucceeded);
        signInOnTheForm();
        QTRY_COMPARE_WITH_TIMEOUT(
            statusText(), QStringLiteral("还没有检测到可用登录状态，登录完成后会继续自动检测。"),
            kWebTimeoutMs);
        QVERIFY(!m_store->value(kAuthCookiesKey));
        QVERIFY(!m_session->isLoggedIn());
        QCOMPARE(succeeded.count(), 0);
        QVERIFY(m_server.findRequests(m_endpoints.homeHost).isEmpty());
    }

    void redirectOffTheForumShowsTheLoginPagesOwnMessage()
    {
        FakePassportSite::install(m_server, m_endpoints);
        const QUrl foreign(QStringLiteral("http://evil.example/collect?ticket=ST-9"));
        // The passport's answer sets the session cookies and sends the view off the forum.
        m_server.route(
            "POST", m_endpoints.passportHost, FakePassportSite::submitPath,
            [this, foreign](const FakeHttpRequest&) {
                FakeHttpResponse response = FakeHttpResponse::redirect(foreign.toEncoded());
                response.addCookie("u=" + FakePassportSite::userCookieValue.toUtf8() +
                                   "; Domain=." + m_endpoints.forumDomain.toUtf8() + "; Path=/");
                return response;
            });
        m_server.route("GET", foreign.host(), foreign.path(), [](const FakeHttpRequest&) {
            return FakeHttpResponse::html(QStringLiteral("<h1>not the forum</h1>"));
        });
        QVERIFY(openPage());
        signInOnTheForm();
        QTRY_COMPARE_WITH_TIMEOUT(statusText(),
                                  QStringLiteral("已阻止登录页打开论坛以外的网站：evil.example"),
                                  kWebTimeoutMs);
        QVERIFY(m_server.findRequests(foreign.host()).isEmpty());
        QVERIFY(webPageOf(*m_page)->url().host() != foreign.host());
        QVERIFY(!m_session->isLoggedIn());
    }

    void requestedWindowOpensInTheSameView()
    {
        FakePassportSite::install(m_server, m_endpoints, FakePassportSite::Variant::OpensWindow);
        QVERIFY(openPage());
        QSignalSpy succeeded(m_page.get(), &LoginPageView::loginSucceeded);
        signInOnTheForm();
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.count(), 1, kWebTimeoutMs);
        QVERIFY(!m_server.findRequests(m_endpoints.passportHost, FakePassportSite::authorizePath)
                     .isEmpty());
        QVERIFY(storedCookieNames(*m_store).contains(QStringLiteral("_VIZUSSOID")));
    }

    void closedWindowThenManualSyncSignsIn()
    {
        FakePassportSite::install(m_server, m_endpoints, FakePassportSite::Variant::ClosesWindow);
        QVERIFY(openPage());
        QSignalSpy succeeded(m_page.get(), &LoginPageView::loginSucceeded);
        signInOnTheForm();
        QTRY_COMPARE_WITH_TIMEOUT(statusText(),
                                  QStringLiteral("检测到网页登录流程结束，请点击“同步登录状态”。"),
                                  kWebTimeoutMs);
        QCOMPARE(succeeded.count(), 0);
        auto* sync = m_page->findChild<QPushButton*>(QStringLiteral("login-sync-button"));
        QTest::mouseClick(sync, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.count(), 1, kWebTimeoutMs);
        QVERIFY(storedCookieNames(*m_store).contains(QStringLiteral("us")));
    }

    void signInThroughTheRouteClosesThePage_data()
    {
        QTest::addColumn<bool>("pushed");
        QTest::newRow("pushed over the list") << true;
        QTest::newRow("opened alone") << false;
    }

    void signInThroughTheRouteClosesThePage()
    {
        QFETCH(bool, pushed);
        AppRouterHarness app;
        FakePassportSite::install(app.forum, app.endpoints);
        FakeSessionRoutes::install(app.forum, app.endpoints);
        auto outcome = std::make_shared<Outcome>();
        std::optional<QCoro::Task<>> holder;
        if (pushed) {
            holder.emplace(keep(
                AppNavigationExtensions::pushLogin(app.find(QStringLiteral("thread-list-page"))),
                outcome));
        } else {
            app.router->go(QStringLiteral("/login"));
        }
        QPointer<LoginPageView> page = app.shownWidget<LoginPageView>(QStringLiteral("login-page"));
        QVERIFY(page);
        QVERIFY(webPageOf(*page));
        QSignalSpy loaded(webPageOf(*page), &QWebEnginePage::loadFinished);
        QVERIFY(loaded.wait(kWebTimeoutMs) || !loaded.isEmpty());

        fillAndSubmitTheForm(webPageOf(*page));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("thread-list-page")), kWebTimeoutMs);
        QVERIFY(!app.shown(QStringLiteral("login-page")));
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/"));
        QVERIFY(app.session->isLoggedIn());
        if (pushed) {
            QTRY_VERIFY(outcome->done);
            QVERIFY(outcome->value);
        }
    }

    void missingModuleIsSaidOnThePage()
    {
        PageWithoutModule without(m_endpoints, m_session.get());
        LoginPageView& page = *without.page;
        page.show();
        QVERIFY(!page.webView());
        QVERIFY(!without.profile.isStarted());
        auto* message = page.findChild<QLabel*>(QStringLiteral("login-web-missing"));
        QVERIFY(message);
        QCOMPARE(message->text(), WebLoginProfile::moduleMissingText);
        QCOMPARE(message->text(),
                 QStringLiteral("无法加载网页登录组件，请确认程序安装完整后重试。"));
        // The buttons still answer, without a web view to drive.
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("login-reload-button")),
                          Qt::LeftButton);
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("login-sync-button")),
                          Qt::LeftButton);
        QTRY_COMPARE(statusTextOf(page), QStringLiteral("当前还没有读取到任何已登录状态"));
        QVERIFY(!m_session->isLoggedIn());
    }

    void loginPageHttpErrorIsShown()
    {
        FakePassportSite::install(m_server, m_endpoints, FakePassportSite::Variant::LoginPageError);
        QVERIFY(openPage());
        QTRY_COMPARE_WITH_TIMEOUT(statusText(), QStringLiteral("登录页返回异常状态码 503。"),
                                  kWebTimeoutMs);
    }
};

QTEST_MAIN(TestLoginPage)
#include "test_login_page.moc"
