/*
 * A web engine page that reports what happens in it to a login flow and leaves the navigation
 * decisions to that flow. Engine signals and overridden methods are translated into
 * WebLoginBrowserEvents calls, while PageBrowser carries the flow's commands in the other
 * direction. The page's handlers fetch the flow through loginFlow() each time and do nothing, or
 * refuse, when it gives none. Closing takes two routes, the engine's signal and a console message
 * from an injected script, and both meet in onWindowCloseRequested.
 */
#include "helpers/web_login/login_web_page.h"

#include "auth/web_login_browser.h"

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

QString randomToken()
{
    // Four 32-bit numbers are written as eight hex digits each, 32 in all. The padding keeps the
    // length fixed: 0x2a becomes "0000002a".
    QString token;
    for (int i = 0; i < 4; ++i) {
        token += QString::number(QRandomGenerator::system()->generate(), 16)
                     .rightJustified(8, QLatin1Char('0'));
    }
    return QStringLiteral("pelorand-window-close-") + token;
}

// Gives the flow a small set of commands without exposing the page. The page owns this object, so
// the reference stays valid while the page exists.
class PageBrowser final : public WebLoginBrowser {
public:
    explicit PageBrowser(QWebEnginePage& page)
        : m_page(page)
    {}

    void load(const QUrl& url) override { m_page.load(url); }
    void reload() override { m_page.triggerAction(QWebEnginePage::Reload); }
    void stopLoading() override { m_page.triggerAction(QWebEnginePage::Stop); }
    // The cache belongs to the profile, so this also affects other pages that share it; cookies
    // are kept.
    void clearCache() override { m_page.profile()->clearHttpCache(); }

private:
    QWebEnginePage& m_page;
};

// Tells the login flow about every resource the page fetches besides its main frame.
class ResourceWatcher final : public QWebEngineUrlRequestInterceptor {
public:
    ResourceWatcher(WebLoginBrowserEvents& events, QObject* guard, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_events(&events)
        , m_guard(guard)
    {}

    // Runs before the request is sent, so the report means that a resource was asked for, not that
    // it arrived. The request itself is neither blocked nor changed.
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) {
            return;
        }
        // Called on the engine's IO thread: the report goes to the page's thread.
        QMetaObject::invokeMethod(
            parent(),
            [events = m_events, guard = m_guard, url = info.requestUrl()] {
                // The check has to be made here, when the queued call runs, because the flow may
                // have gone since the request was seen. The address was copied for the same
                // reason: info is only valid during interceptRequest.
                if (guard) {
                    events->onResourceLoaded(url);
                }
            },
            Qt::QueuedConnection);
    }

private:
    WebLoginBrowserEvents* m_events;
    QPointer<QObject> m_guard;
};

} // namespace

LoginWebPage::LoginWebPage(QWebEngineProfile* profile, WebLoginBrowserEvents& events,
                           QObject* guard, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_events(&events)
    , m_guard(guard)
    , m_browser(std::make_unique<PageBrowser>(*this))
{
    // The page must be the watcher's parent, since the watcher posts its reports to parent() and
    // so to the page's thread. If the page is destroyed first, Qt drops the reports still queued
    // for it.
    setUrlRequestInterceptor(new ResourceWatcher(events, guard, this));
    connect(this, &QWebEnginePage::loadingChanged, this, &LoginWebPage::onLoadingChanged);
    connect(this, &QWebEnginePage::loadProgress, this, [this](int progress) {
        if (WebLoginBrowserEvents* flow = loginFlow()) {
            flow->onLoadProgress(progress);
        }
    });
    connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (WebLoginBrowserEvents* flow = loginFlow()) {
            flow->onHistoryChanged(url);
        }
    });
    connect(this, &QWebEnginePage::windowCloseRequested, this,
            &LoginWebPage::onWindowCloseRequested);
    connect(this, &QWebEnginePage::newWindowRequested, this, &LoginWebPage::onNewWindowRequested);
    installCloseReporter();
}

void LoginWebPage::installCloseReporter()
{
    // The token must exist before the script text is built from it. It is made once per page, and
    // the same script runs again in every new document.
    m_closeToken = randomToken();
    QWebEngineScript script;
    script.setName(QStringLiteral("pelorand-close-reporter"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // Other worlds have their own JavaScript objects, so a wrapper installed there would not be
    // seen by the page's own call to window.close.
    script.setWorldId(QWebEngineScript::MainWorld);
    // Only the top document is wrapped; a close called on a subframe's own window is not reported
    // by the script.
    script.setRunsOnSubFrames(false);
    // "%1" is the only place marker in the script; another percent sign followed by a digit would
    // be taken for one by arg().
    script.setSourceCode(QString::fromLatin1(kCloseReporter).arg(m_closeToken));
    scripts().insert(script);
}

// One window.close can arrive here twice, since the script reports it and then calls the browser's
// close, which may raise the signal as well. The script's report is needed because browsers may
// ignore a close for windows that no script opened.
void LoginWebPage::onWindowCloseRequested()
{
    if (WebLoginBrowserEvents* flow = loginFlow()) {
        flow->onWindowCloseRequested();
    }
}

void LoginWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                            const QString& message, int lineNumber,
                                            const QString& sourceId)
{
    // Only an exact match counts, and it is swallowed so that the token does not reach the normal
    // console output.
    if (message == m_closeToken) {
        onWindowCloseRequested();
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceId);
}

LoginWebPage::~LoginWebPage()
{
    // The watcher is a child object and is deleted late, in QObject's destructor. Detaching it
    // first keeps the page from using it while being torn down.
    setUrlRequestInterceptor(nullptr);
}

bool LoginWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    WebLoginBrowserEvents* flow = loginFlow();
    // Without a flow every navigation is refused, in subframes too.
    return flow && flow->onNavigationRequested(url, isMainFrame);
}

QWebEnginePage* LoginWebPage::createWindow(WebWindowType)
{
    // Requested windows are loaded in this page (see onNewWindowRequested).
    return nullptr;
}

void LoginWebPage::onNewWindowRequested(QWebEngineNewWindowRequest& request)
{
    // The request's openIn() is not called and createWindow gives no page, so no second window
    // opens; the flow only learns the address.
    if (WebLoginBrowserEvents* flow = loginFlow()) {
        flow->onNewWindowRequested(request.requestedUrl());
    }
}

void LoginWebPage::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    WebLoginBrowserEvents* flow = loginFlow();
    if (!flow) {
        return;
    }
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        // Returns instead of breaking, because the code after the switch reports the end of a
        // load.
        flow->onLoadStarted(info.url());
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // In this domain the error code is the HTTP status, so a 404 page gives onHttpError(404)
        // followed by onLoadStopped. A code of 0 or less is passed on as no status.
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            flow->onHttpError(info.errorCode() > 0 ? std::optional<int>(info.errorCode())
                                                   : std::nullopt);
        } else if (info.errorCode() != kAbortedError) {
            // A cancelled load, such as one refused in acceptNavigationRequest, is not reported as
            // an error; the flow just hears that it stopped.
            flow->onLoadError();
        }
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        break;
    }
    // Reached after success, stop and failure alike, so the flow hears of an error before it hears
    // that the load has ended.
    flow->onLoadStopped(info.url());
}
