/*
 * Carries the login between a web view and the pipe, in both directions. Calls from the page
 * arrive in the overrides, which pack them into a WebLoginPipeMessage and send it. Commands enter
 * through handle(), which drives the page's browser or the cookie store of the profile that the
 * page shares. Navigation is the one event that needs an answer, and m_policy gives it here.
 */
#include "helpers/web_login/login_window.h"

#include "helpers/web_login/helper_pipe.h"
#include "helpers/web_login/login_web_page.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

namespace {

using Type = WebLoginPipeMessage::Type;

constexpr QSize kDefaultSize(960, 760);
constexpr QSize kSmallestSize(480, 360);

} // namespace

LoginWindow::LoginWindow(const WebLoginPipeMessage::StartOptions& options, HelperPipe& pipe)
    : m_pipe(pipe)
    , m_policy(options.endpoints)
{
    setWindowTitle(QStringLiteral("网页登录"));

    // Without a storage name the profile is off the record: nothing reaches the disk, and the
    // cookies go with the helper.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpUserAgent(options.userAgent);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    // Both signals are connected before the page exists, so cookie changes from its first load are
    // reported too.
    QWebEngineCookieStore* cookies = m_profile->cookieStore();
    connect(cookies, &QWebEngineCookieStore::cookieAdded, this,
            [this](const QNetworkCookie& cookie) { sendCookie(Type::cookieAdded, cookie); });
    connect(cookies, &QWebEngineCookieStore::cookieRemoved, this,
            [this](const QNetworkCookie& cookie) { sendCookie(Type::cookieRemoved, cookie); });

    m_view = new QWebEngineView(this);
    // The window is the page's event receiver, its guard and its parent: the page stops reporting
    // once the guard is gone.
    m_page = new LoginWebPage(m_profile, *this, this, this);
    m_view->setPage(m_page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    place(options);
}

LoginWindow::~LoginWindow()
{
    // The view goes before its page, and the page before its profile.
    delete m_view;
    delete m_page;
    delete m_profile;
    // The program's window itself stays: this is only its handle here.
    if (windowHandle()) {
        // Unlinks the window first, so that it never refers to a deleted QWindow.
        windowHandle()->setTransientParent(nullptr);
    }
    delete m_transientParent;
}

// Geometry that reaches the smallest size in both directions is used as it is. Otherwise the
// default size applies, centred on the wanted rectangle if that is not empty: 400x300 at (1000,
// 800) has its centre at (1199, 949), which puts a 960x760 window at (720, 570). Empty geometry
// sets no position.
void LoginWindow::place(const WebLoginPipeMessage::StartOptions& options)
{
    const QRect wanted = options.geometry;
    if (wanted.width() >= kSmallestSize.width() && wanted.height() >= kSmallestSize.height()) {
        setGeometry(wanted);
    } else {
        resize(kDefaultSize);
        if (!wanted.isEmpty()) {
            QRect frame(QPoint(0, 0), kDefaultSize);
            frame.moveCenter(wanted.center());
            move(frame.topLeft());
        }
    }
    // The window stays above the program's, as a dialog of it would; only X11 ids travel
    // between processes.
    if (options.transientFor != 0 && QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Called for its side effect: it creates the native window, without which windowHandle()
        // below would be null.
        winId();
        m_transientParent = QWindow::fromWinId(static_cast<WId>(options.transientFor));
        // fromWinId() may give null; the window then simply has no transient parent.
        if (m_transientParent) {
            windowHandle()->setTransientParent(m_transientParent);
        }
    }
}

// Commands get no direct reply; their effects show up as later events. Types not listed, a second
// start among them, are ignored.
void LoginWindow::handle(const WebLoginPipeMessage& command)
{
    WebLoginBrowser& browser = m_page->browser();
    switch (command.type) {
    case Type::load:
        // Only web addresses: the program asks for nothing else.
        if (WebLoginNavigationPolicy::isWebScheme(command.url)) {
            browser.load(command.url);
        }
        break;
    case Type::reload:
        browser.reload();
        break;
    case Type::stop:
        browser.stopLoading();
        break;
    case Type::clearCache:
        browser.clearCache();
        break;
    case Type::setCookie:
        m_profile->cookieStore()->setCookie(command.cookie);
        break;
    case Type::deleteAllCookies:
        m_profile->cookieStore()->deleteAllCookies();
        break;
    default:
        break;
    }
}

void LoginWindow::sendEvent(Type type, const QUrl& url)
{
    WebLoginPipeMessage message;
    message.type = type;
    message.url = url;
    m_pipe.send(message);
}

void LoginWindow::sendCookie(Type type, const QNetworkCookie& cookie)
{
    // A cookie that the message format cannot carry is dropped here without notice to the program.
    if (!WebLoginPipeMessage::canCarry(cookie)) {
        return;
    }
    WebLoginPipeMessage message;
    message.type = type;
    message.cookie = cookie;
    m_pipe.send(message);
}

void LoginWindow::onLoadStarted(const QUrl& url)
{
    sendEvent(Type::loadStarted, url);
}

void LoginWindow::onLoadStopped(const QUrl& url)
{
    sendEvent(Type::loadStopped, url);
}

void LoginWindow::onLoadProgress(int percent)
{
    WebLoginPipeMessage message;
    message.type = Type::loadProgress;
    // The percentage is kept within 0 to 100 before it is sent, so -1 goes out as 0.
    message.progress = std::clamp(percent, 0, 100);
    m_pipe.send(message);
}

void LoginWindow::onHistoryChanged(const QUrl& url)
{
    sendEvent(Type::historyChanged, url);
}

void LoginWindow::onResourceLoaded(const QUrl& url)
{
    sendEvent(Type::resourceLoaded, url);
}

void LoginWindow::onWindowCloseRequested()
{
    sendEvent(Type::windowCloseRequested);
}

void LoginWindow::onNewWindowRequested(const QUrl& url)
{
    sendEvent(Type::newWindowRequested, url);
}

void LoginWindow::onLoadError()
{
    sendEvent(Type::loadError);
}

void LoginWindow::onHttpError(std::optional<int> statusCode)
{
    WebLoginPipeMessage message;
    message.type = Type::httpError;
    // The event is sent in either case, but only a status from 0 to 999 goes with it: 404 is
    // passed on, while 1000 or an absent status leaves the message's field at its default.
    if (statusCode && *statusCode >= 0 && *statusCode <= 999) {
        message.statusCode = statusCode;
    }
    m_pipe.send(message);
}

// The message goes out before the verdict is taken and does not contain it, so refused navigations
// are reported as well. Any verdict other than allow refuses the navigation.
bool LoginWindow::onNavigationRequested(const QUrl& url, bool isMainFrame)
{
    WebLoginPipeMessage message;
    message.type = Type::navigationRequested;
    message.url = url;
    message.mainFrame = isMainFrame;
    m_pipe.send(message);
    return m_policy.verdict(url, isMainFrame) == WebLoginNavigationPolicy::Verdict::allow;
}
