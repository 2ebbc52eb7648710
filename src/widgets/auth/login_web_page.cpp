/*
 * Connects one web engine page to the login controller. Loading, progress, address, close and
 * new-window events are passed on as controller calls, while PageBrowser offers the opposite
 * direction: commands to the page. Navigation needs the controller's consent and is refused when
 * there is no controller. A close can arrive by two routes, the engine's own signal and a token
 * that an injected script writes to the console.
 */
#include "widgets/auth/login_web_page.h"

#include "auth/web_login_browser.h"
#include "auth/web_login_controller.h"

#include <QRandomGenerator>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

namespace {

// Chromium's code for a load that was cancelled, for example by the navigation policy.
constexpr int kAbortedError = -3;

// Wraps window.close before any script of the page runs: each call writes the token to the
// console, then goes on to the browser's own close. The wrapper is a proxy, so its source (and
// the token) does not show through Function.prototype.toString. A page that learns the token
// can only report a close it could ask for anyway.
const char* const kCloseReporter = R"js(
(function () {
    "use strict";
    var report = console.info.bind(console);
    var token = "%1";
    window.close = new Proxy(window.close, {
        apply: function (target, self, args) {
            report(token);
            return Reflect.apply(target, self, args);
        }
    });
})();
)js";

// Joins four 32-bit random numbers as hex, each padded to eight digits (0x1f becomes 0000001f), so
// the random part is 32 digits long. Letters, digits and dashes need no escaping inside the
// script's string literal.
QString randomToken()
{
    QString token;
    for (int i = 0; i < 4; ++i) {
        token += QString::number(QRandomGenerator::system()->generate(), 16)
                     .rightJustified(8, QLatin1Char('0'));
    }
    return QStringLiteral("pelorand-window-close-") + token;
}

// Stores only a reference to the page, so the page can create it in its own initializer list.
// clearCache acts on the profile and so reaches beyond this page to others that share it.
class PageBrowser final : public WebLoginBrowser {
public:
    explicit PageBrowser(QWebEnginePage& page)
        : m_page(page)
    {}

    void load(const QUrl& url) override { m_page.load(url); }
    void reload() override { m_page.triggerAction(QWebEnginePage::Reload); }
    void stopLoading() override { m_page.triggerAction(QWebEnginePage::Stop); }
    void clearCache() override { m_page.profile()->clearHttpCache(); }

private:
    QWebEnginePage& m_page;
};

// Tells the controller about every resource the page fetches besides its main frame.
class ResourceWatcher final : public QWebEngineUrlRequestInterceptor {
public:
    ResourceWatcher(WebLoginController* controller, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_controller(controller)
    {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        // Main-frame loads already reach the controller through the navigation and loading
        // handlers.
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) {
            return;
        }
        // Queued, so the controller runs from the event loop and not inside the engine's request
        // callback. The address is copied because info is not kept past that callback. The page is
        // the context object: if it is deleted first, the pending call is dropped, and the
        // QPointer covers a controller deleted in between.
        QMetaObject::invokeMethod(
            parent(),
            [controller = m_controller, url = info.requestUrl()] {
                if (controller) {
                    controller->onResourceLoaded(url);
                }
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<WebLoginController> m_controller;
};

} // namespace

LoginWebPage::LoginWebPage(QWebEngineProfile* profile, WebLoginController* controller,
                           QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_controller(controller)
    , m_browser(std::make_unique<PageBrowser>(*this))
{
    // The page does not take ownership of an interceptor; being its parent is what deletes the
    // watcher, and it also makes the page the receiver of the queued calls.
    setUrlRequestInterceptor(new ResourceWatcher(controller, this));
    connect(this, &QWebEnginePage::loadingChanged, this, &LoginWebPage::onLoadingChanged);
    connect(this, &QWebEnginePage::loadProgress, this, [this](int progress) {
        if (m_controller) {
            m_controller->onLoadProgress(progress);
        }
    });
    connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (m_controller) {
            m_controller->onHistoryChanged(url);
        }
    });
    connect(this, &QWebEnginePage::windowCloseRequested, this,
            &LoginWebPage::onWindowCloseRequested);
    connect(this, &QWebEnginePage::newWindowRequested, this, &LoginWebPage::onNewWindowRequested);
    // The script acts only on documents created after it is inserted, so it has to be in place
    // before the first load.
    installCloseReporter();
}

void LoginWebPage::installCloseReporter()
{
    m_closeToken = randomToken();
    QWebEngineScript script;
    script.setName(QStringLiteral("pelorand-close-reporter"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The page's scripts see their own window.close only in the main world; a wrapper set in an
    // isolated world would never be called by them.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QString::fromLatin1(kCloseReporter).arg(m_closeToken));
    scripts().insert(script);
}

// Serves both the engine's signal and the console token, so a single window.close may reach the
// controller twice.
void LoginWebPage::onWindowCloseRequested()
{
    if (m_controller) {
        m_controller->onWindowCloseRequested();
    }
}

void LoginWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                            const QString& message, int lineNumber,
                                            const QString& sourceId)
{
    // Only a message equal to the whole token counts. It is swallowed here, so the token does not
    // go on to the ordinary console handling.
    if (message == m_closeToken) {
        onWindowCloseRequested();
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceId);
}

LoginWebPage::~LoginWebPage()
{
    // The watcher is a child and is deleted late, in QObject's destructor; detaching it first
    // leaves the engine no pointer to a deleted interceptor.
    setUrlRequestInterceptor(nullptr);
}

// A refused navigation comes back to onLoadingChanged as a failed load with kAbortedError, which
// is not reported as an error there.
bool LoginWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    return m_controller && m_controller->onNavigationRequested(url, isMainFrame);
}

QWebEnginePage* LoginWebPage::createWindow(WebWindowType)
{
    // Requested windows are loaded in this page (see onNewWindowRequested).
    return nullptr;
}

void LoginWebPage::onNewWindowRequested(QWebEngineNewWindowRequest& request)
{
    // Only the address is passed on. The request is not opened in another page, so what happens to
    // it is up to the controller.
    if (m_controller) {
        m_controller->onNewWindowRequested(request.requestedUrl());
    }
}

void LoginWebPage::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    if (!m_controller) {
        return;
    }
    // A start returns at once; the other outcomes end in onLoadStopped, after the error if there
    // is one. A 404 gives onHttpError(404) and then onLoadStopped, a cancelled load just
    // onLoadStopped.
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_controller->onLoadStarted(info.url());
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            // A code of zero or less is no HTTP status and is passed as no value.
            m_controller->onHttpError(info.errorCode() > 0 ? std::optional<int>(info.errorCode())
                                                           : std::nullopt);
        } else if (info.errorCode() != kAbortedError) {
            m_controller->onLoadError();
        }
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        break;
    }
    m_controller->onLoadStopped(info.url());
}
