#pragma once

#include "auth/browser_cookie_mirror.h"
#include "network/forum_endpoints.h"
#include "widgets/auth/web_login_engine.h"

#include <QObject>
#include <QString>

#include <memory>

class QPluginLoader;

// The one browser profile of the login web view, shared by every login page of the run. The
// web engine lives in the web login module, which is loaded and started only when the first
// view is asked for. The profile's cookies are mirrored for the login flow.
class WebLoginProfile final : public QObject {
    Q_OBJECT

public:
    // The module is looked for in moduleDirectory; empty means beside the program.
    explicit WebLoginProfile(ForumEndpoints endpoints, QString moduleDirectory = QString(),
                             QObject* parent = nullptr);
    ~WebLoginProfile() override;

    // The module's file name without its platform suffix.
    static constexpr const char* moduleName = "pelorand_web_login";
    // Shown on the login page when the module cannot be loaded.
    static inline const QString moduleMissingText =
        QStringLiteral("无法加载网页登录组件，请确认程序安装完整后重试。");

    BrowserCookieMirror& cookieMirror() { return *m_mirror; }
    bool isStarted() const { return m_engine != nullptr; }

    // A login web view whose events go to `events` while `guard` lives; loads the module and
    // starts the web engine on the first call. Null when the module cannot be loaded; the
    // reason is logged.
    std::unique_ptr<WebLoginView> createView(WebLoginBrowserEvents& events, QObject* guard,
                                             QWidget* parent);

    // The Chromium switches that send the web view through the development proxy, loopback and
    // test hosts included; empty without a proxy.
    static QString proxySwitches(const ForumEndpoints& endpoints);

Q_SIGNALS:
    // The profile is about to go: views are deleted now.
    void releasing();

private:
    bool start();
    void deleteWebCookies();

    ForumEndpoints m_endpoints;
    QString m_moduleDirectory;
    BrowserCookieMirror* m_mirror;
    std::unique_ptr<QPluginLoader> m_loader;
    std::unique_ptr<WebLoginEngine> m_engine;
    bool m_loadFailed = false;
};
