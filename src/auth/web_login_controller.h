#pragma once

#include "auth/web_login_browser.h"
#include "auth/web_login_navigation_policy.h"
#include "network/forum_endpoints.h"
#include "utils/clock.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AuthCookieJar;
class AuthSessionManager;
class BbsCommunityCookieBootstrapService;
class WebLoginCookieStore;
class WebLoginSessionValidator;

// The rules of the web login page without the web view: it watches the browser's events,
// stops the forum's post-login redirects, and synchronises the captured cookies into the
// session, by itself after a redirect or when asked.
class WebLoginController final : public QObject, public WebLoginBrowserEvents {
    Q_OBJECT

public:
    // Runs the task after the delay; the production one is a single-shot timer.
    using Scheduler = std::function<void(int delayMs, std::function<void()> task)>;

    struct Dependencies {
        ForumEndpoints endpoints;
        std::shared_ptr<WebLoginCookieStore> cookieStore;
        std::shared_ptr<WebLoginSessionValidator> validator;
        std::shared_ptr<BbsCommunityCookieBootstrapService> bootstrap;
        AuthSessionManager* sessionManager = nullptr;
        // Started without waiting after a successful login; optional.
        std::function<void()> refreshProfile;
        const Clock* clock = nullptr;
        Scheduler scheduler;
    };

    static constexpr int kSessionCookieSyncDelayMs = 250;
    static constexpr int kSyncDelayMs = 500;
    static constexpr int kLandingDebounceMs = 2000;
    static constexpr int kRetryWindowMs = 8000;

    static inline const QString kStartStatus =
        QStringLiteral("登录完成后会自动同步登录状态，若失败可手动点击“同步登录状态”。");

    WebLoginController(Dependencies dependencies, QObject* parent = nullptr);
    ~WebLoginController() override;

    // The passport site's login page.
    static QUrl loginUri(const ForumEndpoints& endpoints);
    QUrl loginUri() const { return loginUri(m_endpoints); }
    // The navigation rules (see WebLoginNavigationPolicy).
    bool isLandingUrl(const QUrl& url) const;
    bool isOnForumSite(const QUrl& url) const;
    static bool isWebScheme(const QUrl& url);
    static const QStringList& sessionCookieNames();
    static bool holdsSessionCookie(const AuthCookieJar& jar);

    QString statusText() const { return m_statusText; }
    bool isSyncing() const { return m_syncing; }
    bool isLoading() const { return m_loading; }
    double progress() const { return m_progress; }
    bool isAutoSyncPending() const { return m_autoSyncPending; }
    int autoSyncGeneration() const { return m_autoSyncGeneration; }
    std::optional<QDateTime> lastLanding() const { return m_lastLanding; }
    bool isDisposed() const { return m_disposed; }

    // Web view events.
    void attachBrowser(WebLoginBrowser* browser);
    void onLoadStarted(const QUrl& url) override;
    void onLoadStopped(const QUrl& url) override;
    void onLoadProgress(int percent) override;
    void onHistoryChanged(const QUrl& url) override;
    void onResourceLoaded(const QUrl& url) override;
    void onWindowCloseRequested() override;
    void onNewWindowRequested(const QUrl& url) override;
    void onLoadError() override;
    void onHttpError(std::optional<int> statusCode) override;
    bool onNavigationRequested(const QUrl& url, bool isMainFrame) override;

    // Actions of the page's buttons.
    QCoro::Task<> syncLoginState(bool autoTriggered = false);
    QCoro::Task<> restartLoginFlow();
    void reloadPage();

    // The page has gone: pending work is cancelled and nothing reaches the screen any more.
    void dispose();

Q_SIGNALS:
    void statusTextChanged(const QString& text);
    void syncingChanged(bool syncing);
    void loadStateChanged();
    void snackBarRequested(const QString& message);
    // The login is stored; the page closes itself with the result true.
    void loginCompleted();

private:
    bool isShown() const { return !m_disposed; }
    void setStatus(const QString& text);
    void setSyncing(bool syncing);
    void setLoadState(bool loading, double progress);
    void showSnackBar(const QString& message);
    void capture(const QUrl& url);
    QCoro::Task<> interceptLanding(QUrl target);
    void announceLanding(const QUrl& target, bool sessionCookieSeen);
    void scheduleAutoSync(bool sessionCookieSeen);
    void runScheduledAutoSync(int generation);
    QCoro::Task<> runAutoSync(int generation);
    void retryAutoSync();
    void cancelAutoSync();
    void completeLoginFlow();

    ForumEndpoints m_endpoints;
    WebLoginNavigationPolicy m_policy;
    std::shared_ptr<WebLoginCookieStore> m_cookieStore;
    std::shared_ptr<WebLoginSessionValidator> m_validator;
    std::shared_ptr<BbsCommunityCookieBootstrapService> m_bootstrap;
    AuthSessionManager* m_sessionManager;
    std::function<void()> m_refreshProfile;
    const Clock& m_clock;
    Scheduler m_scheduler;
    WebLoginBrowser* m_browser = nullptr;

    QString m_statusText = kStartStatus;
    bool m_loading = true;
    double m_progress = 0;
    bool m_syncing = false;
    std::optional<QDateTime> m_lastLanding;
    bool m_autoSyncPending = false;
    int m_autoSyncGeneration = 0;
    bool m_disposed = false;
};
