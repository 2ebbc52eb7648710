#include "app/pelorand_app.h"

#include "app/app_provider_scope.h"
#include "app/app_session.h"
#include "app/first_launch_consent_dialog.h"
#include "router/page_stack.h"
#include "router/router.h"
#include "routes/app_router.h"
#include "theme/app_theme.h"
#include "theme/system_color_scheme.h"
#include "theme/theme_applier.h"
#include "utils/detach.h"
#include "utils/first_frame.h"
#include "utils/frame_coalescer.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/common/dialog_finish_waiter.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/theme_fade_overlay.h"
#include "widgets/thread/thread_post_body.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

// After the first frame: the home list's first page has come in by then.
constexpr int kPostTextWarmUpDelayMs = 1500;

const QString kLoginKeptForThisRunOnly =
    QStringLiteral("系统钥匙串暂时无法使用，这次登录只保留到程序关闭，下次打开程序需要重新登录。");

AppThemeInput themeInput(const AppSettings& settings)
{
    AppThemeInput input;
    input.seedColor = settings.seedColor();
    input.titleFontScale = settings.titleFontScale();
    input.contentFontScale = settings.contentFontScale();
    input.metaFontScale = settings.metaFontScale();
    return input;
}

Brightness brightnessFor(ThemeMode mode, const SystemColorScheme& system)
{
    switch (mode) {
    case ThemeMode::light:
        return Brightness::light;
    case ThemeMode::dark:
        return Brightness::dark;
    default:
        return system.brightness();
    }
}

} // namespace

PelorandApp::PelorandApp(AppSession& session, AppServices& services, AppSettingsViewModel& settings,
                         PreferencesStore& preferences,
                         FirstLaunchStatisticsReportService& reportService,
                         SystemColorScheme& systemColorScheme, QWidget* parent)
    : QMainWindow(parent)
    , m_settings(settings)
    , m_reportService(reportService)
    , m_firstFrame(new FirstFrame(this))
    , m_systemColorScheme(systemColorScheme)
{
    setObjectName(QStringLiteral("pelorand-app"));
    setWindowTitle(QStringLiteral("Pelorand"));
    resize(1200, 800);
    populateAppContext(m_context, session, services, settings, preferences, *m_firstFrame);
    applyThemes();
    m_restyle = new FrameCoalescer([this] { applyThemes(); }, this);
    connect(&m_settings, &ChangeNotifier::changed, this, &PelorandApp::scheduleThemes);
    connect(&m_systemColorScheme, &SystemColorScheme::changed, this, &PelorandApp::scheduleThemes);
    m_router = appRouter::buildAppRouter(NavigatorKey{QStringLiteral("rootNavigator")});
    PageStack* root = m_router->createRootView(m_context);
    auto* snackBars = new SnackBarHost(root);
    setCentralWidget(root);
    // After the login page has closed, so that the message stays in view.
    connect(session.authSessionManager.get(), &AuthSessionManager::loginKeptForThisRunOnly, this,
            [this, host = QPointer<SnackBarHost>(snackBars)] {
                QTimer::singleShot(0, this, [host] {
                    if (host) {
                        host->showSnackBar(kLoginKeptForThisRunOnly);
                    }
                });
            });
}

PelorandApp::~PelorandApp()
{
    // Pages read the context and the router while they go.
    delete takeCentralWidget();
}

void PelorandApp::scheduleThemes()
{
    // Most settings do not touch the theme: no restyle to wait for.
    if (m_applied && m_applied->brightness == currentBrightness() &&
        m_applied->input == themeInput(m_settings.settings())) {
        return;
    }
    m_restyle->request();
}

Brightness PelorandApp::currentBrightness() const
{
    return brightnessFor(m_settings.settings().themeMode(), m_systemColorScheme);
}

void PelorandApp::applyThemes()
{
    const AppSettings& settings = m_settings.settings();
    const Brightness brightness = currentBrightness();
    const AppThemeInput input = themeInput(settings);
    // Most settings do not touch the theme; restyling every widget for them would stall.
    if (m_applied && m_applied->brightness == brightness && m_applied->input == input) {
        return;
    }
    const auto theme = std::make_shared<const AppTheme>(buildAppTheme(input, brightness));
    // Switching between light and dark fades; other theme changes apply at once.
    ThemeFadeOverlay* fade = nullptr;
    if (m_applied && m_applied->brightness != brightness && isVisible()) {
        fade = new ThemeFadeOverlay(this);
    }
    m_applied = AppliedTheme{input, brightness};
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        applyAppTheme(*app, theme);
    }
    if (fade) {
        fade->start();
    }
}

void PelorandApp::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_consentScheduled) {
        return;
    }
    m_consentScheduled = true;
    if (QWindow* window = windowHandle(); window && !window->isExposed()) {
        window->installEventFilter(this);
    } else {
        QTimer::singleShot(0, m_firstFrame, &FirstFrame::markShown);
    }
    // Only while the window is still there.
    m_firstFrame->whenShown(this, [this] {
        detach(m_reportService.requestConsentAndReportCurrentVersionIfNeeded(
                   [this] { return requestConsent(); }),
               this, QStringLiteral("report the first launch"));
        // Once the home list has come in and the reader looks at it, the fonts of the posts are
        // made ready, so that the first thread opened does not wait for them.
        QTimer::singleShot(kPostTextWarmUpDelayMs, this,
                           [this] { warmThreadPostText(m_context, this); });
    });
}

bool PelorandApp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        // The window paints the exposed frame as this event goes on; the next turn of the event
        // loop comes after it.
        QTimer::singleShot(0, m_firstFrame, &FirstFrame::markShown);
    }
    return QMainWindow::eventFilter(watched, event);
}

QCoro::Task<std::optional<bool>> PelorandApp::requestConsent()
{
    if (m_consentOverride) {
        co_return co_await m_consentOverride();
    }
    QPointer<PelorandApp> guard(this);
    auto* dialog = new FirstLaunchConsentDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // A window closed while asking leaves the question for the next launch.
    const std::optional<int> result = co_await DialogFinishWaiter::wait(dialog);
    if (!guard || !result) {
        co_return std::nullopt;
    }
    co_return *result == QDialog::Accepted;
}
