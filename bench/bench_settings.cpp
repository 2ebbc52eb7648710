// Cost on the UI thread of changing one setting in the running program, with the home screen
// showing the demo threads: the change is announced, the theme is rebuilt only when a theme
// field changed, and the settings file is written in the background. The theme changes are
// timed again with the demo's longest thread open over the home screen, until the window has
// repainted. Run a Release build offscreen (QT_QPA_PLATFORM=offscreen pelorand_settings_bench)
// or in a real window.
#include "app/launch_app.h"
#include "app/pelorand_app.h"
#include "demo_data.h"
#include "demo_threads.h"
#include "router/router.h"
#include "support/fake_forum_fixture.h"
#include "theme/system_color_scheme.h"
#include "userdata/settings_preferences_store.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/common/bind_setting.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Milliseconds from the start of the change until the UI thread is idle again: the change,
// the calls it posts for the next turns and the repaint they cause.
double timeChange(const std::function<QCoro::Task<>()>& change)
{
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(change());
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

// Light and dark in turn, then two seed colours in turn.
void timeThemes(AppSettingsViewModel& settings, std::vector<double>& themes,
                std::vector<double>& seeds)
{
    for (int i = 0; i < 10; ++i) {
        const bool dark = i % 2 == 0;
        themes.push_back(timeChange([&] {
            return settings.updateThemePreference(dark ? AppThemePreference::dark
                                                       : AppThemePreference::light);
        }));
        seeds.push_back(
            timeChange([&] { return settings.updateSeedColor(dark ? 0xFF006874u : 0xFF0B6E4Fu); }));
    }
}

QByteArray machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray("unknown");
}

void report(const char* name, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%-34s median %6.2f ms  max %6.2f ms  (%zu changes)\n", name,
                times[times.size() / 2], times.back(), times.size());
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    FakeForumServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "the fake forum did not start\n");
        return 1;
    }
    LaunchOptions options;
    options.endpoints = FakeForumFixture::endpointsFor(server);
    registerDemoData(server, options.endpoints.forumDomain);
    const QString forumDomain = options.endpoints.forumDomain;
    auto preferences =
        std::make_shared<SettingsPreferencesStore>(dir.filePath(QStringLiteral("prefs.ini")));
    options.preferences = preferences;
    options.databasePath = dir.filePath(QStringLiteral("pelorand_local.sqlite"));
    options.consentOverride = []() -> QCoro::Task<std::optional<bool>> { co_return false; };
    options.systemColorScheme = std::make_shared<ManualColorScheme>();

    std::unique_ptr<LaunchedApp> launched = QCoro::waitFor(launchApp(std::move(options)));
    if (!QTest::qWaitForWindowExposed(launched->window.get())) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    // Let the home screen load its threads.
    QTest::qWait(1500);
    AppSettingsViewModel& settings = *launched->settings;

    constexpr int kToggles = 40;
    std::vector<double> toggles;
    std::vector<double> badges;
    std::vector<double> intervals;
    for (int i = 0; i < kToggles; ++i) {
        const bool on = i % 2 == 0;
        toggles.push_back(timeChange([&] { return settings.updateGenerateJumpLogs(on); }));
        badges.push_back(timeChange([&] { return settings.updateShowLightUnreadBadge(!on); }));
        intervals.push_back(timeChange(
            [&] { return settings.updateUnreadMessageBadgeRefreshIntervalSeconds(on ? 30 : 60); }));
    }
    // The same flag through a switch bound to it, as a settings screen has it.
    QCheckBox jumpLogsSwitch;
    bindSetting<AppSettingsField::generateJumpLogs>(&jumpLogsSwitch, settings);
    std::vector<double> switches;
    for (int i = 0; i < kToggles; ++i) {
        switches.push_back(timeChange([&]() -> QCoro::Task<> {
            jumpLogsSwitch.click();
            co_return;
        }));
    }
    std::vector<double> themes;
    std::vector<double> seeds;
    timeThemes(settings, themes, seeds);

    // The same over the longest demo thread, opened over the home screen.
    const QList<FakeThread>& threads = demoThreads(forumDomain);
    const FakeThread& longest = *std::max_element(threads.begin(), threads.end(),
                                                  [](const FakeThread& a, const FakeThread& b) {
                                                      return a.replies.size() < b.replies.size();
                                                  });
    launched->window->router().open(QStringLiteral("/thread/") + longest.tid);
    QTest::qWait(2000);
    std::vector<double> threadThemes;
    std::vector<double> threadSeeds;
    timeThemes(settings, threadThemes, threadSeeds);
    preferences->flush();

    report("toggle (jump logs)", toggles);
    report("toggle (light badge)", badges);
    report("badge refresh interval", intervals);
    report("toggle (bound switch)", switches);
    report("light/dark switch (restyle)", themes);
    report("seed colour (restyle)", seeds);
    report("light/dark, thread page open", threadThemes);
    report("seed colour, thread page open", threadSeeds);
    std::printf("load average: %s\n", machineLoad().constData());
    // Changes made while a write runs go to the file together in the next one.
    std::printf("settings file writes: %d for %d changes\n", preferences->fileWrites(),
                4 * kToggles + 20);
    launched.reset();
    return 0;
}
