// Cost on the UI thread of changing one setting in the running program, with the home screen
// showing the demo threads: the change is announced, the theme is rebuilt only when a theme
// field changed, and the settings file is written in the background. The theme changes are
// timed again with the demo's longest thread open over the home screen, until the window has
// repainted. Then the settings screens: the first frame of each page, a font scale slider
// dragged through its range over the home screen, theme colour chips re-theming the program,
// log-out in a run that never opened the login page, and clearing the reply locate cache
// before a day with 4,096 entries. Run a Release build offscreen
// (QT_QPA_PLATFORM=offscreen pelorand_settings_bench) or in a real window.
#include "app/app_session.h"
#include "app/launch_app.h"
#include "app/pelorand_app.h"
#include "auth/auth_session_manager.h"
#include "auth/web_login_profile.h"
#include "demo_data.h"
#include "demo_threads.h"
#include "platform/in_memory_secure_store.h"
#include "router/router.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "support/fake_forum_fixture.h"
#include "theme/pelorand_theme_context.h"
#include "theme/system_color_scheme.h"
#include "userdata/app_settings_store.h"
#include "userdata/reply_page_locator_cache_store.h"
#include "userdata/settings_preferences_store.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/common/bind_setting.h"
#include "widgets/common/confirm_dialog.h"
#include "widgets/common/theme_fade_overlay.h"
#include "widgets/settings/settings_sliders.h"
#include "widgets/settings/theme_color_chip.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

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

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

std::shared_ptr<const AppTheme> appliedTheme(const QWidget* window)
{
    return PelorandThemeContext::theme(window);
}

// A theme change restyles on a later turn, at most once a frame: milliseconds from the change
// until the new theme is applied and the posted calls and repaint after it have run. Each
// change starts once the fade of the one before has ended, as when a reader changes the theme;
// a change made within the fade of the last would be timed with the fade's frames. With cpu
// given, the UI thread's CPU time over the same span goes there: the work done, which the load
// of the machine does not lengthen.
double timeRestyle(const QWidget* window, const std::function<void()>& change,
                   std::vector<double>* cpu = nullptr)
{
    QElapsedTimer fading;
    fading.start();
    while (!window->findChildren<ThemeFadeOverlay*>().isEmpty() && fading.elapsed() < 2000) {
        QTest::qWait(10);
    }
    QTest::qWait(40);
    const auto before = appliedTheme(window);
    const double cpuStart = threadCpuMs();
    QElapsedTimer clock;
    clock.start();
    change();
    while (appliedTheme(window) == before && clock.elapsed() < 2000) {
        QCoreApplication::processEvents();
    }
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;
    if (cpu) {
        cpu->push_back(threadCpuMs() - cpuStart);
    }
    return elapsed;
}

// Light and dark in turn, then two seed colours in turn; the UI thread's CPU time of each light
// and dark switch goes to themeCpu.
void timeThemes(AppSettingsViewModel& settings, const QWidget* window, std::vector<double>& themes,
                std::vector<double>& seeds, std::vector<double>& themeCpu)
{
    for (int i = 0; i < 10; ++i) {
        const bool dark = i % 2 == 0;
        themes.push_back(timeRestyle(
            window,
            [&] {
                QCoro::waitFor(settings.updateThemePreference(dark ? AppThemePreference::dark
                                                                   : AppThemePreference::light));
            },
            &themeCpu));
        seeds.push_back(timeRestyle(window, [&] {
            QCoro::waitFor(settings.updateSeedColor(dark ? 0xFF006874u : 0xFF0B6E4Fu));
        }));
    }
}

// Processes whose parent is this one and whose name is the web engine's helper.
int webEngineProcesses()
{
    int count = 0;
    const QString self = QString::number(getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString line = QString::fromLatin1(stat.readAll());
        const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
        const QStringList rest = line.mid(close + 2).split(QLatin1Char(' '));
        if (rest.size() > 1 && rest[1] == self && line.contains(QLatin1String("QtWebEngine"))) {
            ++count;
        }
    }
    return count;
}

// Milliseconds from pushing the location until the page named pageName has painted its first
// frame; the page is closed again afterwards.
double timeFirstFrame(PelorandApp& window, const QString& location, const QString& pageName)
{
    struct PaintWatch final : QObject {
        QString name;
        bool painted = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && watched->objectName() == name) {
                painted = true;
            }
            return false;
        }
    } watch;
    watch.name = pageName;
    QTest::qWait(50);
    qApp->installEventFilter(&watch);
    QElapsedTimer clock;
    clock.start();
    window.router().open(location);
    while (!watch.painted && clock.elapsed() < 5000) {
        QCoreApplication::processEvents();
    }
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&watch);
    if (!watch.painted) {
        std::fprintf(stderr, "%s was not painted\n", qPrintable(location));
    }
    window.router().pop();
    QTest::qWait(100);
    return elapsed;
}

template <typename T>
T* waitForChild(const QWidget* root, const QString& name)
{
    QElapsedTimer clock;
    clock.start();
    T* found = nullptr;
    while (!(found = root->findChild<T*>(name)) && clock.elapsed() < 5000) {
        QCoreApplication::processEvents();
    }
    return found;
}

struct DragFigures {
    std::vector<double> restyles;
    std::vector<double> steps;
    std::vector<double> lateness;
    double longestTurn = 0;
    int queued = 0;
};

// The content font scale slider dragged from end to end and back, six times, by a pointer that
// moves it one step every 8 ms (a 125 Hz mouse). A turn of the event loop in which the
// applied theme changed counts as a restyle; a step that comes more than a frame after it was
// due waited behind the program.
DragFigures dragFontScale(PelorandApp& window, QSlider* slider)
{
    constexpr int kStepMs = 8;
    std::vector<int> positions;
    for (int round = 0; round < 6; ++round) {
        for (int p = slider->minimum(); p <= slider->maximum(); ++p) {
            positions.push_back(p);
        }
        for (int p = slider->maximum() - 1; p > slider->minimum(); --p) {
            positions.push_back(p);
        }
    }
    positions.push_back(100);
    DragFigures figures;
    QElapsedTimer clock;
    clock.start();
    // One turn of the event loop: its length, and whether it restyled the program.
    const auto turnOnce = [&] {
        const auto before = appliedTheme(&window);
        const qint64 start = clock.nsecsElapsed();
        QCoreApplication::processEvents();
        const double turn = double(clock.nsecsElapsed() - start) / 1e6;
        figures.longestTurn = std::max(figures.longestTurn, turn);
        const bool restyled = appliedTheme(&window) != before;
        if (restyled) {
            figures.restyles.push_back(turn);
        }
        return std::pair(restyled, turn);
    };
    slider->setSliderDown(true);
    for (size_t i = 0; i < positions.size(); ++i) {
        const qint64 due = qint64(i) * kStepMs * 1000000;
        while (clock.nsecsElapsed() < due) {
            const auto [restyled, turn] = turnOnce();
            if (!restyled && turn < 0.5) {
                QThread::usleep(200);
            }
        }
        const double late = double(clock.nsecsElapsed() - due) / 1e6;
        figures.lateness.push_back(late);
        if (late > 16.0) {
            ++figures.queued;
        }
        const qint64 start = clock.nsecsElapsed();
        slider->setSliderPosition(positions[i]);
        if (i + 1 == positions.size()) {
            slider->setSliderDown(false);
        }
        figures.steps.push_back(double(clock.nsecsElapsed() - start) / 1e6);
    }
    // The restyle for the value let go at.
    const qint64 end = clock.nsecsElapsed() + 200 * 1000000LL;
    while (clock.nsecsElapsed() < end) {
        turnOnce();
    }
    return figures;
}

double percentile(std::vector<double> times, double fraction)
{
    if (times.empty()) {
        return 0;
    }
    std::sort(times.begin(), times.end());
    const size_t index = std::min(times.size() - 1, size_t(fraction * double(times.size())));
    return times[index];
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

// Median, 95th percentile and maximum against the target, with the load when it was taken.
void reportAgainst(const char* name, const std::vector<double>& times, double targetMs,
                   const char* statistic = "p95")
{
    const double p95 = percentile(times, 0.95);
    const double judged = std::string_view(statistic) == "p95" ? p95 : percentile(times, 0.5);
    std::printf("%-34s median %6.2f  p95 %6.2f  max %6.2f ms  target %s < %5.1f ms  %s  (n=%zu, "
                "load %s)\n",
                name, percentile(times, 0.5), p95, percentile(times, 1.0), statistic, targetMs,
                judged < targetMs ? "met   " : "MISSED", times.size(), machineLoad().constData());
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
    options.secureStore = std::make_shared<InMemorySecureStore>();
    // A full reply locate cache: 4,096 answers used over the last 64 days, oldest first.
    constexpr int kLocateEntries = 4096;
    constexpr qint64 kDayMs = 24LL * 3600 * 1000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 oldest = now - 64 * kDayMs;
    {
        AppSettingsPatch patch;
        patch.replyLocateCacheMaxEntries = kLocateEntries;
        AppSettingsStore(*preferences).save(AppSettings::defaults().copyWith(patch));
        QList<ReplyPageLocatorCacheEntry> entries;
        for (int i = 0; i < kLocateEntries; ++i) {
            ReplyPageLocatorCacheEntry entry;
            entry.tid = QString::number(100000 + i / 8);
            entry.targetPid = QString::number(5000000 + i);
            entry.resolvedPage = 1 + i % 40;
            entry.resolutionType = QStringLiteral("exact");
            entry.updatedAtEpochMs = oldest + qint64(i) * (64 * kDayMs / kLocateEntries);
            entries.append(entry);
        }
        QCoro::waitFor(ReplyPageLocatorCacheStore(*preferences).save(entries));
    }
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
    std::vector<double> themesCpu;
    timeThemes(settings, launched->window.get(), themes, seeds, themesCpu);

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
    std::vector<double> threadThemesCpu;
    timeThemes(settings, launched->window.get(), threadThemes, threadSeeds, threadThemesCpu);
    launched->window->router().pop();
    QTest::qWait(500);

    // The settings screens, over the home screen.
    PelorandApp& window = *launched->window;
    std::vector<double> settingsFrames;
    for (int i = 0; i < 12; ++i) {
        settingsFrames.push_back(timeFirstFrame(window, QStringLiteral("/me/settings"),
                                                QStringLiteral("settings-page")));
    }
    window.router().open(QStringLiteral("/me/settings"));
    QTest::qWait(300);
    std::vector<double> colourFrames;
    std::vector<double> aboutFrames;
    std::vector<double> advancedFrames;
    for (int i = 0; i < 12; ++i) {
        colourFrames.push_back(timeFirstFrame(window, QStringLiteral("/me/settings/theme-colors"),
                                              QStringLiteral("theme-colors-page")));
        aboutFrames.push_back(timeFirstFrame(window, QStringLiteral("/me/settings/about"),
                                             QStringLiteral("about-page")));
        advancedFrames.push_back(timeFirstFrame(window, QStringLiteral("/me/settings/advanced"),
                                                QStringLiteral("advanced-settings-page")));
    }

    // The slider, on the settings page over the home screen.
    auto* contentScale =
        window.findChild<FontScaleSlider*>(QStringLiteral("settings-content-font-scale"));
    if (!contentScale) {
        std::fprintf(stderr, "the settings page has no content font scale\n");
        return 1;
    }
    const DragFigures drag = dragFontScale(window, contentScale->slider());
    QTest::qWait(100);
    const double releasedScale = settings.settings().contentFontScale();

    // Theme colour chips.
    window.router().open(QStringLiteral("/me/settings/theme-colors"));
    QTest::qWait(300);
    QList<ThemeColorChip*> chips;
    for (ThemeColorChip* chip : window.findChildren<ThemeColorChip*>()) {
        if (!chip->objectName().endsWith(QLatin1String("-custom"))) {
            chips.append(chip);
        }
    }
    std::vector<double> chipRestyles;
    for (int i = 0; i < 24 && chips.size() > 1; ++i) {
        ThemeColorChip* chip = chips[(i + 1) % chips.size()];
        if (!chip->isSelected()) {
            chipRestyles.push_back(timeRestyle(&window, [chip] { chip->click(); }));
        }
    }
    window.router().pop();
    QTest::qWait(300);

    // Log-out from the settings page, signed in with a login cookie; the login page never
    // opened in this run.
    AuthSessionManager& session = *launched->session->authSessionManager;
    AuthCookieEntry cookie;
    cookie.name = QStringLiteral("u");
    cookie.value = QStringLiteral("24681357|x");
    cookie.domain = forumDomain;
    std::vector<double> logouts;
    std::vector<double> logoutCleared;
    for (int i = 0; i < 8; ++i) {
        QCoro::waitFor(session.saveLoginCookieEntries({cookie}));
        QTest::qWait(200);
        auto* logout = window.findChild<QPushButton*>(QStringLiteral("settings-logout-button"));
        if (!logout || !session.isLoggedIn()) {
            std::fprintf(stderr, "not signed in\n");
            break;
        }
        logout->click();
        auto* dialog =
            waitForChild<ConfirmDialog>(&window, QStringLiteral("settings-logout-confirm-dialog"));
        if (!dialog) {
            std::fprintf(stderr, "no log-out question\n");
            break;
        }
        QTest::qWait(50);
        QElapsedTimer clock;
        clock.start();
        dialog->confirmButton()->click();
        while (session.isLoggedIn() && clock.elapsed() < 5000) {
            QCoreApplication::processEvents();
        }
        logoutCleared.push_back(double(clock.nsecsElapsed()) / 1e6);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        logouts.push_back(double(clock.nsecsElapsed()) / 1e6);
        QTest::qWait(300);
    }
    const int webEngines = webEngineProcesses();
    const bool webProfileMade = window.context().isCreated(typeid(WebLoginProfile));

    // The locate cache cleared before a day, one day further each time.
    std::vector<double> clearCpu;
    std::vector<double> clearWall;
    std::vector<int> clearSizes;
    ReplyPageLocatorCacheService& locateCache = *launched->replyLocateCache;
    for (int day = 1; day <= 10; ++day) {
        QTest::qWait(50);
        clearSizes.push_back(locateCache.size());
        const QDateTime cutoff = QDateTime::fromMSecsSinceEpoch(oldest + day * kDayMs);
        const double cpu = threadCpuMs();
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(settings.clearReplyLocateCacheBefore(cutoff));
        clearWall.push_back(double(clock.nsecsElapsed()) / 1e6);
        clearCpu.push_back(threadCpuMs() - cpu);
    }
    QElapsedTimer encodeClock;
    encodeClock.start();
    const QByteArray encoded = ReplyPageLocatorCacheStore::encode(locateCache.entries());
    const double encodeMs = double(encodeClock.nsecsElapsed()) / 1e6;
    preferences->flush();

    report("toggle (jump logs)", toggles);
    report("toggle (light badge)", badges);
    report("badge refresh interval", intervals);
    report("toggle (bound switch)", switches);
    report("light/dark switch (restyle)", themes);
    report("  of which UI thread CPU", themesCpu);
    report("seed colour (restyle)", seeds);
    report("light/dark, thread page open", threadThemes);
    report("  of which UI thread CPU", threadThemesCpu);
    report("seed colour, thread page open", threadSeeds);
    std::printf("load average: %s\n", machineLoad().constData());

    std::printf("\nSettings screens (load at each line; the machine has %d cores)\n",
                QThread::idealThreadCount());
    // The first opening of each page in the run, then the later ones.
    const auto firstFrames = [](const char* name, std::vector<double> frames, double targetMs) {
        std::printf("%-34s first opening %6.2f ms  target < %5.1f ms  %s\n", name, frames.front(),
                    targetMs, frames.front() < targetMs ? "met" : "MISSED");
        frames.erase(frames.begin());
        reportAgainst(name, frames, targetMs);
    };
    firstFrames("settings page, first frame", settingsFrames, 60);
    firstFrames("theme colours page, first frame", colourFrames, 30);
    firstFrames("about page, first frame", aboutFrames, 30);
    firstFrames("advanced page, first frame", advancedFrames, 50);
    std::printf("font scale drag: %zu steps every 8 ms, %zu restyles, %d steps more than a frame "
                "late (latest %.2f ms), longest turn of the event loop %.2f ms, released at "
                "%.2f\n",
                drag.steps.size(), drag.restyles.size(), drag.queued,
                percentile(drag.lateness, 1.0), drag.longestTurn, releasedScale);
    reportAgainst("font scale drag, restyle", drag.restyles, 16);
    std::printf("%-34s median %6.2f  p95 %6.2f  max %6.2f ms\n", "font scale drag, step (update)",
                percentile(drag.steps, 0.5), percentile(drag.steps, 0.95),
                percentile(drag.steps, 1.0));
    reportAgainst("theme colour chip (restyle)", chipRestyles, 33, "p50");
    reportAgainst("log-out, login page never opened", logouts, 10, "p50");
    reportAgainst("  of which until the login is gone", logoutCleared, 10, "p50");
    std::printf("web engine processes after log-out: %d; login web profile made: %s\n", webEngines,
                webProfileMade ? "yes" : "no");
    reportAgainst("clear locate cache before a day, UI thread CPU", clearCpu, 20);
    std::printf("%-34s median %6.2f  p95 %6.2f ms (the JSON is written on a worker thread "
                "meanwhile)\n",
                "clear locate cache, until saved", percentile(clearWall, 0.5),
                percentile(clearWall, 0.95));
    std::printf("entries before each clearing: %d ... %d; encoding %d entries: %.2f ms (%lld "
                "bytes)\n",
                clearSizes.front(), clearSizes.back(), locateCache.size(), encodeMs,
                static_cast<long long>(encoded.size()));
    // Changes made while a write runs go to the file together in the next one.
    std::printf("settings file writes: %d for %d changes\n", preferences->fileWrites(),
                4 * kToggles + 20);
    launched.reset();
    return 0;
}
