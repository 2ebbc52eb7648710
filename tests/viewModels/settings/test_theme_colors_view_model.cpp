/*
 * Checks the list of predefined theme colours and the model that reads and changes the theme's
 * seed colour. The table-driven tests call the lookup and the static naming functions directly.
 * The last two tests build a model over a settings fixture, make a choice and wait for the new
 * seed to reach the settings, since the change is applied asynchronously. Colours are 32-bit
 * values with alpha in the top byte.
 */
#include "support/app_settings_fixture.h"
#include "theme/color/app_theme_color_option.h"
#include "viewModels/settings/theme_colors_view_model.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

class TestThemeColorsViewModel final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findIgnoresAlphaAndNeedsAnExactColour_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("id");
        QTest::newRow("seele-red") << quint32(0xFF961523) << QStringLiteral("seele-red");
        // The cast matters: this literal fits in an int, and QTest requires each value to have
        // exactly the type of its column.
        QTest::newRow("seele-red, alpha zero")
            << quint32(0x00961523) << QStringLiteral("seele-red");
        // Differs from seele-red by one in the lowest byte, so a nearest-colour match would fail
        // here.
        QTest::newRow("one above seele-red") << quint32(0xFF961524) << QString();
        QTest::newRow("first of the list") << quint32(0xFFFEFDFE) << QStringLiteral("kiana-white");
        QTest::newRow("last of the list") << quint32(0x80E3B0BA) << QStringLiteral("youyun-pink");
        QTest::newRow("the default seed") << quint32(0xFF0B6E4F) << QString();
    }

    void findIgnoresAlphaAndNeedsAnExactColour()
    {
        QFETCH(quint32, value);
        QFETCH(QString, id);
        const auto found = findPredefinedThemeColorOptionByValue(value);
        // A lookup without a match is turned into an empty id, which lets the same comparison
        // serve hits and misses.
        QCOMPARE(found ? found->id : QString(), id);
    }

    void optionsAreSixteenDistinctOpaqueColours()
    {
        const auto& options = predefinedThemeColorOptions();
        QCOMPARE(options.size(), 16);
        QSet<quint32> values;
        for (const auto& option : options) {
            // Shifting by 24 leaves the alpha byte, and 0xFF means fully opaque.
            QCOMPARE(option.value >> 24, 0xFFu);
            values.insert(option.value);
        }
        // The set drops duplicates, so two options with equal values would make it smaller than
        // 16.
        QCOMPARE(values.size(), 16);
        QCOMPARE(options.at(3).label, QStringLiteral("希儿蓝"));
    }

    void summaryNamesThePredefinedColourOrTheHexValue_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("name");
        QTest::newRow("kiana-white")
            << quint32(0xFFFEFDFE) << QStringLiteral("琪宝白") << QStringLiteral("琪宝白");
        QTest::newRow("default") << quint32(0xFF0B6E4F) << QStringLiteral("自定义 · #0B6E4F")
                                 << QStringLiteral("自定义");
        // 0xFF00000A must give #00000A: alpha is dropped and the rest is padded with zeros to six
        // digits.
        QTest::newRow("small value keeps six digits")
            << quint32(0xFF00000A) << QStringLiteral("自定义 · #00000A")
            << QStringLiteral("自定义");
    }

    void summaryNamesThePredefinedColourOrTheHexValue()
    {
        QFETCH(quint32, seed);
        QFETCH(QString, summary);
        QFETCH(QString, name);
        QCOMPARE(ThemeColorsViewModel::themeColorSummary(seed), summary);
        QCOMPARE(ThemeColorsViewModel::themeColorName(seed), name);
    }

    void choosingChangesTheSeedOnceAndAnEqualValueSendsNothing()
    {
        AppSettingsFixture fixture;
        ThemeColorsViewModel model(*fixture.settings);
        QSignalSpy fields(fixture.settings.get(), &AppSettingsViewModel::fieldsChanged);
        QSignalSpy changed(&model, &ChangeNotifier::changed);
        // Copied out of the list, so that the same option can be chosen twice and compared with
        // the selection.
        const AppThemeColorOption blue = predefinedThemeColorOptions().at(3);

        model.choose(blue);
        QTRY_COMPARE(fixture.current().seedColorValue(), blue.value);
        QCOMPARE(model.selectedOption(), std::optional(blue));
        QCOMPARE(changed.size(), 1);

        model.choose(blue);
        QCoreApplication::processEvents();
        // The count covers both calls: the first choice sent one change, and choosing the same
        // colour again added none.
        QCOMPARE(fields.size(), 1);
    }

    void customAnswerApplies_dismissalChangesNothing()
    {
        AppSettingsFixture fixture;
        ThemeColorsViewModel model(*fixture.settings);
        quint32 askedWith = 0;
        model.chooseCustom([&](quint32 current) -> QCoro::Task<std::optional<quint32>> {
            askedWith = current;
            co_return std::nullopt;
        });
        // Gives a wrong write the chance to happen before the seed is checked. The callback
        // received the current seed, and its empty answer must leave that seed in place.
        QCoreApplication::processEvents();
        QCOMPARE(askedWith, 0xFF0B6E4Fu);
        QCOMPARE(fixture.current().seedColorValue(), 0xFF0B6E4Fu);

        model.chooseCustom(
            [](quint32) -> QCoro::Task<std::optional<quint32>> { co_return 0xFF123456u; });
        QTRY_COMPARE(fixture.current().seedColorValue(), 0xFF123456u);
        // 0xFF123456 is not among the predefined colours, so the selection counts as custom.
        QVERIFY(model.isCustomSelected());
    }
};

QTEST_MAIN(TestThemeColorsViewModel)
#include "test_theme_colors_view_model.moc"
