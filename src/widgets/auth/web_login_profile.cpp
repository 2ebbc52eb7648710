#include "widgets/auth/web_login_profile.h"

#include "network/auth_interceptor.h"

#include <QDebug>
#include <QRegularExpression>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

constexpr const char* kChromiumFlags = "QTWEBENGINE_CHROMIUM_FLAGS";

} // namespace

WebLoginProfile::WebLoginProfile(ForumEndpoints endpoints, QObject* parent)
    : QObject(parent)
    , m_endpoints(std::move(endpoints))
    , m_mirror(new BrowserCookieMirror(m_endpoints, Clock::system(), this))
{
    m_mirror->setDeleteAllHandler([this] { deleteWebCookies(); });
}

WebLoginProfile::~WebLoginProfile()
{
    // A profile must outlive its pages, and a view its page.
    Q_EMIT releasing();
    for (const QPointer<QWebEnginePage>& page : std::as_const(m_pages)) {
        delete page.data();
    }
    delete m_profile;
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

QWebEngineProfile* WebLoginProfile::profile()
{
    if (m_profile) {
        return m_profile;
    }
    // The web engine reads its switches once, when the first profile starts it.
    const QString proxy = proxySwitches(m_endpoints);
    if (!proxy.isEmpty()) {
        QByteArray flags = qgetenv(kChromiumFlags);
        if (!flags.contains("--proxy-server")) {
            flags = QByteArray(flags.trimmed() + ' ' + proxy.toLatin1()).trimmed();
            qputenv(kChromiumFlags, flags);
        }
    } else if (!m_endpoints.proxyHost.isEmpty()) {
        qWarning().noquote() << "Failed to use the proxy for the login web view: invalid host";
    }

    // Without a storage name the profile is off the record: nothing reaches the disk.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpUserAgent(QString::fromLatin1(AuthInterceptor::userAgent));
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);

    QWebEngineCookieStore* cookies = m_profile->cookieStore();
    connect(cookies, &QWebEngineCookieStore::cookieAdded, m_mirror,
            &BrowserCookieMirror::addCookie);
    connect(cookies, &QWebEngineCookieStore::cookieRemoved, m_mirror,
            &BrowserCookieMirror::removeCookie);
    return m_profile;
}

void WebLoginProfile::adoptPage(QWebEnginePage* page)
{
    m_pages.removeAll(nullptr);
    m_pages.append(page);
}

void WebLoginProfile::deleteWebCookies()
{
    m_mirror->clear();
    if (m_profile) {
        m_profile->cookieStore()->deleteAllCookies();
    }
}
