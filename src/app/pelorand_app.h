#pragma once

#include "services/statistics/first_launch_statistics_report_service.h"
#include "theme/app_theme.h"
#include "theme/color/brightness.h"
#include "utils/app_context.h"

#include <QMainWindow>

#include <functional>
#include <optional>

class AppSettingsViewModel;
class FirstFrame;
class FrameCoalescer;
struct AppServices;
struct AppSession;

class PreferencesStore;
class Router;
class SystemColorScheme;

// The root window: it publishes the app context, follows the settings and, in the theme mode
// "system", the desktop's light or dark preference with its themes and marks its first frame
// (FirstFrame, in the context): after it, start-up's requests go out and the one-time install
// report question is asked. Theme changes restyle the program at most once a
// frame, with the newest settings: a slider dragged through its range never queues restyles.
class PelorandApp final : public QMainWindow {
    Q_OBJECT

public:
    PelorandApp(AppSession& session, AppServices& services, AppSettingsViewModel& settings,
                PreferencesStore& preferences, FirstLaunchStatisticsReportService& reportService,
                SystemColorScheme& systemColorScheme, QWidget* parent = nullptr);
    ~PelorandApp() override;

    AppContext& context() { return m_context; }
    FirstFrame& firstFrame() const { return *m_firstFrame; }
    Router& router() const { return *m_router; }

    // Tests answer the install report question without a dialog.
    void setConsentOverride(FirstLaunchStatisticsReportService::ConsentCallback callback)
    {
        m_consentOverride = std::move(callback);
    }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyThemes();
    void scheduleThemes();
    Brightness currentBrightness() const;
    QCoro::Task<std::optional<bool>> requestConsent();

    AppSettingsViewModel& m_settings;
    FirstLaunchStatisticsReportService& m_reportService;
    FirstFrame* m_firstFrame;
    AppContext m_context;
    std::unique_ptr<Router> m_router;
    FirstLaunchStatisticsReportService::ConsentCallback m_consentOverride;
    bool m_consentScheduled = false;
    SystemColorScheme& m_systemColorScheme;
    FrameCoalescer* m_restyle = nullptr;
    // What the applied theme was built from.
    struct AppliedTheme {
        AppThemeInput input;
        Brightness brightness;
    };
    std::optional<AppliedTheme> m_applied;
};
