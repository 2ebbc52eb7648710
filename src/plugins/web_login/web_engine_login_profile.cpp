#include "plugins/web_login/web_engine_login_profile.h"

#include "plugins/web_login/login_web_page.h"

#include <QCoreApplication>
#include <QDebug>
#include <QOpenGLContext>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

// Exported by QtGui for the modules that share GL contexts (Qt Quick, the web engine); not in
// its public headers.
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

constexpr const char* kChromiumFlags = "QTWEBENGINE_CHROMIUM_FLAGS";

// The web engine reads its switches once, when the first profile starts it.
void addChromiumSwitches(const QString& switches, const char* present)
{
    QByteArray flags = qgetenv(kChromiumFlags);
    if (switches.isEmpty() || flags.contains(present)) {
        return;
    }
    flags = QByteArray(flags.trimmed() + ' ' + switches.toLatin1()).trimmed();
    qputenv(kChromiumFlags, flags);
}

// The web engine reads the application's shared GL context when its first profile starts and
// fails without one. QGuiApplication makes it at start when asked to (and so loads OpenGL with
// the program); the program does not ask, so it is made here, when the login page first opens,
// as QGuiApplication would. When no context can be created the engine draws in software.
void ensureGlobalShareContext()
{
    if (qt_gl_global_share_context()) {
        return;
    }
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    if (!context->create()) {
        qWarning().noquote() << "Failed to create a shared OpenGL context for the login web view";
    }
    qt_gl_set_global_share_context(context);
}

class EngineView final : public WebLoginView {
public:
    EngineView(QWebEngineView* view, LoginWebPage* page)
        : m_view(view)
        , m_page(page)
    {}

    ~EngineView() override
    {
        // The view goes before its page.
        delete m_view.data();
        delete m_page.data();
    }

    QWidget* widget() override { return m_view; }
    WebLoginBrowser& browser() override { return m_page->browser(); }

private:
    QPointer<QWebEngineView> m_view;
    QPointer<LoginWebPage> m_page;
};

} // namespace

WebEngineLoginProfile::WebEngineLoginProfile(Options options)
    : m_options(std::move(options))
{
    addChromiumSwitches(m_options.proxySwitches, "--proxy-server");
    ensureGlobalShareContext();

    // Without a storage name the profile is off the record: nothing reaches the disk.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpUserAgent(m_options.userAgent);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);

    QWebEngineCookieStore* cookies = m_profile->cookieStore();
    connect(cookies, &QWebEngineCookieStore::cookieAdded, this,
            [this](const QNetworkCookie& cookie) {
                if (m_options.cookieAdded) {
                    m_options.cookieAdded(cookie);
                }
            });
    connect(cookies, &QWebEngineCookieStore::cookieRemoved, this,
            [this](const QNetworkCookie& cookie) {
                if (m_options.cookieRemoved) {
                    m_options.cookieRemoved(cookie);
                }
            });
}

WebEngineLoginProfile::~WebEngineLoginProfile()
{
    // A profile must outlive its pages.
    for (const QPointer<QWebEnginePage>& page : std::as_const(m_pages)) {
        delete page.data();
    }
    delete m_profile;
}

std::unique_ptr<WebLoginView> WebEngineLoginProfile::createView(WebLoginBrowserEvents& events,
                                                                QObject* guard, QWidget* parent)
{
    auto* view = new QWebEngineView(parent);
    auto* page = new LoginWebPage(m_profile, events, guard, parent);
    m_pages.removeAll(nullptr);
    m_pages.append(page);
    view->setPage(page);
    return std::make_unique<EngineView>(view, page);
}

void WebEngineLoginProfile::deleteAllCookies()
{
    m_profile->cookieStore()->deleteAllCookies();
}
