#include "app/launch_app.h"
#include "app/pelorand_app.h"
#include "theme/pelorand_theme_context.h"
#include "userdata/in_memory_preferences_store.h"
#include "viewModels/app_settings_view_model.h"
#include "widgets/common/theme_fade_overlay.h"

#include "support/fake_forum_fixture.h"
#include "support/task_runner.h"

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
        LaunchOptions options;
        options.endpoints = forum.endpoints();
        options.preferences = std::make_shared<InMemoryPreferencesStore>();
        options.databasePath = dir.filePath(QStringLiteral("db.sqlite"));
        options.consentOverride = []() -> QCoro::Task<std::optional<bool>> { co_return false; };
        auto app = runTask(launchApp(std::move(options)));
        QVERIFY(QTest::qWaitForWindowExposed(app->window.get()));
        const QColor lightSurface = PelorandThemeContext::colorScheme(app->window.get()).surface;

        runTask(app->settings->updateSeedColor(0xFF006874u));
        QVERIFY(!app->window->findChild<ThemeFadeOverlay*>());

        runTask(app->settings->updateThemePreference(AppThemePreference::dark));
        QPointer<ThemeFadeOverlay> fade = app->window->findChild<ThemeFadeOverlay*>();
        QVERIFY(fade);
        QVERIFY(fade->isVisible());
        QCOMPARE(fade->geometry(), app->window->rect());
        QVERIFY(PelorandThemeContext::colorScheme(app->window.get()).surface.lightness() <
                lightSurface.lightness());
        QTRY_VERIFY(!fade);
    }
};

QTEST_MAIN(TestThemeSwitch)
#include "test_theme_switch.moc"
