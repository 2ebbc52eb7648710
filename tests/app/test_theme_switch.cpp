/*
 * Starts the program against a fake forum and checks when its theme changes and how. Settings are
 * changed through the view model and the desktop's brightness through a scheme the test controls;
 * the outcome is read from the theme on the window. A switch from light to dark brings up a fade
 * overlay, while a new seed colour does not. Comparing theme pointers shows whether a restyle took
 * place at all.
 */
#include "app/launch_app.h"
#include "app/pelorand_app.h"
#include "theme/pelorand_theme_context.h"
#include "theme/system_color_scheme.h"
#include "userdata/in_memory_preferences_store.h"
#include "utils/frame_coalescer.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/common/theme_fade_overlay.h"

#include "support/fake_forum_fixture.h"
#include "support/task_runner.h"
#include "test_launch_options.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

class TestThemeSwitch final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lightToDarkFadesOnceAndSeedChangesApplyAtOnce()
    {
        FakeForumFixture forum;
        QVERIFY(forum.start());
        QTemporaryDir dir;
        LaunchOptions options = testLaunchOptions(forum, dir);
        auto app = runTask(launchApp(std::move(options)));
        QVERIFY(QTest::qWaitForWindowExposed(app->window.get()));
        // Kept from the first theme as the measure for the dark one further down.
        const QColor lightSurface = PelorandThemeContext::colorScheme(app->window.get()).surface;

        const QColor greenPrimary = PelorandThemeContext::colorScheme(app->window.get()).primary;
        runTask(app->settings->updateSeedColor(0xFF006874u));
        QTRY_VERIFY(PelorandThemeContext::colorScheme(app->window.get()).primary != greenPrimary);
        // Checked once the new primary colour is in place, so a fade started by that restyle would
        // be there to find.
        QVERIFY(!app->window->findChild<ThemeFadeOverlay*>());

        runTask(app->settings->updateThemePreference(AppThemePreference::dark));
        QPointer<ThemeFadeOverlay> fade;
        // The lookup is repeated on each poll, and the QPointer keeps what it finds. The extra
        // parentheses make the assignment a single condition for the macro.
        QTRY_VERIFY((fade = app->window->findChild<ThemeFadeOverlay*>()));
        QVERIFY(fade->isVisible());
        QCOMPARE(fade->geometry(), app->window->rect());
        // The dark theme is already in force while the overlay is still visible, so the fade lies
        // over a finished restyle.
        QVERIFY(PelorandThemeContext::colorScheme(app->window.get()).surface.lightness() <
                lightSurface.lightness());
        // The overlay has to be destroyed after fading, not just hidden, for the QPointer to
        // become null.
        QTRY_VERIFY(!fade);
    }

    void systemModeFollowsTheDesktopAndOtherSettingsKeepTheTheme()
    {
        FakeForumFixture forum;
        QVERIFY(forum.start());
        QTemporaryDir dir;
        // Starts out dark, so the first check shows that start-up already takes the desktop's
        // brightness into account.
        auto desktop = std::make_shared<ManualColorScheme>(Brightness::dark);
        LaunchOptions options = testLaunchOptions(forum, dir);
        options.systemColorScheme = desktop;
        auto app = runTask(launchApp(std::move(options)));
        QVERIFY(QTest::qWaitForWindowExposed(app->window.get()));
        const auto theme = [&app] { return PelorandThemeContext::theme(app->window.get()); };
        QCOMPARE(theme()->brightness, Brightness::dark);

        // A setting that is not part of the theme restyles nothing.
        const std::shared_ptr<const AppTheme> before = theme();
        runTask(app->settings->updateGenerateJumpLogs(true));
        runTask(app->settings->updateShowLightUnreadBadge(false));
        // Compares the objects and not their contents: even an equal theme built anew would count
        // as a restyle.
        QCOMPARE(theme().get(), before.get());

        desktop->setBrightness(Brightness::light);
        QTRY_COMPARE(theme()->brightness, Brightness::light);

        // A chosen mode no longer follows the desktop.
        runTask(app->settings->updateThemePreference(AppThemePreference::dark));
        QTRY_COMPARE(theme()->brightness, Brightness::dark);
        const std::shared_ptr<const AppTheme> chosen = theme();
        // The desktop was left light, so going to dark and back makes both calls real changes.
        // Setting light alone would have changed nothing.
        desktop->setBrightness(Brightness::dark);
        desktop->setBrightness(Brightness::light);
        // With no restyle waiting for the next frame, the theme can be compared at once, without
        // giving the event loop time.
        QVERIFY(!app->window->findChild<FrameCoalescer*>()->isPending());
        QCOMPARE(theme().get(), chosen.get());
        QCOMPARE(theme()->brightness, Brightness::dark);
    }
};

QTEST_MAIN(TestThemeSwitch)
#include "test_theme_switch.moc"
