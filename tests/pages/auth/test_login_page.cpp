#include "auth/auth_session_manager.h"
#include "auth/web_login_controller.h"
#include "pages/auth/login_page_view.h"
#include "platform/in_memory_secure_store.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_passport_site.h"
#include "support/fake_session_routes.h"
#include "support/task_runner.h"
#include "utils/app_context.h"
#include "utils/json.h"
#include "widgets/auth/web_login_profile.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// The web engine starts, loads and posts in other processes: allow it plenty of time.
constexpr int kWebTimeoutMs = 60000;

const QString kAuthCookiesKey = QStringLiteral("auth_cookies");

QStringList storedCookieNames(const InMemorySecureStore& store)
{
    const std::optional<QString> stored = store.value(kAuthCookiesKey);
    if (!stored) {
        return {};
    }
    QStringList names;
    const Json json = json::tryParse(stored->toUtf8());
    for (const Json& cookie : json::member(json, "cookies")) {
        names.append(json::toQString(cookie.at("name").get<std::string>()));
    }
    names.sort();
    return names;
}

} // namespace

class TestLoginPage final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<WebLoginProfile> m_web;
    std::shared_ptr<InMemorySecureStore> m_store;
    std::unique_ptr<AuthSessionManager> m_session;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<LoginPageView> m_page;

    QString statusText() const
    {
        return m_page->findChild<QLabel*>(QStringLiteral("login-status"))->text();
    }

    // Opens the page and waits for the passport's login form.
    bool openPage()
    {
        m_page = std::make_unique<LoginPageView>(*m_context);
        m_page->resize(960, 760);
        m_page->show();
        QSignalSpy loaded(m_page->webView()->page(), &QWebEnginePage::loadFinished);
        return loaded.wait(kWebTimeoutMs) || !loaded.isEmpty();
    }

    void signInOnTheForm()
    {
        m_page->webView()->page()->runJavaScript(
            QStringLiteral("document.getElementById('account').value = '%1';"
                           "document.getElementById('password').value = '%2';"
                           "document.getElementById('login-form').requestSubmit();")
                .arg(FakePassportSite::account, FakePassportSite::password));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_forum.start());
        m_web = std::make_unique<WebLoginProfile>(m_forum.endpoints());
    }

    void init()
    {
        m_forum.reset();
        FakeSessionRoutes::install(m_forum.server(), m_forum.endpoints());
        runTask(m_web->cookieMirror().deleteAllCookies());

        m_store = std::make_shared<InMemorySecureStore>();
        m_session = std::make_unique<AuthSessionManager>(m_forum.endpoints(), m_store);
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
        FakePassportSite::install(m_forum.server(), m_forum.endpoints());
        QVERIFY(openPage());
        // The page went through the proxy with the fixed user agent.
        const std::optional<FakeHttpRequest> form = m_forum.server().lastRequest(
            m_forum.endpoints().passportHost, FakePassportSite::loginPath);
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
        QVERIFY(m_forum.server().findRequests(m_forum.endpoints().homeHost).isEmpty());
    }

    void signInWithoutSessionCookiesStoresNothing()
    {
        FakePassportSite::install(m_forum.server(), m_forum.endpoints(),
                                  FakePassportSite::Variant::NoSessionCookies);
        QVERIFY(openPage());
        QSignalSpy succeeded(m_page.get(), &LoginPageView::loginSucceeded);
        signInOnTheForm();
        QTRY_COMPARE_WITH_TIMEOUT(statusText(),
                                  QStringLiteral("已读取到登录，等待登录态稳定后继续检测。"),
                                  kWebTimeoutMs);
        QVERIFY(!m_store->value(kAuthCookiesKey));
        QVERIFY(!m_session->isLoggedIn());
        QCOMPARE(succeeded.count(), 0);
        QVERIFY(m_forum.server().findRequests(m_forum.endpoints().homeHost).isEmpty());
    }

    void requestedWindowOpensInTheSameView()
    {
        FakePassportSite::install(m_forum.server(), m_forum.endpoints(),
                                  FakePassportSite::Variant::OpensWindow);
        QVERIFY(openPage());
        QSignalSpy succeeded(m_page.get(), &LoginPageView::loginSucceeded);
        signInOnTheForm();
        QTRY_COMPARE_WITH_TIMEOUT(succeeded.count(), 1, kWebTimeoutMs);
        QVERIFY(
            !m_forum.server()
                 .findRequests(m_forum.endpoints().passportHost, FakePassportSite::authorizePath)
                 .isEmpty());
        QVERIFY(storedCookieNames(*m_store).contains(QStringLiteral("_VIZUSSOID")));
    }

    void closedWindowThenManualSyncSignsIn()
    {
        FakePassportSite::install(m_forum.server(), m_forum.endpoints(),
                                  FakePassportSite::Variant::ClosesWindow);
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

    void loginPageHttpErrorIsShown()
    {
        FakePassportSite::install(m_forum.server(), m_forum.endpoints(),
                                  FakePassportSite::Variant::LoginPageError);
        QVERIFY(openPage());
        QTRY_COMPARE_WITH_TIMEOUT(statusText(), QStringLiteral("登录页返回异常状态码 503。"),
                                  kWebTimeoutMs);
    }
};

QTEST_MAIN(TestLoginPage)
#include "test_login_page.moc"
