#pragma once

#include "auth/browser_cookie_mirror.h"
#include "network/forum_endpoints.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWebEnginePage;
class QWebEngineProfile;

// The one browser profile of the login web view, shared by every login page of the run: off
// the record, with the program's user agent, unknown URL schemes refused and, in development,
// the forum's proxy. The web engine starts only when the profile is first asked for. Its
// cookies are mirrored for the login flow.
class WebLoginProfile final : public QObject {
    Q_OBJECT

public:
    explicit WebLoginProfile(ForumEndpoints endpoints, QObject* parent = nullptr);
    ~WebLoginProfile() override;

    BrowserCookieMirror& cookieMirror() { return *m_mirror; }
    bool isStarted() const { return m_profile != nullptr; }
    // Starts the web engine on the first call.
    QWebEngineProfile* profile();
    // Pages of this profile go before it does.
    void adoptPage(QWebEnginePage* page);

    // The Chromium switches that send the web view through the development proxy, loopback and
    // test hosts included; empty without a proxy.
    static QString proxySwitches(const ForumEndpoints& endpoints);

Q_SIGNALS:
    // The profile is about to go: views drop their pages now.
    void releasing();

private:
    void deleteWebCookies();

    ForumEndpoints m_endpoints;
    BrowserCookieMirror* m_mirror;
    QWebEngineProfile* m_profile = nullptr;
    QList<QPointer<QWebEnginePage>> m_pages;
};
