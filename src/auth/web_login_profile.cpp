/*
 * Starts login helpers and keeps their cookies in one mirror. A new helper receives the mirror's
 * cookies, and its cookie signals then update the mirror. Deletion runs the other way: the
 * mirror's delete-all handler calls deleteWebCookies(), which empties the mirror and passes the
 * order to the helpers still alive. The caller of startHelper() owns the helper; the profile keeps
 * only guarded pointers.
 */
#include "auth/web_login_profile.h"

#include "network/auth_interceptor.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QRegularExpression>

WebLoginProfile::WebLoginProfile(ForumEndpoints endpoints, QString helperProgram, QObject* parent)
    : QObject(parent)
    , m_endpoints(std::move(endpoints))
    , m_helperProgram(std::move(helperProgram))
    , m_mirror(new BrowserCookieMirror(m_endpoints, Clock::system(), this))
{
    if (m_helperProgram.isEmpty()) {
        m_helperProgram =
            QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(helperName));
    }
    m_mirror->setDeleteAllHandler([this] { deleteWebCookies(); });
}

WebLoginProfile::~WebLoginProfile()
{
    // Emitted from the destructor body, while the members and the mirror, a child object, still
    // exist for directly connected slots.
    Q_EMIT releasing();
}

QString WebLoginProfile::proxySwitches(const ForumEndpoints& endpoints)
{
    // The host lands on a command line: only plain host names and addresses pass.
    static const QRegularExpression plainHost(QStringLiteral("\\A[A-Za-z0-9.\\-]+\\z"));
    if (endpoints.proxyHost.isEmpty() || endpoints.proxyPort == 0 ||
        !plainHost.match(endpoints.proxyHost).hasMatch()) {
        return QString();
    }
    return QStringLiteral("--proxy-server=http://%1:%2 --proxy-bypass-list=<-loopback>")
        .arg(endpoints.proxyHost)
        .arg(endpoints.proxyPort);
}

std::unique_ptr<WebLoginHelper> WebLoginProfile::startHelper(WebLoginBrowserEvents& events,
                                                             QObject* guard, const QRect& geometry,
                                                             quint64 transientFor)
{
    WebLoginHelper::Options options;
    options.program = m_helperProgram;
    options.start.endpoints = m_endpoints;
    options.start.userAgent = QString::fromLatin1(AuthInterceptor::userAgent);
    options.start.geometry = geometry;
    options.start.transientFor = transientFor;
    options.chromiumSwitches = proxySwitches(m_endpoints);
    // Also reached when the port is 0. The helper is still started, without a proxy.
    if (options.chromiumSwitches.isEmpty() && !m_endpoints.proxyHost.isEmpty()) {
        qWarning().noquote() << "Failed to use the proxy for the login web view: invalid host";
    }
    // The web view goes on with the cookies of the run's earlier login pages.
    options.cookies = m_mirror->cookies();
    m_started = true;

    auto helper = std::make_unique<WebLoginHelper>(std::move(options), events, guard);
    connect(helper.get(), &WebLoginHelper::cookieAdded, m_mirror, &BrowserCookieMirror::addCookie);
    connect(helper.get(), &WebLoginHelper::cookieRemoved, m_mirror,
            &BrowserCookieMirror::removeCookie);
    // Guarded pointers turn null when their helper is destroyed; dropping them here keeps the list
    // from growing with each login.
    m_helpers.removeAll(nullptr);
    m_helpers.append(helper.get());
    return helper;
}

void WebLoginProfile::deleteWebCookies()
{
    m_mirror->clear();
    for (const QPointer<WebLoginHelper>& helper : std::as_const(m_helpers)) {
        if (helper) {
            helper->deleteAllCookies();
        }
    }
}
