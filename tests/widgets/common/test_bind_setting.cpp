/*
 * Drives real Qt controls bound to an AppSettingsViewModel and checks both directions: a user's
 * action on the control changes the setting, and a change made through the view model moves the
 * control. init() builds a new store, cache service and view model for each test, so the first
 * value a test expects is the field's default. current() is read straight after an action, so the
 * view model has to change at once, while stored values are waited for with QTRY_COMPARE.
 */
#include "network/api_config.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "support/manual_clock.h"
#include "support/task_runner.h"
#include "userdata/app_settings_store.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/reply_page_locator_cache_store.h"
#include "widgets/common/bind_setting.h"
#include "widgets/common/choice_chip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSlider>
#include <QTest>

using namespace Qt::StringLiterals;

class TestBindSetting final : public QObject {
    Q_OBJECT

private:
    InMemoryPreferencesStore m_preferences;
    ManualClock m_clock;
    std::unique_ptr<ReplyPageLocatorCacheService> m_cache;
    ApiConfig m_apiConfig{ForumEndpoints::production()};
    // Declared last, so it is also destroyed before the members it was created from, even if
    // cleanup() has not run.
    std::unique_ptr<AppSettingsViewModel> m_viewModel;

    AppSettingsViewModel& settings() { return *m_viewModel; }
    const AppSettings& current() { return m_viewModel->settings(); }

private Q_SLOTS:
    void init()
    {
        // Assigned in place, so values stored by an earlier test do not become the next one's
        // starting settings.
        m_preferences = InMemoryPreferencesStore();
        m_cache = std::make_unique<ReplyPageLocatorCacheService>(
            std::make_unique<ReplyPageLocatorCacheStore>(m_preferences), m_clock,
            ReplyPageLocatorCacheService::defaultSaveDelay);
        // Needs m_cache to exist already. create() gives a task, and runTask() drives it until the
        // view model is there.
        m_viewModel = runTask(AppSettingsViewModel::create(*m_cache, m_apiConfig, m_preferences));
    }

    void cleanup()
    {
        // The reverse of init(): the view model was created from *m_cache, so it goes first.
        m_viewModel.reset();
        m_cache.reset();
    }

    void switchShowsFollowsAndUpdatesAtOnce()
    {
        QCheckBox jumpLogs;
        bindSetting<AppSettingsField::generateJumpLogs>(&jumpLogs, settings());
        QVERIFY(!jumpLogs.isChecked());

        jumpLogs.click();
        // No waiting here: the setting must have changed by the time click() returns. Only the
        // write to the store may take longer.
        QVERIFY(current().generateJumpLogs());
        QTRY_COMPARE(m_preferences.value(AppSettingsStore::generateJumpLogsKey), QVariant(true));

        runTask(settings().updateGenerateJumpLogs(false));
        QVERIFY(!jumpLogs.isChecked());
    }

    void controlRereadsOnlyItsOwnField()
    {
        QCheckBox jumpLogs;
        bindSetting<AppSettingsField::generateJumpLogs>(&jumpLogs, settings());
        {
            // With its signals blocked the box becomes checked without the binding hearing of it,
            // so box and setting now disagree. That makes a reread visible: it would uncheck the
            // box.
            const QSignalBlocker quiet(&jumpLogs);
            jumpLogs.setChecked(true);
        }
        // A change to another field must leave the disagreement alone: the box still says true,
        // the setting false.
        runTask(settings().updateShowLightUnreadBadge(false));
        QVERIFY(jumpLogs.isChecked());
        QVERIFY(!current().generateJumpLogs());

        // The setting is already false, so it goes to true first; the second update is then a real
        // change to this field, and the box follows it.
        runTask(settings().updateGenerateJumpLogs(true));
        runTask(settings().updateGenerateJumpLogs(false));
        QVERIFY(!jumpLogs.isChecked());
    }

    void wholeNumberSliderUpdatesOnEveryDragStep()
    {
        QSlider stride(Qt::Horizontal);
        stride.setRange(20, 300);
        bindSetting<AppSettingsField::replyLocateCoarseProbeStride>(&stride, settings());
        QCOMPARE(stride.value(), 100);

        // Puts the slider in its dragged state, so the positions below count as steps of one drag
        // and not as separate settled values.
        stride.setSliderDown(true);
        for (const int position : {110, 120, 135}) {
            stride.setSliderPosition(position);
            QCOMPARE(current().replyLocateCoarseProbeStride(), position);
        }
        stride.setSliderDown(false);
        // Only the last position of the drag, 135, is expected to stay in the store.
        QTRY_COMPARE(m_preferences.value(AppSettingsStore::replyLocateCoarseProbeStrideKey),
                     QVariant(qint64(135)));

        // The normalised value comes back to the slider.
        runTask(settings().updateReplyLocateCoarseProbeStride(1000));
        QCOMPARE(stride.value(), 300);
    }

    void sliderNarrowerThanTheFieldDoesNotWriteBack()
    {
        QSlider entries(Qt::Horizontal);
        // The slider ends at 2048, but the field also accepts 4096.
        entries.setRange(64, 2048);
        bindSetting<AppSettingsField::replyLocateCacheMaxEntries>(&entries, settings());
        QCOMPARE(entries.value(), 1024);
        // The slider clamps 4096 to its own maximum and shows 2048. If that move were taken for a
        // user's change, the field would fall to 2048 as well.
        runTask(settings().updateReplyLocateCacheMaxEntries(4096));
        QCOMPARE(entries.value(), 2048);
        QCOMPARE(current().replyLocateCacheMaxEntries(), 4096);
    }

    void scaledSliderMapsPositionsToFractions()
    {
        QSlider scale(Qt::Horizontal);
        scale.setRange(85, 135);
        scale.setSingleStep(5);
        // 100 positions per unit: the start at 100 stands for 1.0, one key step of 5 gives 105 /
        // 100 = 1.05, and an update to 0.9 comes back as position 90.
        bindSetting<AppSettingsField::contentFontScale>(&scale, settings(), 100);
        QCOMPARE(scale.value(), 100);

        QTest::keyClick(&scale, Qt::Key_Right);
        QCOMPARE(scale.value(), 105);
        QCOMPARE(current().contentFontScale(), 1.05);

        runTask(settings().updateContentFontScale(0.9));
        QCOMPARE(scale.value(), 90);

        // A width factor in steps of 0.05: 20 positions per unit.
        QSlider trigger(Qt::Horizontal);
        trigger.setRange(12, 36);
        bindSetting<AppSettingsField::imageShrinkTriggerWidthFactor>(&trigger, settings(), 20);
        // The start value is 1.4, as 28 / 20 = 1.4; the next position gives 29 / 20 = 1.45.
        QCOMPARE(trigger.value(), 28);
        trigger.setValue(29);
        QCOMPARE(current().imageShrinkTriggerWidthFactor(), 1.45);
    }

    void comboBoxChoosesAmongValues()
    {
        QComboBox hours;
        hours.addItems({u"6"_s, u"24"_s, u"72"_s, u"168"_s});
        // The values are matched to the entries by index: index 2 is 72, and one step up to index
        // 1 is 24.
        bindSetting<AppSettingsField::videoUploadConfigRefreshIntervalHours>(&hours, settings(),
                                                                             {6, 24, 72, 168});
        QCOMPARE(hours.currentIndex(), 2);

        QTest::keyClick(&hours, Qt::Key_Up);
        QCOMPARE(hours.currentIndex(), 1);
        QCOMPARE(current().videoUploadConfigRefreshIntervalHours(), 24);

        runTask(settings().updateVideoUploadConfigRefreshIntervalHours(168));
        QCOMPARE(hours.currentIndex(), 3);
        // 12 is a value of the field but none of the box's.
        runTask(settings().updateVideoUploadConfigRefreshIntervalHours(12));
        QCOMPARE(hours.currentIndex(), -1);
        // Clearing the selection must not write back: the field keeps its 12 although the box
        // shows nothing.
        QCOMPARE(current().videoUploadConfigRefreshIntervalHours(), 12);
    }

    void choiceChipsAreExclusive()
    {
        ChoiceChip system(u"跟随系统"_s);
        ChoiceChip light(u"浅色"_s);
        ChoiceChip dark(u"深色"_s);
        bindSetting<AppSettingsField::themePreference>({{&system, AppThemePreference::system},
                                                        {&light, AppThemePreference::light},
                                                        {&dark, AppThemePreference::dark}},
                                                       settings());
        // The default preference has to check its chip when bound, before any click.
        QVERIFY(system.isChecked());

        QTest::mouseClick(&dark, Qt::LeftButton);
        QCOMPARE(current().themePreference(), AppThemePreference::dark);
        QVERIFY(dark.isChecked());
        QVERIFY(!system.isChecked());
        // The chosen chip stays chosen when tapped again.
        QTest::mouseClick(&dark, Qt::LeftButton);
        QVERIFY(dark.isChecked());
        QCOMPARE(current().themePreference(), AppThemePreference::dark);

        runTask(settings().updateThemePreference(AppThemePreference::light));
        QVERIFY(light.isChecked());
        QVERIFY(!dark.isChecked());
    }

    void valueAmongNoChipChecksNone()
    {
        ChoiceChip day(u"24"_s);
        ChoiceChip week(u"168"_s);
        bindSetting<AppSettingsField::videoUploadConfigRefreshIntervalHours>(
            {{&day, 24}, {&week, 168}}, settings());
        // The field starts at 72, which neither chip stands for.
        QVERIFY(!day.isChecked());
        QVERIFY(!week.isChecked());

        QTest::mouseClick(&week, Qt::LeftButton);
        QCOMPARE(current().videoUploadConfigRefreshIntervalHours(), 168);
        runTask(settings().updateVideoUploadConfigRefreshIntervalHours(12));
        // The week chip was checked by the click and has to let go again with no other chip taking
        // over. Qt by itself does not uncheck the checked button of an exclusive group.
        QVERIFY(!day.isChecked());
        QVERIFY(!week.isChecked());
    }

    void refusedSaveIsLogged()
    {
        QCheckBox jumpLogs;
        bindSetting<AppSettingsField::generateJumpLogs>(&jumpLogs, settings());
        m_preferences.setFailWrites(true);
        // Registered before the click, since the warning may come during it. The test also fails
        // if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             "Failed to change a setting: could not write the settings");
        jumpLogs.click();
        // A refused write does not take the change back: the setting keeps its new value in
        // memory.
        QVERIFY(current().generateJumpLogs());
    }
};

QTEST_MAIN(TestBindSetting)
#include "test_bind_setting.moc"
