#pragma once

#include "auth/browser_cookie_mirror.h"
#include "auth/web_login_helper.h"
#include "network/forum_endpoints.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>

// The login web view's browser profile for the whole run, shared by every login page. Each
// login page runs the web login helper (WebLoginHelper), whose web view is off the record:
// its cookies live only as long as the helper. They are mirrored here, so the login flow can
// read them, a later login page's helper starts with them, and a log-out deletes them.
class WebLoginProfile final : public QObject {
    Q_OBJECT

public:
    // The helper is the program `helperProgram`; empty means the one beside this program.
    explicit WebLoginProfile(ForumEndpoints endpoints, QString helperProgram = QString(),
                             QObject* parent = nullptr);
    ~WebLoginProfile() override;

    // The helper's file name, beside the program.
    static constexpr const char* helperName = "pelorand-web-login";

    BrowserCookieMirror& cookieMirror() { return *m_mirror; }
    // A helper was started in this run, so the mirror may hold cookies.
    bool isStarted() const { return m_started; }
    QString helperProgram() const { return m_helperProgram; }

    // Starts a helper that shows the login page; its events go to `events` while `guard` lives.
    // Its window is placed over `geometry` (screen coordinates; empty lets the system choose)
    // and kept above the native window `transientFor` (0 for none). A helper that cannot be
    // started says so in its state.
    std::unique_ptr<WebLoginHelper> startHelper(WebLoginBrowserEvents& events, QObject* guard,
                                                const QRect& geometry = QRect(),
                                                quint64 transientFor = 0);

    // The Chromium switches that send the web view through the development proxy, loopback and
    // test hosts included; empty without a proxy.
    static QString proxySwitches(const ForumEndpoints& endpoints);

Q_SIGNALS:
    // The profile is about to go: the helpers end now.
    void releasing();

private:
    void deleteWebCookies();

    ForumEndpoints m_endpoints;
    QString m_helperProgram;
    BrowserCookieMirror* m_mirror;
    QList<QPointer<WebLoginHelper>> m_helpers;
    bool m_started = false;
};
