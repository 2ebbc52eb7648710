/*
 * Drives a login page in an embedded web view until its cookies become an application session.
 * Page events feed addresses to the cookie store; a landing navigation is stopped, its cookies are
 * captured and an automatic synchronisation is scheduled. syncLoginState() collects the cookies,
 * has them validated, enriched and saved, then signals completion, while unsuccessful automatic
 * attempts are repeated within a time window. The longer coroutines hold the services by shared
 * pointer and the controller by QPointer, since it may be gone when they resume. A generation
 * number disarms outdated timers.
 */
#include "auth/web_login_controller.h"

#include "auth/auth_cookie_jar.h"
#include "auth/auth_session_manager.h"
#include "auth/bbs_community_cookie_bootstrap_service.h"
#include "auth/web_login_browser.h"
#include "auth/web_login_cookie_store.h"
#include "auth/web_login_session_validator.h"
#include "utils/detach.h"

#include <QPointer>
#include <QTimer>

namespace {

// The placeholder takes the status code, or "-" when the web view reports none.
const QString kHttpErrorStatus = QStringLiteral("登录页返回异常状态码 %1。");
const QString kLoadErrorStatus = QStringLiteral("页面加载失败，请检查网络后重试。");
const QString kWindowClosedStatus =
    QStringLiteral("检测到网页登录流程结束，请点击“同步登录状态”。");
const QString kNewWindowStatus = QStringLiteral("检测到登录弹窗，已在当前页面继续打开。");
const QString kEmptyNewWindowStatus = QStringLiteral("检测到登录弹窗请求，但地址为空，已忽略。");
const QString kLandingWithSessionStatus =
    QStringLiteral("检测到登录成功跳转，正在自动同步登录状态...");
const QString kLandingWithoutSessionStatus =
    QStringLiteral("已拦截离开登录页的跳转，正在自动尝试同步登录状态...");
const QString kAutoSyncStartStatus = QStringLiteral("正在检测网页登录状态...");
const QString kManualSyncStartStatus = QStringLiteral("正在同步登录状态...");
const QString kAutoNoCookieStatus =
    QStringLiteral("还没有检测到可用登录状态，登录完成后会继续自动检测。");
const QString kManualNoCookieStatus = QStringLiteral("当前还没有读取到任何已登录状态");
const QString kAutoInvalidStatus = QStringLiteral("已检测到网页登录痕迹，但应用会话校验尚未通过。");
const QString kManualInvalid = QStringLiteral("已读取，但应用会话校验未通过，请确认已经登录成功。");
const QString kSyncFailed = QStringLiteral("同步登录状态失败，请稍后重试。");
const QString kRestartStatus = QStringLiteral("正在清空网页登录状态...");
const QString kRestartDoneStatus = QStringLiteral("已清空网页登录状态，请重新登录。");
const QString kRestartFailed = QStringLiteral("清空网页登录状态失败，请稍后重试。");
const QString kReloadStatus = QStringLiteral("正在重新加载登录页...");
const QString kForeignSiteBlocked = QStringLiteral("已阻止登录页打开论坛以外的网站：%1");

const QString kLandingWithSessionMessage =
    QStringLiteral("已拦截登录成功后的页面跳转，正在自动同步登录状态。");
const QString kLandingBlockedMessage = QStringLiteral("已阻止跳出登录页：");
const QString kManualNoCookieMessage = QStringLiteral("当前还没有读取到任何登录状态。");
const QString kLoginSucceeded = QStringLiteral("登录成功。");

// A web-view address as the cookie store takes it: trimmed text that parses, else none.
std::optional<QUrl> captureAddress(const QUrl& url)
{
    const QString text = url.toString().trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Strict mode refuses a malformed address, where the default mode would try to repair it.
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed;
}

} // namespace

// Members are initialised in the order the class declares them, so m_endpoints must be declared
// before m_policy, which is built from it.
WebLoginController::WebLoginController(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_endpoints(std::move(dependencies.endpoints))
    , m_policy(m_endpoints)
    , m_cookieStore(std::move(dependencies.cookieStore))
    , m_validator(std::move(dependencies.validator))
    , m_bootstrap(std::move(dependencies.bootstrap))
    , m_sessionManager(dependencies.sessionManager)
    , m_refreshProfile(std::move(dependencies.refreshProfile))
    , m_clock(dependencies.clock ? *dependencies.clock : Clock::system())
    , m_scheduler(std::move(dependencies.scheduler))
{
    Q_ASSERT(m_cookieStore && m_validator && m_bootstrap && m_sessionManager);
    // The default timer has this object as its context, so it does not fire after destruction. A
    // scheduler passed in may lack that tie, which is why scheduleAutoSync() also checks a
    // QPointer.
    if (!m_scheduler) {
        m_scheduler = [this](int delayMs, std::function<void()> task) {
            QTimer::singleShot(delayMs, this, std::move(task));
        };
    }
    m_cookieStore->resetSessionCapture();
}

WebLoginController::~WebLoginController()
{
    // Covers an owner that did not call dispose(); after an earlier call this does nothing.
    dispose();
}

QUrl WebLoginController::loginUri(const ForumEndpoints& endpoints)
{
    return endpoints.url(endpoints.passportHost, QStringLiteral("/v2/login?pcPhone=1"));
}

bool WebLoginController::isLandingUrl(const QUrl& url) const
{
    return m_policy.isLandingUrl(url);
}

bool WebLoginController::isOnForumSite(const QUrl& url) const
{
    return m_policy.isOnForumSite(url);
}

bool WebLoginController::isWebScheme(const QUrl& url)
{
    return WebLoginNavigationPolicy::isWebScheme(url);
}

const QStringList& WebLoginController::sessionCookieNames()
{
    static const QStringList names{QStringLiteral("u"), QStringLiteral("us"),
                                   QStringLiteral("_VIZUSSOID")};
    return names;
}

bool WebLoginController::holdsSessionCookie(const AuthCookieJar& jar)
{
    // One matching name is enough. This shows only that a cookie is present; whether the session
    // works is for the validator to decide.
    for (const QString& name : sessionCookieNames()) {
        if (jar.containsCookieNamed(name)) {
            return true;
        }
    }
    return false;
}

void WebLoginController::attachBrowser(WebLoginBrowser* browser)
{
    // The browser is borrowed, not owned, and must stay alive until another is attached or
    // dispose() drops the pointer.
    m_browser = browser;
    // The reset precedes the capture so that the login address belongs to the new round.
    m_cookieStore->resetSessionCapture();
    capture(loginUri());
}

void WebLoginController::onLoadStarted(const QUrl& url)
{
    if (!isShown()) {
        return;
    }
    setLoadState(true, 0);
    capture(url);
}

void WebLoginController::onLoadStopped(const QUrl& url)
{
    if (!isShown()) {
        return;
    }
    setLoadState(false, 1);
    capture(url);
}

void WebLoginController::onLoadProgress(int percent)
{
    if (!isShown()) {
        return;
    }
    // 45 gives loading at 0.45, and 100 gives finished at 1.0; the clamp holds values outside 0 to
    // 100 at the ends.
    setLoadState(percent < 100, std::clamp(percent / 100.0, 0.0, 1.0));
}

void WebLoginController::onHistoryChanged(const QUrl& url)
{
    capture(url);
}

void WebLoginController::onResourceLoaded(const QUrl& url)
{
    capture(url);
}

void WebLoginController::onWindowCloseRequested()
{
    // No automatic attempt is scheduled here; the status asks the user to synchronise by hand.
    m_cookieStore->freezeCapturedCookies();
    setStatus(kWindowClosedStatus);
}

void WebLoginController::onNewWindowRequested(const QUrl& url)
{
    // The address is handed to the cookie store even if the request is then ignored as blank.
    capture(url);
    // window.open('') asks for about:blank: there is nothing to open.
    const bool blank = url.scheme().compare(QLatin1String("about"), Qt::CaseInsensitive) == 0 &&
                       url.path().compare(QLatin1String("blank"), Qt::CaseInsensitive) == 0;
    if (url.isEmpty() || blank) {
        setStatus(kEmptyNewWindowStatus);
        return;
    }
    setStatus(kNewWindowStatus);
    if (m_browser && isShown()) {
        m_browser->load(url);
    }
}

void WebLoginController::onLoadError()
{
    setStatus(kLoadErrorStatus);
}

void WebLoginController::onHttpError(std::optional<int> statusCode)
{
    setStatus(
        kHttpErrorStatus.arg(statusCode ? QString::number(*statusCode) : QStringLiteral("-")));
}

bool WebLoginController::onNavigationRequested(const QUrl& url, bool isMainFrame)
{
    // Refused, landing and foreign addresses all answer false and leave the view where it is. The
    // landing work is detached because the web view needs its answer now and cannot wait for
    // cookies to be read.
    switch (m_policy.verdict(url, isMainFrame)) {
    case WebLoginNavigationPolicy::Verdict::refuse:
        return false;
    case WebLoginNavigationPolicy::Verdict::landing:
        detach(interceptLanding(url), this, QStringLiteral("intercept the login redirect"));
        return false;
    case WebLoginNavigationPolicy::Verdict::foreignSite: {
        // The view keeps the forum's page; nothing is requested from the other site.
        const QString host = url.host().isEmpty() ? url.scheme() : url.host(QUrl::FullyEncoded);
        const QString message = kForeignSiteBlocked.arg(host);
        setStatus(message);
        showSnackBar(message);
        return false;
    }
    case WebLoginNavigationPolicy::Verdict::allow:
        break;
    }
    capture(url);
    return true;
}

QCoro::Task<> WebLoginController::interceptLanding(QUrl target)
{
    // The controller may be destroyed during either wait. The target is a copy and the store is
    // shared, so both stay valid, while self turns null.
    QPointer<WebLoginController> self(this);
    const std::shared_ptr<WebLoginCookieStore> store = m_cookieStore;
    auto capturing = store->captureCookiesForUri(captureAddress(target));
    co_await std::move(capturing);
    bool sessionCookieSeen = false;
    // A failed read counts as no session cookie, so the landing is still announced and a
    // synchronisation is still tried.
    try {
        auto collecting = store->getAllCookies();
        const QList<AuthCookieEntry> cookies = co_await std::move(collecting);
        sessionCookieSeen = holdsSessionCookie(AuthCookieJar::fromCookies(cookies));
    } catch (...) {
        sessionCookieSeen = false;
    }
    if (self) {
        self->announceLanding(target, sessionCookieSeen);
    }
}

void WebLoginController::announceLanding(const QUrl& target, bool sessionCookieSeen)
{
    if (!isShown()) {
        return;
    }
    m_cookieStore->freezeCapturedCookies();
    setStatus(sessionCookieSeen ? kLandingWithSessionStatus : kLandingWithoutSessionStatus);
    const QDateTime now = m_clock.now();
    // A burst of redirects gives one message and one schedule. The skipped ones do not renew
    // m_lastLanding, so the interval runs from the last announced landing.
    if (m_lastLanding && m_lastLanding->msecsTo(now) < kLandingDebounceMs) {
        return;
    }
    // retryAutoSync() measures its window from this moment too.
    m_lastLanding = now;
    // The target may carry a one-time ticket: only its host is shown.
    const QString host = target.host();
    showSnackBar(sessionCookieSeen
                     ? kLandingWithSessionMessage
                     : kLandingBlockedMessage + (host.isEmpty() ? QStringLiteral("-") : host));
    scheduleAutoSync(sessionCookieSeen);
}

void WebLoginController::scheduleAutoSync(bool sessionCookieSeen)
{
    // One attempt waits at a time; a later request neither adds a timer nor changes the delay
    // already running.
    if (m_autoSyncPending) {
        return;
    }
    const int delay = sessionCookieSeen ? kSessionCookieSyncDelayMs : kSyncDelayMs;
    // The number ties the timer to this request. If it is 1 and cancelAutoSync() raises the
    // counter to 2, the timer arrives with 1 and does nothing.
    const int generation = ++m_autoSyncGeneration;
    m_autoSyncPending = true;
    QPointer<WebLoginController> self(this);
    m_scheduler(delay, [self, generation] {
        if (self) {
            self->runScheduledAutoSync(generation);
        }
    });
}

void WebLoginController::runScheduledAutoSync(int generation)
{
    if (!isShown() || m_autoSyncGeneration != generation) {
        return;
    }
    // Must be cleared before the run: syncLoginState() may ask for a retry, and scheduleAutoSync()
    // would ignore it while the flag is set.
    m_autoSyncPending = false;
    detach(runAutoSync(generation), this, QStringLiteral("synchronise the web login"));
}

QCoro::Task<> WebLoginController::runAutoSync(int generation)
{
    QPointer<WebLoginController> self(this);
    auto syncing = syncLoginState(true);
    co_await std::move(syncing);
    // A retry made during the run has already raised the generation; without this comparison the
    // flag of that newer attempt would be cleared.
    if (self && self->m_autoSyncGeneration == generation) {
        self->m_autoSyncPending = false;
    }
}

void WebLoginController::retryAutoSync()
{
    // The window counts from the landing and not from the last attempt, so repeated retries come
    // to an end. Without a landing there is no retry.
    if (!m_lastLanding || m_lastLanding->msecsTo(m_clock.now()) > kRetryWindowMs) {
        return;
    }
    scheduleAutoSync(false);
}

void WebLoginController::cancelAutoSync()
{
    if (m_autoSyncPending || m_autoSyncGeneration != 0) {
        // Raising the number is the cancellation itself; the timer still fires but no longer
        // matches.
        ++m_autoSyncGeneration;
        m_autoSyncPending = false;
    }
}

QCoro::Task<> WebLoginController::syncLoginState(bool autoTriggered)
{
    // restartLoginFlow() tests the same flag, so synchronising and clearing do not run at once.
    if (m_syncing || !isShown()) {
        co_return;
    }
    QPointer<WebLoginController> self(this);
    // Local copies keep the services alive across the waits even if the controller goes. The
    // session manager is a plain pointer and has to outlive this work.
    const std::shared_ptr<WebLoginCookieStore> store = m_cookieStore;
    const std::shared_ptr<WebLoginSessionValidator> validator = m_validator;
    const std::shared_ptr<BbsCommunityCookieBootstrapService> bootstrap = m_bootstrap;
    AuthSessionManager* const session = m_sessionManager;
    // To be asked again after every wait, since the controller may have been deleted or its page
    // closed meanwhile.
    const auto shown = [&self] { return self && self->isShown(); };
    const auto status = [&self](const QString& text) {
        if (self) {
            self->setStatus(text);
        }
    };
    const auto retry = [&self] {
        if (self && self->isShown()) {
            self->retryAutoSync();
        }
    };

    setSyncing(true);
    setStatus(autoTriggered ? kAutoSyncStartStatus : kManualSyncStartStatus);
    try {
        auto collecting = store->getAllCookies();
        const QList<AuthCookieEntry> cookies = co_await std::move(collecting);
        const AuthCookieJar jar = AuthCookieJar::fromCookies(cookies);
        if (jar.isEmpty()) {
            status(autoTriggered ? kAutoNoCookieStatus : kManualNoCookieStatus);
            if (autoTriggered) {
                retry();
            } else if (shown()) {
                self->showSnackBar(kManualNoCookieMessage);
            }
        } else if (autoTriggered && !holdsSessionCookie(jar)) {
            // Cookies without a session cookie are no login yet: say so.
            status(kAutoNoCookieStatus);
            // Only automatic attempts stop here; a manual one without a session cookie still goes
            // to the validator.
            retry();
        } else {
            // Nothing is saved until the validator accepts the jar, so a rejected login leaves the
            // stored cookies as they were.
            auto validating = validator->validate(jar);
            const bool valid = co_await std::move(validating);
            if (!valid) {
                status(autoTriggered ? kAutoInvalidStatus : kManualInvalid);
                if (autoTriggered) {
                    retry();
                } else if (shown()) {
                    self->showSnackBar(kManualInvalid);
                }
            } else {
                // Enriching comes before saving because the entries of the enriched jar are the
                // ones stored.
                auto enriching = bootstrap->enrich(jar);
                const AuthCookieJar enriched = co_await std::move(enriching);
                auto saving = session->saveLoginCookieEntries(enriched.entries());
                co_await std::move(saving);
                // If the page was closed during the save, the login stays stored but there is no
                // profile refresh, message or completion signal.
                if (!shown()) {
                    co_return;
                }
                if (self->m_refreshProfile) {
                    self->m_refreshProfile();
                }
                self->showSnackBar(kLoginSucceeded);
                self->completeLoginFlow();
            }
        }
    } catch (...) {
        // Exceptions from collecting, validating, enriching and saving all end here, and an
        // automatic attempt may then be repeated.
        status(kSyncFailed);
        if (autoTriggered) {
            retry();
        } else if (shown()) {
            self->showSnackBar(kSyncFailed);
        }
    }
    // Checked afresh because a receiver of loginCompleted() may have disposed of or deleted the
    // controller.
    if (shown()) {
        self->setSyncing(false);
    }
}

void WebLoginController::completeLoginFlow()
{
    // Loading is stopped before the signal, as a receiver may call dispose(), which drops the
    // browser pointer.
    if (m_browser) {
        m_browser->stopLoading();
    }
    if (isShown()) {
        Q_EMIT loginCompleted();
    }
}

QCoro::Task<> WebLoginController::restartLoginFlow()
{
    if (m_syncing || !isShown()) {
        co_return;
    }
    QPointer<WebLoginController> self(this);
    const std::shared_ptr<WebLoginCookieStore> store = m_cookieStore;
    AuthSessionManager* const session = m_sessionManager;
    const auto shown = [&self] { return self && self->isShown(); };

    // An attempt still waiting would otherwise fire later and synchronise in the middle of a fresh
    // login.
    cancelAutoSync();
    setSyncing(true);
    setStatus(kRestartStatus);
    try {
        // The web view's cookies go first; if that fails, the stored login is left untouched.
        auto clearing = store->clearAllCookies();
        co_await std::move(clearing);
        auto signingOut = session->clearLoginCookies();
        co_await std::move(signingOut);
        // The login page is loaded only after both clearings, so it does not start with the old
        // cookies.
        if (shown() && self->m_browser) {
            self->m_browser->clearCache();
            self->m_browser->load(self->loginUri());
        }
        // A live controller is enough here, because setStatus() makes the isShown() test itself.
        if (self) {
            self->setStatus(kRestartDoneStatus);
        }
    } catch (...) {
        if (self) {
            self->setStatus(kRestartFailed);
        }
        if (shown()) {
            self->showSnackBar(kRestartFailed);
        }
    }
    if (shown()) {
        self->setSyncing(false);
    }
}

void WebLoginController::reloadPage()
{
    if (m_browser) {
        m_browser->reload();
    }
    setStatus(kReloadStatus);
}

void WebLoginController::dispose()
{
    if (m_disposed) {
        return;
    }
    cancelAutoSync();
    // Later calls return early from here on. The browser pointer is dropped without deleting it,
    // and a coroutine still running may hold the validator after it is closed.
    m_disposed = true;
    m_browser = nullptr;
    m_validator->close();
}

void WebLoginController::setStatus(const QString& text)
{
    // Repeating the current text emits no signal, so receivers see changes only.
    if (!isShown() || m_statusText == text) {
        return;
    }
    m_statusText = text;
    Q_EMIT statusTextChanged(text);
}

void WebLoginController::setSyncing(bool syncing)
{
    if (m_syncing == syncing) {
        return;
    }
    m_syncing = syncing;
    Q_EMIT syncingChanged(syncing);
}

void WebLoginController::setLoadState(bool loading, double progress)
{
    // qFuzzyCompare() is unreliable next to zero, so both values are shifted by one: 0.0 and 0.45
    // are compared as 1.0 and 1.45.
    if (m_loading == loading && qFuzzyCompare(m_progress + 1, progress + 1)) {
        return;
    }
    m_loading = loading;
    m_progress = progress;
    Q_EMIT loadStateChanged();
}

void WebLoginController::showSnackBar(const QString& message)
{
    // Unlike a status, the same message may be shown twice in a row.
    if (isShown()) {
        Q_EMIT snackBarRequested(message);
    }
}

void WebLoginController::capture(const QUrl& url)
{
    // Callers go on without waiting for the result; interceptLanding() awaits its own capture
    // instead, because it reads the cookies right afterwards.
    auto capturing = m_cookieStore->captureCookiesForUri(captureAddress(url));
    detach(std::move(capturing), this, QStringLiteral("capture the web login cookies"));
}
