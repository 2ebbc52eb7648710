/*
 * Checks how a settings change travels through the view model: the value is normalised, kept in
 * the record, passed on to the reply cache or the API configuration where it concerns them,
 * announced by changed and fieldsChanged, and saved to preferences. The tests look at each of
 * these ends, often through a second store object on the same preferences, so that memory and
 * storage are compared independently. init replaces the preferences before it builds the cache on
 * them, and a view model has to be gone before cleanup drops that cache.
 */
#include "network/api_config.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "support/manual_clock.h"
#include "support/task_runner.h"
#include "userdata/app_settings_store.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/reply_page_locator_cache_store.h"
#include "viewModels/settings/app_settings_view_model.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

using Keys = AppSettingsStore;
// A second key that the store knows for the trigger width factor, apart from keyOf. The reset test
// writes it by hand, since the update methods are checked against the keyOf names.
const QString legacyTriggerEdgeKey =
    Keys::legacyKeyOf(AppSettingsField::imageShrinkTriggerWidthFactor);
using Update = std::function<QCoro::Task<>(AppSettingsViewModel&)>;

// The result holds a value even for blank text, so a test can tell "   " apart from std::nullopt.
// Decoding as UTF-8 keeps the Chinese path names intact.
std::optional<QString> textOf(const char* value)
{
    return QString::fromUtf8(value);
}

// The field stored under key.
std::optional<AppSettingsField> fieldWithKey(const QString& key)
{
    // Walks the fields by index, which relies on the enumerators running from 0 to
    // appSettingsFieldCount - 1 without gaps. An unknown key gives nullopt, which the caller turns
    // into a test failure.
    for (std::size_t i = 0; i < appSettingsFieldCount; ++i) {
        if (Keys::keyOf(AppSettingsField(i)) == key) {
            return AppSettingsField(i);
        }
    }
    return std::nullopt;
}

// The set each fieldsChanged() of the spy carried.
QList<AppSettingsFieldSet> announcedFields(const QSignalSpy& spy)
{
    QList<AppSettingsFieldSet> sets;
    // A spy keeps one argument list per emission, in order, so the result also shows how many
    // times the signal fired.
    for (const QList<QVariant>& arguments : spy) {
        sets.append(arguments.at(0).value<AppSettingsFieldSet>());
    }
    return sets;
}

// Looks at the "settings." prefix alone, because the same preferences also hold the reply cache,
// whose entries must not count as saved settings.
bool hasSettingsKey(const PreferencesStore& preferences)
{
    const QStringList keys = preferences.keys();
    return std::any_of(keys.cbegin(), keys.cend(), [](const QString& key) {
        return key.startsWith(QLatin1String("settings."));
    });
}

} // namespace

class TestAppSettingsViewModel final : public QObject {
    Q_OBJECT

private:
    // Shared by the settings and the cache store. It is declared before m_cache so that it is
    // destroyed after it.
    InMemoryPreferencesStore m_preferences;
    // Not rewound by init, so time runs on from test to test. A test that needs exact times reads
    // now() first and works with offsets from it.
    ManualClock m_clock;
    std::unique_ptr<ReplyPageLocatorCacheService> m_cache;
    ApiConfig m_apiConfig{ForumEndpoints::production()};

    std::unique_ptr<AppSettingsViewModel> createViewModel()
    {
        return runTask(AppSettingsViewModel::create(*m_cache, m_apiConfig, m_preferences));
    }

    // Adds entries with targetPid "1" to count. The clock moves 1000 ms after each one, so entry i
    // is stamped (i - 1) * 1000 ms after the start; distinct times give trimming and cutoffs a
    // definite order.
    void fillCache(int count)
    {
        for (int i = 1; i <= count; ++i) {
            runTask(m_cache->put(std::nullopt, QStringLiteral("exact"), 1, QString::number(i),
                                 QStringLiteral("7")));
            m_clock.advanceMs(1000);
        }
    }

private Q_SLOTS:
    void init()
    {
        m_preferences = InMemoryPreferencesStore();
        m_cache = std::make_unique<ReplyPageLocatorCacheService>(
            std::make_unique<ReplyPageLocatorCacheStore>(m_preferences), m_clock,
            ReplyPageLocatorCacheService::defaultSaveDelay);
        m_apiConfig = ApiConfig(ForumEndpoints::production());
    }

    void cleanup() { m_cache.reset(); }

    void loadAppliesStoredSettingsOnce()
    {
        m_preferences.setInt(Keys::replyLocateCacheMaxEntriesKey, 64);
        m_preferences.setString(Keys::apiVersionOverrideKey, QStringLiteral(" 9.2.0 "));
        m_preferences.setDouble(Keys::contentFontScaleKey, 1.2);
        fillCache(100);
        // A leftover override that the constructor has to replace: right after construction the
        // version is the default 8.0.68, before a stored setting has been read.
        m_apiConfig.setApiVersionOverride(QStringLiteral("1.0.0"));

        AppSettingsViewModel viewModel(*m_cache, m_apiConfig, m_preferences);
        QCOMPARE(viewModel.settings(), AppSettings::defaults());
        QCOMPARE(m_apiConfig.apiVersion(), QStringLiteral("8.0.68"));

        QSignalSpy changed(&viewModel, &ChangeNotifier::changed);
        QSignalSpy fieldsChanged(&viewModel, &AppSettingsViewModel::fieldsChanged);
        runTask(viewModel.initialize());
        // The second call must do nothing; the single changed signal below proves it.
        runTask(viewModel.initialize());
        QCOMPARE(changed.count(), 1);
        // The set names the fields whose stored value differs from the defaults, which are the
        // three written above, and they arrive together in one signal.
        const AppSettingsFieldSet loaded{AppSettingsField::contentFontScale,
                                         AppSettingsField::replyLocateCacheMaxEntries,
                                         AppSettingsField::apiVersionOverride};
        QCOMPARE(announcedFields(fieldsChanged), QList<AppSettingsFieldSet>{loaded});
        QCOMPARE(viewModel.settings().contentFontScale(), 1.2);
        // The stored text has spaces around it, so trimming happens on loading as well as on
        // updating.
        QCOMPARE(viewModel.settings().apiVersionOverride(), textOf("9.2.0"));
        QCOMPARE(m_apiConfig.apiVersion(), QStringLiteral("9.2.0"));
        QCOMPARE(m_cache->maxEntries(), 64);
        // The 100 entries fit the default limit of 1024 and are cut to 64 when the stored limit is
        // applied.
        QCOMPARE(m_cache->size(), 64);
    }

    // Guards the order of loading. If the 3000 entries were first trimmed to the default limit of
    // 1024, the oldest 1976 would be lost and the first one left would be "1977". The stored limit
    // of 4096 therefore has to be in force before the entries are cut.
    void aStoredLimitAboveTheDefaultKeepsEveryStoredAnswer()
    {
        m_preferences.setInt(Keys::replyLocateCacheMaxEntriesKey, 4096);
        QList<ReplyPageLocatorCacheEntry> stored;
        for (int i = 0; i < 3000; ++i) {
            ReplyPageLocatorCacheEntry entry;
            entry.tid = QStringLiteral("7");
            entry.targetPid = QString::number(i + 1);
            entry.resolvedPage = 1;
            entry.resolutionType = QStringLiteral("exact");
            // Rising times make targetPid "1" the oldest entry, the first to go if anything were
            // trimmed.
            entry.updatedAtEpochMs = i;
            stored.append(entry);
        }
        runTask(ReplyPageLocatorCacheStore(m_preferences).save(stored));

        const auto viewModel = createViewModel();
        QCOMPARE(m_cache->maxEntries(), 4096);
        QCOMPARE(m_cache->size(), 3000);
        QCOMPARE(m_cache->entries().constFirst().targetPid, QStringLiteral("1"));
    }

    // Each row holds an update, the key it writes and the value expected in storage, which may
    // differ from the argument. An argument must lead to something other than the default, because
    // the test expects exactly one change.
    void eachUpdateIsAppliedAnnouncedAndSaved_data()
    {
        QTest::addColumn<Update>("update");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        const auto row = [](const QString& key, Update update, QVariant stored) {
            QTest::newRow(qPrintable(key)) << update << key << stored;
        };
        using VM = AppSettingsViewModel;
        row(
            Keys::themePreferenceKey,
            [](VM& vm) { return vm.updateThemePreference(AppThemePreference::light); },
            QStringLiteral("light"));
        // The alpha byte is forced to FF, so 0x00112233 is stored as 0xFF112233. That is
        // 4279312947, too large for a signed 32-bit integer, hence qint64.
        row(
            Keys::seedColorValueKey, [](VM& vm) { return vm.updateSeedColor(0x00112233u); },
            qint64(0xFF112233));
        row(
            Keys::contentFontScaleKey, [](VM& vm) { return vm.updateContentFontScale(1.1); }, 1.1);
        // Below the lower bound, so 0.1 is raised to 0.85.
        row(
            Keys::titleFontScaleKey, [](VM& vm) { return vm.updateTitleFontScale(0.1); }, 0.85);
        row(
            Keys::metaFontScaleKey, [](VM& vm) { return vm.updateMetaFontScale(1.3); }, 1.3);
        // Width factors snap to the nearest step of 0.05: 1.43 is 28.6 steps, rounded to 29, which
        // gives 1.45.
        row(
            Keys::imageShrinkTriggerWidthFactorKey,
            [](VM& vm) { return vm.updateImageShrinkTriggerWidthFactor(1.43); }, 1.45);
        // The same rounding downwards: 0.62 is 12.4 steps, rounded to 12, which gives 0.6.
        row(
            Keys::imageShrinkTargetWidthFactorKey,
            [](VM& vm) { return vm.updateImageShrinkTargetWidthFactor(0.62); }, 0.6);
        // Above the upper bound, so 99 is cut to 40.
        row(
            Keys::replyLocateTotalProbeBudgetKey,
            [](VM& vm) { return vm.updateReplyLocateTotalProbeBudget(99); }, qint64(40));
        row(
            Keys::replyLocateCacheMaxEntriesKey,
            [](VM& vm) { return vm.updateReplyLocateCacheMaxEntries(2048); }, qint64(2048));
        row(
            Keys::replyLocateCoarseProbeStrideKey,
            [](VM& vm) { return vm.updateReplyLocateCoarseProbeStride(150); }, qint64(150));
        row(
            Keys::generateJumpLogsKey, [](VM& vm) { return vm.updateGenerateJumpLogs(true); },
            true);
        row(
            Keys::defaultCollapseLightedRepliesKey,
            [](VM& vm) { return vm.updateDefaultCollapseLightedReplies(true); }, true);
        // This switch starts as true, so it is turned off; passing true would change nothing and
        // emit no signal. The unread badge rows below do the same.
        row(
            Keys::hideReplySheetSourceQuoteKey,
            [](VM& vm) { return vm.updateHideReplySheetSourceQuote(false); }, false);
        row(
            Keys::autoProbeThreadRecommendStatusKey,
            [](VM& vm) { return vm.updateAutoProbeThreadRecommendStatus(true); }, true);
        row(
            Keys::autoJumpToLastPageAfterReplySuccessKey,
            [](VM& vm) { return vm.updateAutoJumpToLastPageAfterReplySuccess(true); }, true);
        // Zero is kept as a value of its own and is not raised to a minimum.
        row(
            Keys::unreadMessageBadgeRefreshIntervalSecondsKey,
            [](VM& vm) { return vm.updateUnreadMessageBadgeRefreshIntervalSeconds(0); }, qint64(0));
        // 10 hours is not kept as given; it is moved to 12.
        row(
            Keys::videoUploadConfigRefreshIntervalHoursKey,
            [](VM& vm) { return vm.updateVideoUploadConfigRefreshIntervalHours(10); }, qint64(12));
        row(
            Keys::showLightUnreadBadgeKey,
            [](VM& vm) { return vm.updateShowLightUnreadBadge(false); }, false);
        row(
            Keys::showFollowUnreadBadgeKey,
            [](VM& vm) { return vm.updateShowFollowUnreadBadge(false); }, false);
        row(
            Keys::showReplyUnreadBadgeKey,
            [](VM& vm) { return vm.updateShowReplyUnreadBadge(false); }, false);
        row(
            Keys::showPrivateMessageUnreadBadgeKey,
            [](VM& vm) { return vm.updateShowPrivateMessageUnreadBadge(false); }, false);
        // The outer spaces are removed while the rest of the path, including the non-ASCII name,
        // is kept.
        row(
            Keys::imageSaveDirectoryPathKey,
            [](VM& vm) { return vm.updateImageSaveDirectoryPath(textOf(" C:\\图片 ")); },
            QStringLiteral("C:\\图片"));
        row(
            Keys::videoSaveDirectoryPathKey,
            [](VM& vm) { return vm.updateVideoSaveDirectoryPath(textOf("C:\\视频")); },
            QStringLiteral("C:\\视频"));
        row(
            Keys::apiVersionOverrideKey,
            [](VM& vm) { return vm.updateApiVersionOverride(textOf("9.0.1")); },
            QStringLiteral("9.0.1"));
        // No such file is created here: the setting takes the path as text and does not check that
        // it exists.
        row(
            Keys::customEmotionConfigFilePathKey,
            [](VM& vm) { return vm.updateCustomEmotionConfigFilePath(textOf("e.json")); },
            QStringLiteral("e.json"));
    }

    // Runs one row against a fresh view model and follows the value through the signals, the
    // record, the raw key and a reload. The repeated call at the end shows that the comparison is
    // made after normalising: a second 99 for the probe budget becomes 40, equals the held 40 and
    // is dropped.
    void eachUpdateIsAppliedAnnouncedAndSaved()
    {
        QFETCH(Update, update);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        const auto viewModel = createViewModel();
        QSignalSpy changed(viewModel.get(), &ChangeNotifier::changed);
        QSignalSpy fieldsChanged(viewModel.get(), &AppSettingsViewModel::fieldsChanged);

        runTask(update(*viewModel));
        QCOMPARE(changed.count(), 1);
        // Exactly the field of the operation is announced.
        const std::optional<AppSettingsField> field = fieldWithKey(key);
        QVERIFY(field);
        QCOMPARE(announcedFields(fieldsChanged),
                 QList<AppSettingsFieldSet>{AppSettingsFieldSet{*field}});
        QVERIFY(viewModel->settings() != AppSettings::defaults());
        QCOMPARE(m_preferences.value(key), stored);
        // A separate store reads the preferences back, so this fails if a value is written in a
        // form that loading does not restore.
        QCOMPARE(AppSettingsStore(m_preferences).load(), viewModel->settings());

        // The same value again changes nothing.
        runTask(update(*viewModel));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(fieldsChanged.count(), 1);
    }

    void unchangedValueIsNeitherAnnouncedNorSaved()
    {
        const auto viewModel = createViewModel();
        QSignalSpy changed(viewModel.get(), &ChangeNotifier::changed);
        runTask(viewModel->updateContentFontScale(2.0));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(viewModel->settings().contentFontScale(), 1.35);

        // The saved keys are wiped behind the view model's back. If either of the next two updates
        // saved anything, a "settings." key would reappear and the last check would fail.
        AppSettingsStore(m_preferences).reset();
        runTask(viewModel->updateContentFontScale(2.0));
        // Blank text counts as no path. No path was set before, so nothing changes.
        runTask(viewModel->updateVideoSaveDirectoryPath(textOf("   ")));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!hasSettingsKey(m_preferences));
    }

    void fieldsChangedNamesEveryAlteredField()
    {
        const auto viewModel = createViewModel();
        QSignalSpy changed(viewModel.get(), &ChangeNotifier::changed);
        QSignalSpy fieldsChanged(viewModel.get(), &AppSettingsViewModel::fieldsChanged);
        using F = AppSettingsField;
        // Makes the target 0.7, so that the next step, a trigger of 0.6, has something to pull
        // down.
        runTask(viewModel->update<F::imageShrinkTargetWidthFactor>(0.7));
        // Lowering the trigger below the target lowers the target with it.
        runTask(viewModel->update<F::imageShrinkTriggerWidthFactor>(0.6));
        runTask(viewModel->reset());
        // A reset to what is already there is announced, but alters no field.
        runTask(viewModel->reset());
        // Two updates and two resets make four changed signals, but the second reset alters no
        // field and sends no fieldsChanged, so three sets are expected.
        QCOMPARE(changed.count(), 4);
        const QList<AppSettingsFieldSet> expected{
            {F::imageShrinkTargetWidthFactor},
            {F::imageShrinkTriggerWidthFactor, F::imageShrinkTargetWidthFactor},
            {F::imageShrinkTriggerWidthFactor, F::imageShrinkTargetWidthFactor}};
        QCOMPARE(announcedFields(fieldsChanged), expected);
    }

    // The opposite case to lowering the trigger: here the trigger stays at 0.6 and the requested
    // target of 0.7 is cut to it, both in the record and in storage.
    void targetAboveTriggerStoresTrigger()
    {
        const auto viewModel = createViewModel();
        runTask(viewModel->updateImageShrinkTriggerWidthFactor(0.6));
        runTask(viewModel->updateImageShrinkTargetWidthFactor(0.7));
        QCOMPARE(viewModel->settings().imageShrinkTargetWidthFactor(), 0.6);
        QCOMPARE(m_preferences.getDouble(Keys::imageShrinkTargetWidthFactorKey),
                 std::optional<double>(0.6));
    }

    void absentTextClearsItsKey()
    {
        const auto viewModel = createViewModel();
        runTask(viewModel->updateImageSaveDirectoryPath(textOf("C:\\图片")));
        QVERIFY(m_preferences.containsKey(Keys::imageSaveDirectoryPathKey));
        // Attached after the first update, so the count of 1 belongs to the clearing alone.
        QSignalSpy changed(viewModel.get(), &ChangeNotifier::changed);
        runTask(viewModel->updateImageSaveDirectoryPath(std::nullopt));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(viewModel->settings().imageSaveDirectoryPath(), std::optional<QString>());
        // An absent path removes the key; it is not stored as an empty text.
        QVERIFY(!m_preferences.containsKey(Keys::imageSaveDirectoryPathKey));
    }

    void cacheLimitTrimsTheCacheAtOnce()
    {
        const auto viewModel = createViewModel();
        fillCache(100);
        QCOMPARE(m_cache->size(), 100);
        runTask(viewModel->updateReplyLocateCacheMaxEntries(64));
        QCOMPARE(m_cache->maxEntries(), 64);
        QCOMPARE(m_cache->size(), 64);
        // The newest entries stay.
        QCOMPARE(m_cache->entries().constFirst().targetPid, QStringLiteral("37"));
    }

    void apiVersionOverrideReachesApiConfig()
    {
        const auto viewModel = createViewModel();
        runTask(viewModel->updateApiVersionOverride(textOf(" 9.0.1 ")));
        QCOMPARE(m_apiConfig.apiVersion(), QStringLiteral("9.0.1"));
        // The override becomes a path segment of its own, which is why stray spaces must be gone
        // before it gets here.
        QVERIFY(m_apiConfig.apiPath(QStringLiteral("topics")).contains(QLatin1String("/9.0.1/")));

        runTask(viewModel->updateApiVersionOverride(textOf("   ")));
        // Blank text clears the override, and the API configuration falls back to its default
        // version.
        QCOMPARE(viewModel->settings().apiVersionOverride(), std::optional<QString>());
        QCOMPARE(m_apiConfig.apiVersion(), QStringLiteral("8.0.68"));
        QVERIFY(!m_preferences.containsKey(Keys::apiVersionOverrideKey));
    }

    void resetAnnouncesAndRemovesEveryKey()
    {
        const auto viewModel = createViewModel();
        QSignalSpy changed(viewModel.get(), &ChangeNotifier::changed);
        runTask(viewModel->reset());
        // A reset is announced even when every setting already has its default value.
        QCOMPARE(changed.count(), 1);

        runTask(viewModel->updateReplyLocateCacheMaxEntries(64));
        runTask(viewModel->updateApiVersionOverride(textOf("9.0.1")));
        // Written straight to the preferences, so the view model has not seen it; reset has to
        // clean the storage and not just the fields it changed.
        m_preferences.setDouble(legacyTriggerEdgeKey, 700);
        QVERIFY(hasSettingsKey(m_preferences));
        runTask(viewModel->reset());
        // One from the first reset, two from the updates and one from this reset.
        QCOMPARE(changed.count(), 4);
        QCOMPARE(viewModel->settings(), AppSettings::defaults());
        QCOMPARE(m_cache->maxEntries(), 1024);
        QCOMPARE(m_apiConfig.apiVersion(), QStringLiteral("8.0.68"));
        QVERIFY(!hasSettingsKey(m_preferences));
    }

    // Fixes the order of an update: the record changes and changed is emitted before the save
    // runs. A failed save reaches the caller as an exception from the task, and the new value is
    // not rolled back.
    void failedSaveFailsTheTaskAfterTheChangeIsAnnounced()
    {
        const auto viewModel = createViewModel();
        QSignalSpy changed(viewModel.get(), &ChangeNotifier::changed);
        m_preferences.setFailWrites(true);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runTask(viewModel->updateGenerateJumpLogs(true)));
        QCOMPARE(changed.count(), 1);
        QVERIFY(viewModel->settings().generateJumpLogs());

        // The next successful save stores the record held in memory.
        m_preferences.setFailWrites(false);
        // This update touches another field, yet the log switch is stored with it: a save also
        // carries values that an earlier failed save left unsaved.
        runTask(viewModel->updateShowLightUnreadBadge(false));
        const AppSettings stored = AppSettingsStore(m_preferences).load();
        QVERIFY(stored.generateJumpLogs());
        QVERIFY(!stored.showLightUnreadBadge());
    }

    void cacheClearingIsForwarded()
    {
        const auto viewModel = createViewModel();
        const QDateTime start = m_clock.now();
        fillCache(3);
        // The entries are stamped 0, 1000 and 2000 ms after start. The cutoff is exclusive, so the
        // first two go and the one at exactly 2000 ms stays.
        const QDateTime cutoff = start.addMSecs(2000);
        QCOMPARE(runTask(viewModel->clearReplyLocateCacheBefore(cutoff)), 2);
        // Read through a second store object, which shows that the removal is already in the
        // preferences when the task ends.
        QCOMPARE(ReplyPageLocatorCacheStore(m_preferences).load().size(), 1);

        runTask(viewModel->clearAllReplyLocateCache());
        QCOMPARE(m_cache->size(), 0);
        // Clearing everything removes the key itself and does not leave an empty list behind.
        QVERIFY(!m_preferences.containsKey(ReplyPageLocatorCacheStore::preferenceKey));
    }
};

// A core application is enough here: the tests need an event loop for tasks and signals but no
// GUI.
QTEST_GUILESS_MAIN(TestAppSettingsViewModel)
#include "test_app_settings_view_model.moc"
