/*
 * Builds settings records from odd input (out of range, not finite, blank, absent) and compares
 * what the getters give back. The values are normalised when a record is built, and copyWith()
 * builds its copy under the same rules, so callers read values that are already corrected. The
 * later tests rely on this: differingFields(), operator== and qHash() are checked on corrected
 * values, not on the raw input. Functions ending in _data fill a table, and Qt Test runs the
 * function of the same name once for each row.
 */
#include "models/app_settings.h"

#include <QTest>

namespace {

// A named empty optional of the full type. Comparisons and initialisers can use it where
// std::nullopt would bring a type of its own.
const std::optional<QString> absent;

// The result holds a value even for empty or blank text, so a test can tell "present but blank"
// from absent. Decoding as UTF-8 keeps the Chinese path names intact.
std::optional<QString> textOf(const char* value)
{
    return QString::fromUtf8(value);
}

} // namespace

class TestAppSettings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        const AppSettings& d = AppSettings::defaults();
        // Ties the shared default record to a record built with no arguments, so the two cannot
        // drift apart when a default changes.
        QCOMPARE(d, AppSettings());
        QCOMPARE(d.themePreference(), AppThemePreference::system);
        QCOMPARE(d.themeMode(), ThemeMode::system);
        QCOMPARE(d.seedColorValue(), 0xFF0B6E4Fu);
        // The three-argument QColor is fully opaque, which matches the leading FF byte of
        // 0xFF0B6E4F; the other bytes are red 0B, green 6E and blue 4F.
        QCOMPARE(d.seedColor(), QColor(0x0B, 0x6E, 0x4F));
        QCOMPARE(d.imageShrinkTriggerWidthFactor(), 1.4);
        QCOMPARE(d.imageShrinkTargetWidthFactor(), 0.5);
        QCOMPARE(d.replyLocateCacheMaxEntries(), 1024);
        QCOMPARE(d.videoUploadConfigRefreshIntervalHours(), 72);
        QVERIFY(d.hideReplySheetSourceQuote());
        QVERIFY(!d.generateJumpLogs());
        QCOMPARE(d.apiVersionOverride(), absent);
    }

    // The first three columns are the input and the last three the result. Font scales are held
    // between 0.85 and 1.35. The trigger is held between 0.6 and 1.8 and the target between 0.35
    // and 0.7, both in steps of 0.05. When the record is built, the target may not exceed the
    // trigger either.
    void realRules_data()
    {
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("trigger");
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("expectedContent");
        QTest::addColumn<double>("expectedTrigger");
        QTest::addColumn<double>("expectedTarget");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("in range") << 1.1 << 1.2 << 0.4 << 1.1 << 1.2 << 0.4;
        QTest::newRow("scale above") << 2.0 << 1.4 << 0.5 << 1.35 << 1.4 << 0.5;
        QTest::newRow("scale below") << 0.5 << 1.4 << 0.5 << 0.85 << 1.4 << 0.5;
        // NaN and infinity both become the neutral 1.0. Infinity is not treated as a large number,
        // which would have given the upper bound 1.35.
        QTest::newRow("scale not finite") << nan << 1.4 << 0.5 << 1.0 << 1.4 << 0.5;
        QTest::newRow("scale infinite") << inf << 1.4 << 0.5 << 1.0 << 1.4 << 0.5;
        // 1.43 / 0.05 is 28.6, which rounds to 29 steps or 1.45. In the next row 1.42 / 0.05 is
        // 28.4, so 28 steps or 1.4.
        QTest::newRow("trigger rounds up") << 1.0 << 1.43 << 0.5 << 1.0 << 1.45 << 0.5;
        QTest::newRow("trigger rounds down") << 1.0 << 1.42 << 0.5 << 1.0 << 1.4 << 0.5;
        // A tie: 1.125 is exactly 22.5 steps of 0.05. It goes up to 23 steps, 1.15, and not to the
        // even 22 steps, 1.1.
        QTest::newRow("trigger half away from zero") << 1.0 << 1.125 << 0.5 << 1.0 << 1.15 << 0.5;
        QTest::newRow("trigger low") << 1.0 << 0.1 << 0.4 << 1.0 << 0.6 << 0.4;
        QTest::newRow("trigger high") << 1.0 << 5.0 << 0.5 << 1.0 << 1.8 << 0.5;
        // A trigger that is not a number becomes the lower bound 0.6, not the default 1.4. The
        // target of 0.35 stays below it, so the cap plays no part in this row.
        QTest::newRow("trigger not finite") << 1.0 << nan << 0.35 << 1.0 << 0.6 << 0.35;
        QTest::newRow("target high") << 1.0 << 1.4 << 0.72 << 1.0 << 1.4 << 0.7;
        QTest::newRow("target low") << 1.0 << 1.4 << 0.0 << 1.0 << 1.4 << 0.35;
        QTest::newRow("target not finite") << 1.0 << 1.4 << -inf << 1.0 << 1.4 << 0.35;
        // Both inputs are valid by themselves; only the rule that the target may not exceed the
        // trigger brings 0.7 down to 0.6.
        QTest::newRow("target capped by trigger") << 1.0 << 0.6 << 0.7 << 1.0 << 0.6 << 0.6;
    }

    void realRules()
    {
        QFETCH(double, content);
        QFETCH(double, trigger);
        QFETCH(double, target);
        // One input goes to all three font scales, since they share the same bounds and the same
        // answer for values that are not finite.
        const AppSettings s({.contentFontScale = content,
                             .titleFontScale = content,
                             .metaFontScale = content,
                             .imageShrinkTriggerWidthFactor = trigger,
                             .imageShrinkTargetWidthFactor = target});
        QTEST(s.contentFontScale(), "expectedContent");
        QTEST(s.titleFontScale(), "expectedContent");
        QTEST(s.metaFontScale(), "expectedContent");
        // Exactly the two-decimal number, not merely close to it.
        QFETCH(double, expectedTrigger);
        QFETCH(double, expectedTarget);
        // QCOMPARE and QTEST compare doubles with a tolerance, so plain == is used here.
        // Multiplying steps back, as in 29 * 0.05, can land just beside 1.45 and would fail.
        QVERIFY(s.imageShrinkTriggerWidthFactor() == expectedTrigger);
        QVERIFY(s.imageShrinkTargetWidthFactor() == expectedTarget);
    }

    // The static functions see one factor each, so they can round and clamp but not cap. 0.68 is
    // 13.6 steps and becomes 0.7, while 0.61 is 12.2 steps and becomes 0.6. A record given both
    // factors would lower the target to 0.6.
    void targetRuleAloneDoesNotCap()
    {
        QCOMPARE(AppSettings::normalizeImageShrinkTargetWidthFactor(0.68), 0.7);
        QCOMPARE(AppSettings::normalizeImageShrinkTriggerWidthFactor(0.61), 0.6);
    }

    // One input is tried on five fields. The budget stays within 3 to 40, the cache within 64 to
    // 4096, the stride within 20 to 300 and the badge seconds within 0 to 86400. The hours are not
    // clamped but moved to the nearest of 6, 12, 24, 72 and 168.
    void integerRules_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("budget");
        QTest::addColumn<int>("cacheEntries");
        QTest::addColumn<int>("stride");
        QTest::addColumn<int>("badgeSeconds");
        QTest::addColumn<int>("hours");
        QTest::newRow("zero") << 0 << 3 << 64 << 20 << 0 << 6;
        QTest::newRow("negative") << -5 << 3 << 64 << 20 << 0 << 6;
        // 9 lies 3 away from both 6 and 12, and the tie goes to the smaller choice. 10 is nearer
        // to 12, so the next row switches.
        QTest::newRow("9") << 9 << 9 << 64 << 20 << 9 << 6;
        QTest::newRow("10") << 10 << 10 << 64 << 20 << 10 << 12;
        QTest::newRow("18") << 18 << 18 << 64 << 20 << 18 << 12;
        // Another tie: 24 and 72 are both 24 away, and 24 wins. 49 then moves to 72. The pair 120
        // and 121 does the same around the middle of 72 and 168.
        QTest::newRow("48") << 48 << 40 << 64 << 48 << 48 << 24;
        QTest::newRow("49") << 49 << 40 << 64 << 49 << 49 << 72;
        QTest::newRow("120") << 120 << 40 << 120 << 120 << 120 << 72;
        QTest::newRow("121") << 121 << 40 << 121 << 121 << 121 << 168;
        QTest::newRow("1000") << 1000 << 40 << 1000 << 300 << 1000 << 168;
        QTest::newRow("huge") << 100000 << 40 << 4096 << 300 << 86400 << 168;
    }

    void integerRules()
    {
        QFETCH(int, input);
        const AppSettings s({.replyLocateTotalProbeBudget = input,
                             .replyLocateCacheMaxEntries = input,
                             .replyLocateCoarseProbeStride = input,
                             .unreadMessageBadgeRefreshIntervalSeconds = input,
                             .videoUploadConfigRefreshIntervalHours = input});
        QTEST(s.replyLocateTotalProbeBudget(), "budget");
        QTEST(s.replyLocateCacheMaxEntries(), "cacheEntries");
        QTEST(s.replyLocateCoarseProbeStride(), "stride");
        QTEST(s.unreadMessageBadgeRefreshIntervalSeconds(), "badgeSeconds");
        QTEST(s.videoUploadConfigRefreshIntervalHours(), "hours");
    }

    // The alpha byte is forced to FF whatever the caller passes, while the colour bytes stay:
    // 0x00123456 becomes 0xFF123456.
    void seedColourIsOpaque()
    {
        const AppSettings s({.seedColorValue = 0x00123456u});
        QCOMPARE(s.seedColorValue(), 0xFF123456u);
        QCOMPARE(s.seedColor(), QColor(0x12, 0x34, 0x56, 0xFF));
    }

    // Blank text counts as absent, so a getter does not return an empty path. Other text loses the
    // blanks around it and keeps what is inside. The bytes EF BB BF are the UTF-8 byte order mark,
    // which must not survive in the version text either.
    void textsTrimOrAbsent()
    {
        const AppSettings s({.imageSaveDirectoryPath = textOf("  \t "),
                             .videoSaveDirectoryPath = textOf(" D:\\视频 "),
                             .apiVersionOverride = textOf("\xEF\xBB\xBF 9.0.1"),
                             .customEmotionConfigFilePath = absent});
        QCOMPARE(s.imageSaveDirectoryPath(), absent);
        QCOMPARE(s.videoSaveDirectoryPath(), textOf("D:\\视频"));
        QCOMPARE(s.apiVersionOverride(), textOf("9.0.1"));
        QCOMPARE(s.customEmotionConfigFilePath(), absent);
    }

    // Stored text is trimmed but matched with its case, so "  dark " is accepted and "LIGHT" is
    // not. Unknown text falls back to system without an error. A QString column cannot hold "no
    // value", which is why the present column exists.
    void themePreferenceFromStorage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("expected");
        QTest::newRow("light") << "light" << true << int(AppThemePreference::light);
        QTest::newRow("dark with blanks") << "  dark " << true << int(AppThemePreference::dark);
        QTest::newRow("capitals") << "LIGHT" << true << int(AppThemePreference::system);
        QTest::newRow("system") << "system" << true << int(AppThemePreference::system);
        QTest::newRow("other") << "sepia" << true << int(AppThemePreference::system);
        QTest::newRow("absent") << "" << false << int(AppThemePreference::system);
    }

    void themePreferenceFromStorage()
    {
        QFETCH(QString, stored);
        QFETCH(bool, present);
        const AppThemePreference preference = AppThemePreference::fromStorage(
            present ? std::optional<QString>(stored) : std::nullopt);
        QTEST(int(preference), "expected");
        // Writing a preference and reading it back must give the same one, also for rows where the
        // first read fell back to system.
        QCOMPARE(AppThemePreference::fromStorage(preference.storageValue()), preference);
    }

    void copyWithNormalisesAndKeepsOtherFields()
    {
        const AppSettings base({.themePreference = AppThemePreference::dark,
                                .imageShrinkTriggerWidthFactor = 1.0,
                                .imageSaveDirectoryPath = textOf("C:\\图片"),
                                .apiVersionOverride = textOf("9.0.0")});
        // A field left out of the patch keeps its value, whereas an explicit empty optional clears
        // it. Here the path stays and the version override "9.0.0" becomes absent. The scale 9.0
        // is clamped to 1.35, and the target 0.7 fits under the trigger 1.0 taken from base.
        const AppSettings copy = base.copyWith({.contentFontScale = 9.0,
                                                .imageShrinkTargetWidthFactor = 0.7,
                                                .apiVersionOverride = std::optional<QString>()});
        QCOMPARE(copy.contentFontScale(), 1.35);
        QCOMPARE(copy.imageShrinkTargetWidthFactor(), 0.7);
        QCOMPARE(copy.themePreference(), AppThemePreference::dark);
        QCOMPARE(copy.imageSaveDirectoryPath(), textOf("C:\\图片"));
        QCOMPARE(copy.apiVersionOverride(), absent);
        QCOMPARE(base.copyWith({}), base);
        // The target is capped again by the trigger of the new record.
        QCOMPARE(base.copyWith({.imageShrinkTriggerWidthFactor = 0.6})
                     .copyWith({.imageShrinkTargetWidthFactor = 0.7})
                     .imageShrinkTargetWidthFactor(),
                 0.6);
    }

    void differingFieldsNameEachChangedField()
    {
        using F = AppSettingsField;
        const AppSettings& base = AppSettings::defaults();
        QVERIFY(differingFields(base, base).isEmpty());
        // 0x00123456 becomes opaque; the blank text stays absent, so that field does not differ.
        const AppSettings changed = base.copyWith({.seedColorValue = 0x00123456u,
                                                   .imageSaveDirectoryPath = textOf("  "),
                                                   .apiVersionOverride = textOf("9.0.0")});
        const AppSettingsFieldSet fields = differingFields(base, changed);
        QCOMPARE(fields, (AppSettingsFieldSet{F::seedColorValue, F::apiVersionOverride}));
        // The comparison is symmetric: swapping old and new names the same fields.
        QCOMPARE(differingFields(changed, base), fields);
        QVERIFY(!fields.contains(F::imageSaveDirectoryPath));
        // One common field is enough for intersects(); the next line shares none with the set, so
        // it must be false.
        QVERIFY(fields.intersects({F::themePreference, F::apiVersionOverride}));
        QVERIFY(!fields.intersects({F::themePreference, F::imageSaveDirectoryPath}));
        QCOMPARE(changed.value<F::apiVersionOverride>(), changed.apiVersionOverride());
    }

    // Equality works on normalised text: " a.json " and "a.json" give equal records, and equal
    // records must have equal hashes. The unequal cases change one field each: an optional text, a
    // bool and a double.
    void equalityAndHashCoverEveryField()
    {
        const AppSettings a({.customEmotionConfigFilePath = textOf("a.json")});
        const AppSettings b({.customEmotionConfigFilePath = textOf(" a.json ")});
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(a != a.copyWith({.customEmotionConfigFilePath = std::optional<QString>()}));
        // This relies on the flag being true by default; otherwise the copy would equal a.
        QVERIFY(a != a.copyWith({.showPrivateMessageUnreadBadge = false}));
        QVERIFY(a != a.copyWith({.metaFontScale = 1.01}));
        // Unequal records may share a hash in general. This pair must differ, which shows that
        // metaFontScale takes part in the hash.
        QVERIFY(qHash(a) != qHash(a.copyWith({.metaFontScale = 1.01})));
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "test_app_settings.moc"
