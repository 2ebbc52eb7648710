/*
 * Loads the web login module on demand, starts its engine with the user agent, proxy switches and
 * cookie callbacks, and passes view requests on to it. Cookie changes flow from the engine into
 * the mirror; the mirror's delete-all handler empties both sides.
 */
#include "widgets/auth/web_login_profile.h"

#include "network/auth_interceptor.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QPluginLoader>
#include <QRegularExpression>

WebLoginProfile::WebLoginProfile(ForumEndpoints endpoints, QString moduleDirectory, QObject* parent)
    : QObject(parent)
    , m_endpoints(std::move(endpoints))
    , m_moduleDirectory(std::move(moduleDirectory))
    , m_mirror(new BrowserCookieMirror(m_endpoints, Clock::system(), this))
{
    m_mirror->setDeleteAllHandler([this] { deleteWebCookies(); });
}

WebLoginProfile::~WebLoginProfile()
{
    // A profile must outlive its pages, and a view its page.
    Q_EMIT releasing();
    m_engine.reset();
    // The module stays loaded: the web engine cannot be unloaded from a running program.
}

QString WebLoginProfile::proxySwitches(const ForumEndpoints& endpoints)
{
    // The host lands on a command line: only plain host names and addresses pass.
    static const QRegularExpression plainHost(QStringLiteral("\\A[A-Za-z0-9.\\-]+\\z"));
    // With host "dev" and port 8080 the first switch ends in dev:8080. "dev --x" contains a space
    // and gives an empty result, so a host cannot add switches of its own.
    if (endpoints.proxyHost.isEmpty() || endpoints.proxyPort == 0 ||
        !plainHost.match(endpoints.proxyHost).hasMatch()) {
        return QString();
    }
    return QStringLiteral("--proxy-server=http://%1:%2 --proxy-bypass-list=<-loopback>")
        .arg(endpoints.proxyHost)
        .arg(endpoints.proxyPort);
}

bool WebLoginProfile::start()
{
    if (m_engine) {
        return true;
    }
    // A failed load is remembered, so later calls fail at once without another warning. A null
    // engine from the factory sets no flag, and the next call tries again.
    if (m_loadFailed) {
        return false;
    }
    const QString directory =
        m_moduleDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : m_moduleDirectory;
    m_loader =
        std::make_unique<QPluginLoader>(QDir(directory).filePath(QString::fromLatin1(moduleName)));
    // The cast compares the interface id, so a library built for a different id gives null and
    // counts as a failed load.
    auto* factory = qobject_cast<WebLoginEngineFactory*>(m_loader->instance());
    if (!factory) {
        qWarning().noquote() << "Failed to load the web login module from" << directory << ":"
                             << m_loader->errorString();
        m_loadFailed = true;
        return false;
    }

    WebLoginEngine::Options options;
    options.userAgent = QString::fromLatin1(AuthInterceptor::userAgent);
    options.proxySwitches = proxySwitches(m_endpoints);
    // Empty switches despite a host mean that proxySwitches turned the settings down; the engine
    // still starts, without a proxy switch.
    if (options.proxySwitches.isEmpty() && !m_endpoints.proxyHost.isEmpty()) {
        qWarning().noquote() << "Failed to use the proxy for the login web view: invalid host";
    }
    // The QPointer becomes null with the mirror, so a late cookie change is ignored.
    options.cookieAdded = [mirror = QPointer(m_mirror)](const QNetworkCookie& cookie) {
        if (mirror) {
            mirror->addCookie(cookie);
        }
    };
    options.cookieRemoved = [mirror = QPointer(m_mirror)](const QNetworkCookie& cookie) {
        if (mirror) {
            mirror->removeCookie(cookie);
        }
    };
    m_engine = factory->createEngine(std::move(options));
    return m_engine != nullptr;
}

std::unique_ptr<WebLoginView> WebLoginProfile::createView(WebLoginBrowserEvents& events,
                                                          QObject* guard, QWidget* parent)
{
    if (!start()) {
        return nullptr;
    }
    return m_engine->createView(events, guard, parent);
}

void WebLoginProfile::deleteWebCookies()
{
    m_mirror->clear();
    // Before the first view there is only the mirror to empty; the engine is not started for this.
    if (m_engine) {
        m_engine->deleteAllCookies();
    }
}
