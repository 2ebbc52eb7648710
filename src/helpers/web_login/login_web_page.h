#pragma once

#include <QPointer>
#include <QWebEnginePage>

#include <memory>

class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;
class WebLoginBrowser;
class WebLoginBrowserEvents;

// The web page of the login web view. It reports its events to the login flow, follows the
// flow's navigation policy and never opens a second window: a requested window is
// loaded in this page instead. The browser refuses window.close() to a page that it did not
// open and that has more than one history entry, as the forum's last login step has: a script
// put into every main frame reports the call, whether or not the browser lets it through.
class LoginWebPage final : public QWebEnginePage {
    Q_OBJECT

public:
    // Events go to `events` while `guard` lives.
    LoginWebPage(QWebEngineProfile* profile, WebLoginBrowserEvents& events, QObject* guard,
                 QObject* parent = nullptr);
    ~LoginWebPage() override;

    // This page as the login flow drives it.
    WebLoginBrowser& browser() { return *m_browser; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceId) override;

private:
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void onNewWindowRequested(QWebEngineNewWindowRequest& request);
    void installCloseReporter();
    void onWindowCloseRequested();

    // The login flow, or null once it has gone.
    WebLoginBrowserEvents* loginFlow() const { return m_guard ? m_events : nullptr; }

    WebLoginBrowserEvents* m_events;
    QPointer<QObject> m_guard;
    std::unique_ptr<WebLoginBrowser> m_browser;
    // What the close reporter writes to the console; unknown to the page's own scripts.
    QString m_closeToken;
};
