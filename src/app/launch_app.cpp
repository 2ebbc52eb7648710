/*
 * Runs start-up as one coroutine and takes its result down again in a fixed order. launchApp fills
 * a LaunchedApp step by step, each step using objects made earlier: the session gives the client,
 * the client's configuration goes into the settings, and both go into the services and the window.
 * runLaunch wraps this for the entry point and turns exceptions into a message.
 */
#include "app/launch_app.h"

#include "app/app_services.h"
#include "app/app_session.h"
#include "app/pelorand_app.h"
#include "app/ui_binding.h"
#include "platform/package_info.h"
#include "platform/release_freed_memory.h"
#include "platform/secure_store.h"
#include "services/composer/composer_emotion_cache_manager.h"
#include "services/statistics/first_launch_statistics_report_service.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "theme/system_color_scheme.h"
#include "userdata/settings_preferences_store.h"
#include "userdata/thread_recommend_status_store.h"
#include "utils/user_facing_exception.h"
#include "viewModels/settings/app_settings_view_model.h"

#include <QCoreApplication>
#include <QDebug>

LaunchedApp::LaunchedApp() = default;

// Also runs for a half-built app when launchApp throws, hence the check for a missing session.
// After the body, the remaining members go in reverse order of declaration: services before
// settings, settings before the locate cache, and the session after those.
LaunchedApp::~LaunchedApp()
{
    // Requests under way end while everything that waits on them still lives.
    if (session && session->httpClient) {
        // Aborting comes first so that the calls it queues are delivered by the next statement,
        // without relying on an event loop that is still running.
        session->httpClient->abortAll();
        // The waiting coroutines resume through queued calls.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    // The window reads everything else, so it goes first.
    window.reset();
}

QCoro::Task<std::unique_ptr<LaunchedApp>> launchApp(LaunchOptions options)
{
    keepFreedMemoryReturnable();
    initializeUiBinding();
    auto app = std::make_unique<LaunchedApp>();
    app->preferences =
        options.preferences ? options.preferences : std::make_shared<SettingsPreferencesStore>();
    // Stays valid for the report service's callback because preferences is declared before
    // reportService and so is destroyed after it.
    PreferencesStore* preferences = app->preferences.get();
    // The store is reached through instance() and not owned by the app, so it holds the
    // preferences weakly; once they are gone, the accessor returns null.
    ThreadRecommendStatusStore::instance().setPreferencesAccessor(
        [weak = std::weak_ptr<PreferencesStore>(app->preferences)] { return weak.lock().get(); });
    // Emotion pictures go out over the same hosts and proxy as everything else.
    ComposerEmotionCacheManager::useEndpoints(options.endpoints);

    app->reportService = std::make_unique<FirstLaunchStatisticsReportService>(
        options.endpoints, [preferences] { return preferences; },
        [] { return PackageInfo::current(); });

    app->secureStore = options.secureStore ? options.secureStore : SecureStore::createDefault();
    app->session = co_await AppSession::bootstrap(options.endpoints, app->secureStore);

    // Read while the settings are loaded, under their limit.
    app->replyLocateCache = std::make_unique<ReplyPageLocatorCacheService>(*preferences);

    app->settings = co_await AppSettingsViewModel::create(
        *app->replyLocateCache, app->session->httpClient->apiConfig(), *preferences);

    AppServicesOptions servicesOptions;
    servicesOptions.databasePath = options.databasePath;
    servicesOptions.imageCacheDirectory = options.imageCacheDirectory;
    servicesOptions.secureStore = app->secureStore;
    app->services = co_await AppServices::bootstrap(
        *app->session->httpClient, *app->replyLocateCache, *app->settings, servicesOptions);

    app->systemColorScheme =
        options.systemColorScheme ? options.systemColorScheme : SystemColorScheme::createPlatform();
    // A fixed light or dark mode does not use the desktop's answer, so only the system mode spends
    // up to 500 ms here.
    if (app->settings->settings().themePreference() == AppThemePreference::system) {
        // The first frame already in the desktop's light or dark; the desktop answers at once
        // or not at all.
        co_await app->systemColorScheme->waitUntilKnown(std::chrono::milliseconds(500));
    }

    app->window =
        std::make_unique<PelorandApp>(*app->session, *app->services, *app->settings, *preferences,
                                      *app->reportService, *app->systemColorScheme);
    if (options.consentOverride) {
        app->window->setConsentOverride(std::move(options.consentOverride));
    }
    // Until the window is shown its showEvent does not run, and the install question is not
    // scheduled.
    if (options.showWindow) {
        app->window->show();
    }
    co_return app;
}

QCoro::Task<> runLaunch(LaunchOptions options,
                        std::function<void(std::unique_ptr<LaunchedApp>)> onLaunched,
                        std::function<void(const QString&)> onFatal)
{
    // The try block covers onLaunched as well, so an exception thrown there also ends in onFatal.
    try {
        auto launched = co_await launchApp(std::move(options));
        onLaunched(std::move(launched));
    } catch (...) {
        const QString error = describeException(std::current_exception());
        qWarning().noquote() << "Failed to launch the app:" << error;
        onFatal(error);
    }
}
