#pragma once

#include "auth/web_login_browser.h"
#include "auth/web_login_pipe_message.h"
#include "auth/web_login_pipe_reader.h"

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

// The login web view as the program runs it: the web login helper, a program of its own beside
// this one, shows the forum's login page in its own window and process. This end starts it,
// drives it with commands on its input and reads the web view's events from its output, which
// it takes as untrusted (WebLoginPipeReader). The web engine, its graphics and its memory stay
// in the helper, and go when the helper ends; a crash there ends only the helper.
class WebLoginHelper final : public QObject, public WebLoginBrowser {
    Q_OBJECT

public:
    enum class State {
        // Started; the login page is on its way.
        starting,
        // The helper shows the login page.
        running,
        // The reader closed the helper's window.
        closed,
        // The helper ended on its own, crashed or wrote what it must not.
        failed,
        // The helper cannot be started: it is missing or not a program.
        missing,
    };

    struct Options {
        // The helper program's path.
        QString program;
        WebLoginPipeMessage::StartOptions start;
        // Chromium switches for the helper's web engine (the development proxy); may be empty.
        QString chromiumSwitches;
        // Cookies the helper's web view starts with.
        QList<QNetworkCookie> cookies;
    };

    // How long a helper that was asked to end may take before it is killed.
    static constexpr int kStopGraceMs = 5000;

    // Starts the helper. The web view's events go to `events` while `guard` lives.
    WebLoginHelper(Options options, WebLoginBrowserEvents& events, QObject* guard,
                   QObject* parent = nullptr);
    // Asks the helper to end (its input closes); it is killed if it has not ended soon after.
    ~WebLoginHelper() override;

    State state() const { return m_state; }
    // The helper's process id while it runs, else 0.
    qint64 processId() const;

    void load(const QUrl& url) override;
    void reload() override;
    void stopLoading() override;
    void clearCache() override;
    // Deletes every cookie of the helper's web view.
    void deleteAllCookies();

Q_SIGNALS:
    void stateChanged(WebLoginHelper::State state);
    // The helper's cookie store changed.
    void cookieAdded(const QNetworkCookie& cookie);
    void cookieRemoved(const QNetworkCookie& cookie);

private:
    void send(const WebLoginPipeMessage& message);
    void send(WebLoginPipeMessage::Type type);
    void readOutput();
    void dispatch(const WebLoginPipeMessage& message);
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    void setState(State state);
    void stopProcess();

    QProcess* m_process;
    WebLoginPipeReader m_reader;
    WebLoginBrowserEvents* m_events;
    QPointer<QObject> m_guard;
    State m_state = State::starting;
};
