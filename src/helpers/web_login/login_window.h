#pragma once

#include "auth/web_login_browser.h"
#include "auth/web_login_navigation_policy.h"
#include "auth/web_login_pipe_message.h"

#include <QWidget>

class HelperPipe;
class LoginWebPage;
class QWebEngineProfile;
class QWebEngineView;
class QWindow;

// The helper's window: the forum's login page in a web view on an off-the-record profile, with
// the program's user agent. Its events and its cookie store's changes go to the program; the
// program's commands drive it. It answers every navigation at once by the login flow's rules,
// and the program's flow acts on the same navigation when it hears of it.
class LoginWindow final : public QWidget, private WebLoginBrowserEvents {
    Q_OBJECT

public:
    LoginWindow(const WebLoginPipeMessage::StartOptions& options, HelperPipe& pipe);
    ~LoginWindow() override;

    // A command from the program after the start.
    void handle(const WebLoginPipeMessage& command);

private:
    void onLoadStarted(const QUrl& url) override;
    void onLoadStopped(const QUrl& url) override;
    void onLoadProgress(int percent) override;
    void onHistoryChanged(const QUrl& url) override;
    void onResourceLoaded(const QUrl& url) override;
    void onWindowCloseRequested() override;
    void onNewWindowRequested(const QUrl& url) override;
    void onLoadError() override;
    void onHttpError(std::optional<int> statusCode) override;
    bool onNavigationRequested(const QUrl& url, bool isMainFrame) override;

    void sendEvent(WebLoginPipeMessage::Type type, const QUrl& url = QUrl());
    void sendCookie(WebLoginPipeMessage::Type type, const QNetworkCookie& cookie);
    void place(const WebLoginPipeMessage::StartOptions& options);

    HelperPipe& m_pipe;
    WebLoginNavigationPolicy m_policy;
    QWebEngineProfile* m_profile;
    LoginWebPage* m_page;
    QWebEngineView* m_view;
    // The program's window, which this one stays above; null when none was given.
    QWindow* m_transientParent = nullptr;
};
