/*
 * Starts the whole program against a fake forum for each test and drags the content font scale
 * slider on the settings page. The tests follow the value to three places: the settings in the
 * view model, the theme on the window and the preferences store. The FrameCoalescer found under
 * the window stands between setting and theme, and its ran signal counts the restyles. Drag steps
 * are made without running the event loop, so whatever waits for a frame stays undone until a QTRY
 * macro lets it run.
 */
#include "app/launch_app.h"
#include "app/pelorand_app.h"
#include "router/router.h"
#include "theme/pelorand_theme_context.h"
#include "theme/text_theme.h"
#include "userdata/app_settings_store.h"
#include "userdata/in_memory_preferences_store.h"
#include "utils/frame_coalescer.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/settings/settings_slider_rules.h"
#include "widgets/settings/settings_sliders.h"

#include "support/fake_forum_fixture.h"
#include "support/task_runner.h"
#include "test_launch_options.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

// Dragging a font scale slider on the settings page over the home screen: every step is a
// setting at once, the program restyles at most once a frame with the newest value.
class TestFontScaleDrag final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeForumFixture> m_forum;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared with the running program, so a test can read back what the program has stored.
    std::shared_ptr<InMemoryPreferencesStore> m_preferences;
    std::unique_ptr<LaunchedApp> m_app;

    // The slider belongs to the page, so the pointer is good only while the page is open. It is
    // null when the page or its slider row is not found.
    QSlider* openContentScaleSlider()
    {
        m_app->window->router().open(QStringLiteral("/me/settings"));
        auto* scale = m_app->window->findChild<FontScaleSlider*>(
            QStringLiteral("settings-content-font-scale"));
        return scale ? scale->slider() : nullptr;
    }

    double appliedContentScale() const
    {
        // Recovers the scale from the theme instead of the setting: a base size of 10 themed at 13
        // would give 1.3.
        return PelorandThemeContext::theme(m_app->window.get())
                   ->textTheme.style(TextRole::bodyMedium)
                   .fontSize /
               TextTheme::baseFontSize(TextRole::bodyMedium);
    }

    double storedContentScale() const
    {
        // A new AppSettingsStore reads the preferences on each call, so the view model's own copy
        // cannot answer for them.
        return AppSettingsStore(*m_preferences).load().contentFontScale();
    }

    FrameCoalescer* restyles() const { return m_app->window->findChild<FrameCoalescer*>(); }

    static int position(double scale)
    {
        // Rounding matters because the product may fall just under a whole step. With 100 steps to
        // the unit, 1.15 comes out as 114.99999999999999, which truncation would turn into 114.
        return qRound(scale * settingsSliders::kFractionStepsPerUnit);
    }

    // Moves the pressed handle through the scales without letting the event loop run.
    static void dragThrough(QSlider* slider, double from, double to)
    {
        // The handle stays pressed when this returns; a test that wants a release calls
        // setSliderDown(false) itself.
        slider->setSliderDown(true);
        // Counts in whole steps with both ends included, so no rounding error builds up on the way
        // to the last value.
        for (int step = position(from); step <= position(to); ++step) {
            slider->setSliderPosition(step);
        }
    }

private Q_SLOTS:
    void init()
    {
        m_forum = std::make_unique<FakeForumFixture>();
        QVERIFY(m_forum->start());
        m_dir = std::make_unique<QTemporaryDir>();
        m_preferences = std::make_shared<InMemoryPreferencesStore>();
        LaunchOptions options = testLaunchOptions(*m_forum, *m_dir);
        options.preferences = m_preferences;
        m_app = runTask(launchApp(std::move(options)));
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window.get()));
    }

    void cleanup()
    {
        // The program goes before the server it talks to. The folder with its database is replaced
        // only by the next init, after the program has gone.
        m_app.reset();
        m_forum.reset();
    }

    void stepsWithinOneFrameRestyleOnceWithTheLastValueAndTheReleasedOneIsStored()
    {
        QSlider* slider = openContentScaleSlider();
        QVERIFY(slider);
        QCOMPARE(slider->value(), position(1.0));
        // Holding the old theme keeps its address from being reused, so comparing pointers below
        // really tells whether the theme was replaced.
        const auto before = PelorandThemeContext::theme(m_app->window.get());
        // The spy has to be in place before the first step, or a run could be missed.
        QSignalSpy runs(restyles(), &FrameCoalescer::ran);

        dragThrough(slider, 1.05, 1.35);
        // Each step is the setting at once; the restyle waits for the frame.
        QCOMPARE(m_app->settings->settings().contentFontScale(), 1.35);
        QCOMPARE(PelorandThemeContext::theme(m_app->window.get()).get(), before.get());

        QTRY_COMPARE(runs.size(), 1);
        QVERIFY(!restyles()->isPending());
        QCOMPARE(appliedContentScale(), 1.35);

        // Back a little and let go: the value let go at is applied and kept.
        slider->setSliderPosition(position(1.2));
        slider->setSliderDown(false);
        // The count goes on from the first run. The step back and the release happen before the
        // event loop runs again, so together they add one.
        QTRY_COMPARE(runs.size(), 2);
        QCOMPARE(appliedContentScale(), 1.2);
        QTRY_COMPARE(storedContentScale(), 1.2);
    }

    void theReleasedScaleReachesTheTextsStyledFromTheTheme()
    {
        QSlider* slider = openContentScaleSlider();
        QVERIFY(slider);
        auto* note = m_app->window->findChild<QLabel*>(QStringLiteral("settings-images-note"));
        QVERIFY(note);
        dragThrough(slider, 1.05, 1.3);
        slider->setSliderDown(false);
        QTRY_COMPARE(appliedContentScale(), 1.3);
        const QFont expected =
            PelorandThemeContext::theme(m_app->window.get())->textTheme.font(TextRole::bodySmall);
        // The label may be restyled after the theme has changed, so its size is waited for before
        // the whole font is compared.
        QTRY_COMPARE(note->font().pointSizeF(), expected.pointSizeF());
        QCOMPARE(note->font(), expected);
    }

    void closingThePageMidDragLosesNothing()
    {
        // QPointer turns null when the slider is destroyed, which is how the test sees that the
        // page has gone.
        QPointer<QSlider> slider = openContentScaleSlider();
        QVERIFY(slider);
        dragThrough(slider, 0.9, 1.3);
        // The handle is still down here, so the test never sends a release and the value has to
        // survive from the drag steps alone.
        m_app->window->router().pop();
        QTRY_VERIFY(!slider);

        QTRY_COMPARE(appliedContentScale(), 1.3);
        QTRY_COMPARE(storedContentScale(), 1.3);
        QCOMPARE(m_app->settings->settings().contentFontScale(), 1.3);
    }
};

QTEST_MAIN(TestFontScaleDrag)
#include "test_font_scale_drag.moc"
