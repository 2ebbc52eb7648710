/*
 * Checks how the settings record is kept in a key-value store: the key names, loading with
 * normalisation, saving and resetting. Loading turns whatever is stored, including older edge keys
 * and text from an ini file, into a valid record. Saving writes that record under the current keys
 * and removes the legacy ones. Most cases use an in-memory store that counts writes and can refuse
 * them, and one goes through a real ini file.
 */
#include "userdata/app_settings_store.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/settings_preferences_store.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Keys = AppSettingsStore;
// Asked of the store instead of spelled out; the key order test pins both to their literal names.
const QString legacyTriggerEdgeKey =
    Keys::legacyKeyOf(AppSettingsField::imageShrinkTriggerWidthFactor);
const QString legacyTargetEdgeKey =
    Keys::legacyKeyOf(AppSettingsField::imageShrinkTargetWidthFactor);

// Wraps the text in an optional that is always set, even for blank text, so a test can tell
// "blank" from "absent". The UTF-8 decoding matters for the non-ASCII folder names.
std::optional<QString> textOf(const char* value)
{
    return QString::fromUtf8(value);
}

// Every field away from its default.
AppSettings changedRecord()
{
    // The values already satisfy the load rules, or the round trip would not return them
    // unchanged: the factors lie on steps of 0.05, the target is below the trigger, and the
    // numbers are inside their ranges.
    return AppSettings({.themePreference = AppThemePreference::dark,
                        .seedColorValue = 0xFF123456u,
                        .contentFontScale = 1.2,
                        .titleFontScale = 0.9,
                        .metaFontScale = 1.3,
                        .imageShrinkTriggerWidthFactor = 1.15,
                        .imageShrinkTargetWidthFactor = 0.45,
                        .replyLocateTotalProbeBudget = 30,
                        .replyLocateCacheMaxEntries = 64,
                        .replyLocateCoarseProbeStride = 250,
                        .generateJumpLogs = true,
                        .defaultCollapseLightedReplies = true,
                        .hideReplySheetSourceQuote = false,
                        .autoProbeThreadRecommendStatus = true,
                        .autoJumpToLastPageAfterReplySuccess = true,
                        .unreadMessageBadgeRefreshIntervalSeconds = 0,
                        .videoUploadConfigRefreshIntervalHours = 168,
                        .showLightUnreadBadge = false,
                        .showFollowUnreadBadge = false,
                        .showReplyUnreadBadge = false,
                        .showPrivateMessageUnreadBadge = false,
                        .imageSaveDirectoryPath = textOf("C:\\图片"),
                        .videoSaveDirectoryPath = textOf("C:\\视频"),
                        .apiVersionOverride = textOf("9.1.0"),
                        .customEmotionConfigFilePath = textOf("C:\\emotions.json")});
}

} // namespace

class TestAppSettingsStore final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // These names are what existing stores contain, so renaming one would lose the user's value.
    // The order matters as well, because the save test picks its expected keys by position in this
    // list.
    void keysAreTheStoredNamesInTheirOrder()
    {
        const QStringList stored{u"settings.theme_preference"_s,
                                 u"settings.seed_color"_s,
                                 u"settings.content_font_scale"_s,
                                 u"settings.title_font_scale"_s,
                                 u"settings.meta_font_scale"_s,
                                 u"settings.image_shrink_trigger_width_factor"_s,
                                 u"settings.image_shrink_target_width_factor"_s,
                                 u"settings.image_shrink_trigger_max_edge_dp"_s,
                                 u"settings.image_shrink_target_max_edge_dp"_s,
                                 u"settings.reply_locate_total_probe_budget"_s,
                                 u"settings.reply_locate_cache_max_entries"_s,
                                 u"settings.reply_locate_coarse_probe_stride"_s,
                                 u"settings.generate_jump_logs"_s,
                                 u"settings.default_collapse_lighted_replies"_s,
                                 u"settings.hide_reply_sheet_source_quote"_s,
                                 u"settings.auto_probe_thread_recommend_status"_s,
                                 u"settings.auto_jump_to_last_page_after_reply_success"_s,
                                 u"settings.unread_message_badge_refresh_interval_seconds"_s,
                                 u"settings.video_upload_config_refresh_interval_hours"_s,
                                 u"settings.show_light_unread_badge"_s,
                                 u"settings.show_follow_unread_badge"_s,
                                 u"settings.show_reply_unread_badge"_s,
                                 u"settings.show_private_message_unread_badge"_s,
                                 u"settings.image_save_directory_path"_s,
                                 u"settings.video_save_directory_path"_s,
                                 u"settings.api_version_override"_s,
                                 u"settings.custom_emotion_config_file_path"_s};
        QCOMPARE(Keys::allKeys(), stored);
        QCOMPARE(Keys::keyOf(AppSettingsField::seedColorValue), Keys::seedColorValueKey);
        QCOMPARE(Keys::apiVersionOverrideKey, u"settings.api_version_override"_s);
        QCOMPARE(legacyTriggerEdgeKey, stored.at(7));
        QCOMPARE(legacyTargetEdgeKey, stored.at(8));
        // A field that never had an older key gives an empty name.
        QVERIFY(Keys::legacyKeyOf(AppSettingsField::generateJumpLogs).isEmpty());
    }

    void emptyStoreLoadsDefaults()
    {
        InMemoryPreferencesStore preferences;
        QCOMPARE(AppSettingsStore(preferences).load(), AppSettings::defaults());
    }

    void roundTripThroughIniFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.ini"));
        {
            // This store is destroyed before the second one opens the same path, so the values
            // have to outlive the object that wrote them.
            SettingsPreferencesStore preferences(path);
            AppSettingsStore(preferences).save(changedRecord());
        }
        SettingsPreferencesStore preferences(path);
        QCOMPARE(AppSettingsStore(preferences).load(), changedRecord());
    }

    void storedValuesAreNormalised_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<AppSettings>("expected");
        // A row names only the fields it expects to differ; the rest stay at their defaults, so an
        // empty list expects the default record.
        const auto row = [](const char* name, QVariantMap stored, AppSettingsFields expected) {
            QTest::newRow(name) << stored << AppSettings(expected);
        };
        row("content scale too large", {{Keys::contentFontScaleKey, 2.0}},
            {.contentFontScale = 1.35});
        // NaN needs a case of its own, since ordered comparisons with it are false and a plain
        // clamp may let it through.
        row("scale not finite", {{Keys::titleFontScaleKey, qQNaN()}}, {.titleFontScale = 1.0});
        row("scale as ini text", {{Keys::metaFontScaleKey, QStringLiteral("0.9")}},
            {.metaFontScale = 0.9});
        // Factors are rounded to steps of 0.05, so 1.43 goes to 1.45.
        row("trigger rounded", {{Keys::imageShrinkTriggerWidthFactorKey, 1.43}},
            {.imageShrinkTriggerWidthFactor = 1.45});
        // The target may not exceed the trigger. The trigger stays at 0.6 and the target comes
        // down to it from 0.7.
        row("target above trigger",
            {{Keys::imageShrinkTriggerWidthFactorKey, 0.6},
             {Keys::imageShrinkTargetWidthFactorKey, 0.7}},
            {.imageShrinkTriggerWidthFactor = 0.6, .imageShrinkTargetWidthFactor = 0.6});
        // Legacy edges become factors by dividing by 500: 700 / 500 = 1.4 and 250 / 500 = 0.5.
        row("legacy edges only", {{legacyTriggerEdgeKey, 700.0}, {legacyTargetEdgeKey, 250.0}},
            {.imageShrinkTriggerWidthFactor = 1.4, .imageShrinkTargetWidthFactor = 0.5});
        // 612 / 500 = 1.224, which rounds to 1.2. 1000 / 500 = 2.0, which is cut to the target's
        // upper limit of 0.7, well below the trigger.
        row("legacy edges rounded and clamped",
            {{legacyTriggerEdgeKey, 612.0}, {legacyTargetEdgeKey, 1000.0}},
            {.imageShrinkTriggerWidthFactor = 1.2, .imageShrinkTargetWidthFactor = 0.7});
        // The legacy edge alone would give 1.4, so the result of 1.0 shows that it is ignored once
        // the factor is stored.
        row("factor wins over legacy edge",
            {{Keys::imageShrinkTriggerWidthFactorKey, 1.0}, {legacyTriggerEdgeKey, 700.0}},
            {.imageShrinkTriggerWidthFactor = 1.0});
        // Two values fall below their range and two above it. The cache size is 2^40, whose low 32
        // bits are all zero: narrowing it to an int before clamping would give 0 and miss the
        // upper limit of 4096.
        row("integers clamped",
            {{Keys::replyLocateTotalProbeBudgetKey, 1},
             {Keys::replyLocateCacheMaxEntriesKey, qint64(1) << 40},
             {Keys::replyLocateCoarseProbeStrideKey, -7},
             {Keys::unreadMessageBadgeRefreshIntervalSecondsKey, 100000}},
            {.replyLocateTotalProbeBudget = 3,
             .replyLocateCacheMaxEntries = 4096,
             .replyLocateCoarseProbeStride = 20,
             .unreadMessageBadgeRefreshIntervalSeconds = 86400});
        // The hours are moved to a permitted value, not just clamped: 49 becomes 72, although the
        // larger 168 is also accepted.
        row("interval hours snapped", {{Keys::videoUploadConfigRefreshIntervalHoursKey, 49}},
            {.videoUploadConfigRefreshIntervalHours = 72});
        // The alpha byte is forced to full, so 0x00ABCDEF is read as the opaque 0xFFABCDEF.
        row("seed without alpha", {{Keys::seedColorValueKey, qint64(0x00ABCDEF)}},
            {.seedColorValue = 0xFFABCDEFu});
        // Surrounding blanks are dropped, but the next row shows that case counts: "LIGHT" is not
        // recognised and gives the default.
        row("theme dark with blanks", {{Keys::themePreferenceKey, QStringLiteral(" dark ")}},
            {.themePreference = AppThemePreference::dark});
        row("theme in capitals", {{Keys::themePreferenceKey, QStringLiteral("LIGHT")}}, {});
        // A path made only of blanks counts as not set, the same as a missing key.
        row("blank folder is absent", {{Keys::imageSaveDirectoryPathKey, QStringLiteral("  ")}},
            {});
        row("flags as ini text",
            {{Keys::generateJumpLogsKey, QStringLiteral("true")},
             {Keys::showReplyUnreadBadgeKey, QStringLiteral("false")}},
            {.generateJumpLogs = true, .showReplyUnreadBadge = false});
        // Text that is not a number is treated like a missing key, and does not become 0 and then
        // the lower limit.
        row("value of another kind gives the default",
            {{Keys::replyLocateCacheMaxEntriesKey, QStringLiteral("many")}}, {});
    }

    void storedValuesAreNormalised()
    {
        QFETCH(QVariantMap, stored);
        InMemoryPreferencesStore preferences;
        // Values go in as the row's raw variants, so a row can put text under a numeric key.
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            preferences.setValue(it.key(), it.value());
        }
        QTEST(AppSettingsStore(preferences).load(), "expected");
    }

    void saveWritesEveryKeyAndDropsLegacyOnes()
    {
        InMemoryPreferencesStore preferences;
        preferences.setDouble(legacyTriggerEdgeKey, 700);
        preferences.setDouble(legacyTargetEdgeKey, 250);
        preferences.setString(Keys::videoSaveDirectoryPathKey, QStringLiteral("D:\\old"));
        preferences.setString(QStringLiteral("other.key"), QStringLiteral("kept"));
        AppSettingsStore store(preferences);
        // Loading has already turned the legacy edges into factors, so saving can drop the old
        // keys without losing them. The blank path must remove the stored "D:\old"; leaving that
        // key alone would bring the old folder back on the next load.
        const AppSettings saved = store.load().copyWith({.videoSaveDirectoryPath = textOf("   ")});
        // The setup calls above may count as writes too, so only the difference is checked.
        const int writesBefore = preferences.writeCount();
        store.save(saved);
        // One write to storage for the whole record.
        QCOMPARE(preferences.writeCount(), writesBefore + 1);

        QVERIFY(!preferences.containsKey(legacyTriggerEdgeKey));
        QVERIFY(!preferences.containsKey(legacyTargetEdgeKey));
        QVERIFY(!preferences.containsKey(Keys::videoSaveDirectoryPathKey));
        QCOMPARE(preferences.value(Keys::themePreferenceKey), QVariant(QStringLiteral("system")));
        // The colour is compared as a 64-bit number because 0xFF0B6E4F is too large for a signed
        // 32-bit int.
        QCOMPARE(preferences.value(Keys::seedColorValueKey), QVariant(qint64(0xFF0B6E4F)));
        // This is the legacy edge of 700 carried over, 700 / 500.
        QCOMPARE(preferences.value(Keys::imageShrinkTriggerWidthFactorKey), QVariant(1.4));
        QCOMPARE(preferences.value(Keys::replyLocateCacheMaxEntriesKey), QVariant(qint64(1024)));
        QCOMPARE(preferences.value(Keys::hideReplySheetSourceQuoteKey), QVariant(true));
        // 21 non-text fields are written; the four absent texts are not.
        QStringList expectedKeys = Keys::allKeys().mid(0, 7) + Keys::allKeys().mid(9, 14);
        // Positions 7 and 8 are the legacy keys and 23 to 26 the texts, which leaves 7 + 14 = 21
        // keys. The foreign key must survive the save.
        expectedKeys.append(QStringLiteral("other.key"));
        expectedKeys.sort();
        QStringList keys = preferences.keys();
        keys.sort();
        QCOMPARE(keys, expectedKeys);
        // The blank path loads back equal to the saved record, so the record itself already treats
        // blank text as absent.
        QCOMPARE(store.load(), saved);
    }

    void resetRemovesEverySettingsKey()
    {
        InMemoryPreferencesStore preferences;
        preferences.setString(QStringLiteral("other.key"), QStringLiteral("kept"));
        AppSettingsStore store(preferences);
        store.save(changedRecord());
        // Added after the save, which would have removed it, so that reset has a legacy key to
        // clear.
        preferences.setDouble(legacyTargetEdgeKey, 250);
        // 21 non-text fields, 4 texts, 1 legacy key and the foreign key. That this equals the size
        // of allKeys is a coincidence, as that list has both legacy keys and no foreign one.
        QCOMPARE(preferences.keys().size(), 27);
        const int writesBefore = preferences.writeCount();
        store.reset();
        // All the keys go in a single write, as with saving.
        QCOMPARE(preferences.writeCount(), writesBefore + 1);
        QCOMPARE(preferences.keys(), QStringList{QStringLiteral("other.key")});
        QCOMPARE(Keys::allKeys().size(), 27);
    }

    void refusedWriteThrows()
    {
        InMemoryPreferencesStore preferences;
        AppSettingsStore store(preferences);
        // Refusal is switched on after the store is built, and both operations must report it to
        // the caller instead of dropping it silently.
        preferences.setFailWrites(true);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, store.save(changedRecord()));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, store.reset());
    }
};

// Nothing here needs a widget or a screen, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestAppSettingsStore)
#include "test_app_settings_store.moc"
