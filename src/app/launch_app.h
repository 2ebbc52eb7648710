#pragma once

#include "network/forum_endpoints.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppSettingsViewModel;
class FirstLaunchStatisticsReportService;
class PelorandApp;
class PreferencesStore;
class ReplyPageLocatorCacheService;
class SecureStore;
class SystemColorScheme;
struct AppServices;
struct AppSession;

struct LaunchOptions {
    ForumEndpoints endpoints = ForumEndpoints::production();
    // The program's own preferences file when not set.
    std::shared_ptr<PreferencesStore> preferences;
    // The platform keychain when not set.
    std::shared_ptr<SecureStore> secureStore;
    // The documents folder when empty.
    QString databasePath;
    // The program's cache folder when empty.
    QString imageCacheDirectory;
    bool showWindow = true;
    // Answers the install report question instead of the dialog (tests).
    std::function<QCoro::Task<std::optional<bool>>()> consentOverride;
    // The desktop's light or dark preference; the platform's when not set.
    std::shared_ptr<SystemColorScheme> systemColorScheme;
};

// Everything start-up builds; it lives as long as the program.
struct LaunchedApp {
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<SecureStore> secureStore;
    std::unique_ptr<FirstLaunchStatisticsReportService> reportService;
    std::unique_ptr<AppSession> session;
    std::unique_ptr<ReplyPageLocatorCacheService> replyLocateCache;
    std::unique_ptr<AppSettingsViewModel> settings;
    std::unique_ptr<AppServices> services;
    std::shared_ptr<SystemColorScheme> systemColorScheme;
    std::unique_ptr<PelorandApp> window;

    LaunchedApp();
    ~LaunchedApp();
};

// Builds every long-lived object in its fixed order, then shows the root window.
QCoro::Task<std::unique_ptr<LaunchedApp>> launchApp(LaunchOptions options);

// launchApp for the entry point: a failure is logged and handed to onFatal.
QCoro::Task<> runLaunch(LaunchOptions options,
                        std::function<void(std::unique_ptr<LaunchedApp>)> onLaunched,
                        std::function<void(const QString&)> onFatal);
