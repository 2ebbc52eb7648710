/*
 * Checks the theme built from a seed colour and three font scales: text sizes, the semantic
 * colours derived from the scheme, the scheme's contrast and tones, and how widgets find their
 * theme. Colours are mostly judged by measured properties such as tone, contrast and hue rather
 * than by fixed values, so the tests hold for many seeds. The last test puts themes on a small
 * widget tree and reads them back from a leaf.
 */
#include "theme/app_theme.h"
#include "theme/color/color_math.h"
#include "theme/color/hct.h"
#include "theme/pelorand_semantic_colors.h"
#include "theme/pelorand_theme_context.h"

#include <QTest>
#include <QWidget>

#include <cmath>

namespace {

using RoleSizes = QList<double>;

// An extension of another type, for trying to blend semantic colours with something that does not
// match.
struct OtherExtension final : ThemeExtension {};

// The perceived lightness L*, from 0 for black to 100 for white.
double tone(const QColor& color)
{
    return colorMath::lstarFromArgb(color.rgb());
}

// The order of the two colours does not matter; the ratio runs from 1 for equal colours to 21 for
// black on white.
double contrast(const QColor& a, const QColor& b)
{
    return colorMath::contrastRatio(a.rgb(), b.rgb());
}

// The shorter way round the hue circle: 350 and 10 differ by 340, which gives 20.
double hueDistance(double a, double b)
{
    // The remainder allows an angle past 360, as the tertiary check passes in: 5 against 410
    // differs by 405, which folds to 45.
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

} // namespace

class TestAppTheme final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each factor scales its own run of roles: title the first nine (display, headline and title),
    // content the three body roles, meta the three label roles.
    void fontSizes_data()
    {
        QTest::addColumn<double>("title");
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("meta");
        QTest::addColumn<RoleSizes>("expected"); // displayLarge .. labelSmall
        QTest::newRow("base") << 1.0 << 1.0 << 1.0 << RoleSizes{57, 45, 36, 32, 28, 24, 22, 16,
                                                                14, 16, 14, 12, 14, 12, 11};
        // Only the body sizes move: 16, 14 and 12 times 1.35 give 21.6, 18.9 and 16.2.
        QTest::newRow("content 1.35")
            << 1.0 << 1.35 << 1.0
            << RoleSizes{57, 45, 36, 32, 28, 24, 22, 16, 14, 21.6, 18.9, 16.2, 14, 12, 11};
        QTest::newRow("all 1.35") << 1.35 << 1.35 << 1.35
                                  << RoleSizes{76.95, 60.75, 48.6, 43.2, 37.8, 32.4, 29.7, 21.6,
                                               18.9,  21.6,  18.9, 16.2, 18.9, 16.2, 14.85};
        // Three different factors show that none leaks into another group: 57 × 0.85 = 48.45, 16
        // stays, 11 × 1.35 = 14.85.
        QTest::newRow("mixed") << 0.85 << 1.0 << 1.35
                               << RoleSizes{48.45, 38.25, 30.6, 27.2, 23.8, 20.4, 18.7, 13.6,
                                            11.9,  16,    14,   12,   18.9, 16.2, 14.85};
    }
    void fontSizes()
    {
        QFETCH(double, title);
        QFETCH(double, content);
        QFETCH(double, meta);
        QFETCH(RoleSizes, expected);
        const AppTheme theme =
            buildAppTheme({QColor::fromRgba(0xFF0B6E4F), title, content, meta}, Brightness::light);
        for (int i = 0; i < kTextRoleCount; ++i) {
            const auto role = static_cast<TextRole>(i);
            const TextStyle& style = theme.textTheme.style(role);
            // Compared loosely because the scaled sizes are floating-point products; the message
            // names the index of the failing role.
            QVERIFY2(qFuzzyCompare(style.fontSize, expected.at(i)), qPrintable(QString::number(i)));
            QVERIFY(qFuzzyCompare(theme.primaryTextTheme.style(role).fontSize, expected.at(i)));
            // The theme's sizes are pixels at 96 per inch, while the font takes points at 72 per
            // inch, so 16 becomes 12.
            QVERIFY(qFuzzyCompare(style.font().pointSizeF(), expected.at(i) * 0.75));
            QCOMPARE(style.color, theme.colorScheme.onSurface);
            // The primary text theme shares the sizes and differs in colour, as its text lies on
            // the primary colour.
            QCOMPARE(theme.primaryTextTheme.style(role).color, theme.colorScheme.onPrimary);
        }
        // The other properties of a style stay as they were.
        QCOMPARE(theme.textTheme.style(TextRole::titleMedium).weight, QFont::Medium);
        // The height is a multiple of the font size, so it must not be scaled along with it.
        QCOMPARE(theme.textTheme.style(TextRole::bodyMedium).height, 20.0 / 14.0);
    }

    void semanticColorsOfDefaultSeed_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void semanticColorsOfDefaultSeed()
    {
        QFETCH(bool, dark);
        const AppTheme theme = buildAppTheme({}, dark ? Brightness::dark : Brightness::light);
        // Exactly one extension is registered by default, and the lookup by type below must find
        // it.
        QCOMPARE(theme.extensions.size(), std::size_t(1));
        const auto* colors = theme.extension<PelorandSemanticColors>();
        QVERIFY(colors);
        const ColorScheme& s = theme.colorScheme;
        QCOMPARE(colors->ownMessageAccent, s.primary);
        QCOMPARE(colors->otherMessageAccent, s.tertiary);
        QCOMPARE(colors->mentionAction, s.primary);
        QCOMPARE(colors->mentionLink, s.tertiary);
        QCOMPARE(colors->voteLeadingTone, s.tertiary);
        QCOMPARE(colors->voteTrailingTone, s.secondary);
        // These three are fixed and ignore brightness, so both rows expect the same values. The
        // scrim is black with alpha 0x8A, about 54 percent.
        QCOMPARE(colors->imageShade, QColor::fromRgba(0xFF000000));
        QCOMPARE(colors->onImageIcon, QColor::fromRgba(0xFFFFFFFF));
        QCOMPARE(colors->scrim, QColor::fromRgba(0x8A000000));
        QCOMPARE(theme.snackBarTheme.width, 480);
        QCOMPARE(theme.snackBarTheme.margin, QMargins(16, 0, 16, 12));
    }

    void missingTertiaryFallsBackToSecondary()
    {
        ColorScheme scheme = ColorScheme::fromSeed(QColor::fromRgba(0xFF0B6E4F), Brightness::light);
        // A default-constructed QColor is invalid, which is how a scheme says that it has no
        // tertiary colour.
        scheme.tertiary = QColor();
        const PelorandSemanticColors colors = PelorandSemanticColors::fromScheme(scheme);
        QCOMPARE(colors.otherMessageAccent, scheme.secondary);
        QCOMPARE(colors.voteLeadingTone, scheme.secondary);
    }

    // The two ends differ in both seed and brightness, so a blend that ignored its target would
    // show.
    void lerpBlendsEveryColour()
    {
        const auto light = PelorandSemanticColors::fromScheme(
            ColorScheme::fromSeed(QColor::fromRgba(0xFF0B6E4F), Brightness::light));
        const auto dark = PelorandSemanticColors::fromScheme(
            ColorScheme::fromSeed(QColor::fromRgba(0xFFE91E63), Brightness::dark));
        QCOMPARE(light.lerp(&dark, 0.0), light);
        QCOMPARE(light.lerp(&dark, 1.0), dark);
        const OtherExtension other;
        // A target of another type, or none, leaves the colours as they are instead of failing.
        QCOMPARE(light.lerp(&other, 0.5), light);
        QCOMPARE(light.lerp(nullptr, 0.5), light);
        const PelorandSemanticColors half = light.lerp(&dark, 0.5);
        // The integer division drops a half while the blend may round it up: 11 and 40 give 25
        // here but 25.5 exactly, hence the tolerance of one.
        QVERIFY(std::abs(half.ownMessageAccent.red() -
                         (light.ownMessageAccent.red() + dark.ownMessageAccent.red()) / 2) <= 1);
        // Both ends have the same scrim, so its alpha must come through the blend unchanged.
        QCOMPARE(half.scrim, light.scrim);
    }

    // Grey, black and white are here because they have no real hue, and yellow because it is very
    // bright; the limits must hold for them too.
    void schemeContrastAndTones_data()
    {
        QTest::addColumn<QColor>("seed");
        QTest::newRow("default green") << QColor::fromRgba(0xFF0B6E4F);
        QTest::newRow("red") << QColor::fromRgba(0xFFF44336);
        QTest::newRow("blue") << QColor::fromRgba(0xFF2196F3);
        QTest::newRow("yellow") << QColor::fromRgba(0xFFFFEB3B);
        QTest::newRow("purple") << QColor::fromRgba(0xFF6200EA);
        QTest::newRow("grey") << QColor::fromRgba(0xFF9E9E9E);
        QTest::newRow("black") << QColor::fromRgba(0xFF000000);
        QTest::newRow("white") << QColor::fromRgba(0xFFFFFFFF);
    }
    void schemeContrastAndTones()
    {
        QFETCH(QColor, seed);
        const ColorScheme light = ColorScheme::fromSeed(seed, Brightness::light);
        const ColorScheme dark = ColorScheme::fromSeed(seed, Brightness::dark);
        // Body text on accents needs 4.5, containers and surfaces are held to the stricter 7, and
        // the outline, which is not text, needs 3.
        for (const ColorScheme* s : {&light, &dark}) {
            // Text roles stay readable on the colours they belong to.
            QVERIFY(contrast(s->primary, s->onPrimary) >= 4.5);
            QVERIFY(contrast(s->secondary, s->onSecondary) >= 4.5);
            QVERIFY(contrast(s->tertiary, s->onTertiary) >= 4.5);
            QVERIFY(contrast(s->error, s->onError) >= 4.5);
            QVERIFY(contrast(s->primaryContainer, s->onPrimaryContainer) >= 7);
            QVERIFY(contrast(s->secondaryContainer, s->onSecondaryContainer) >= 7);
            QVERIFY(contrast(s->errorContainer, s->onErrorContainer) >= 7);
            QVERIFY(contrast(s->surface, s->onSurface) >= 7);
            QVERIFY(contrast(s->surfaceContainerHighest, s->onSurface) >= 7);
            QVERIFY(contrast(s->surfaceVariant, s->onSurfaceVariant) >= 4.5);
            QVERIFY(contrast(s->inverseSurface, s->onInverseSurface) >= 7);
            QVERIFY(contrast(s->surface, s->outline) >= 3);
        }
        // Light schemes use dark accents on light surfaces, dark schemes the other way round.
        QVERIFY(std::abs(tone(light.primary) - 40) < 1.5);
        QVERIFY(std::abs(tone(dark.primary) - 80) < 1.5);
        QVERIFY(std::abs(tone(light.surface) - 98) < 1.5);
        QVERIFY(std::abs(tone(dark.surface) - 6) < 1.5);
        // The inverse primary is the other brightness's primary, so the two schemes must mirror
        // each other.
        QCOMPARE(light.inversePrimary, dark.primary);
        QCOMPARE(dark.inversePrimary, light.primary);
        // Surface containers step away from the surface, in the order of their names.
        const QList<QColor> lightLevels{light.surfaceContainerLowest,  light.surfaceContainerLow,
                                        light.surfaceContainer,        light.surfaceContainerHigh,
                                        light.surfaceContainerHighest, light.surfaceDim};
        // Has as many entries as the light list, since one index walks both below. The light list
        // ends with the dim surface and this one with the bright one, each the furthest step in
        // its direction.
        const QList<QColor> darkLevels{dark.surfaceContainerLowest,  dark.surfaceContainerLow,
                                       dark.surfaceContainer,        dark.surfaceContainerHigh,
                                       dark.surfaceContainerHighest, dark.surfaceBright};
        for (int i = 1; i < lightLevels.size(); ++i) {
            // Strict comparisons, so two levels that fall together fail as well.
            QVERIFY(tone(lightLevels.at(i)) < tone(lightLevels.at(i - 1)));
            QVERIFY(tone(darkLevels.at(i)) > tone(darkLevels.at(i - 1)));
        }
        QCOMPARE(light.shadow, QColor(Qt::black));
        QCOMPARE(dark.scrim, QColor(Qt::black));
    }

    // Only strongly coloured seeds: the hue of a grey means nothing, so it could not be compared.
    void primaryKeepsTheSeedHue_data()
    {
        QTest::addColumn<QColor>("seed");
        QTest::newRow("default green") << QColor::fromRgba(0xFF0B6E4F);
        QTest::newRow("red") << QColor::fromRgba(0xFFF44336);
        QTest::newRow("blue") << QColor::fromRgba(0xFF2196F3);
        QTest::newRow("orange") << QColor::fromRgba(0xFFFF9800);
    }
    void primaryKeepsTheSeedHue()
    {
        QFETCH(QColor, seed);
        const double seedHue = Hct::fromArgb(seed.rgb()).hue();
        for (const Brightness b : {Brightness::light, Brightness::dark}) {
            const ColorScheme s = ColorScheme::fromSeed(seed, b);
            const Hct primary = Hct::fromArgb(s.primary.rgb());
            QVERIFY2(hueDistance(primary.hue(), seedHue) < 5,
                     qPrintable(QStringLiteral("%1 vs %2").arg(primary.hue()).arg(seedHue)));
            // The primary must stay vivid and the secondary muted, even though both come from one
            // seed.
            QVERIFY(primary.chroma() > 25);
            QVERIFY(Hct::fromArgb(s.secondary.rgb()).chroma() < 20);
            // The sum may pass 360: a seed hue of 330 gives 390, which hueDistance treats as 30.
            QVERIFY(hueDistance(Hct::fromArgb(s.tertiary.rgb()).hue(), seedHue + 60) < 10);
        }
    }

    void contextFindsTheNearestTheme()
    {
        // The chain root, middle, leaf lets a theme set in the middle be looked up from below and
        // from above.
        QWidget root;
        auto* middle = new QWidget(&root);
        auto* leaf = new QWidget(middle);
        // No theme anywhere: the default light theme.
        QCOMPARE(PelorandThemeContext::theme(leaf)->brightness, Brightness::light);

        auto bare = std::make_shared<AppTheme>(buildAppTheme({}, Brightness::dark));
        // Without its extension, the theme makes semanticColors() take the derived path checked
        // further down.
        bare->extensions.clear();
        PelorandThemeContext::setTheme(middle, bare);
        // Comparing addresses shows that the leaf gets the very theme object set on its parent,
        // not a copy or an equal one.
        QCOMPARE(PelorandThemeContext::theme(leaf).get(), bare.get());
        // The lookup goes up towards the parents only, so a theme on a child does not reach the
        // root.
        QCOMPARE(PelorandThemeContext::theme(&root)->brightness, Brightness::light);
        // Setting a theme also changes the widget palette, which the leaf inherits from the middle
        // widget.
        QCOMPARE(leaf->palette().color(QPalette::Window), bare->colorScheme.surface);
        // A theme without the extension still gives colours, derived from its scheme.
        QCOMPARE(PelorandThemeContext::semanticColors(leaf),
                 PelorandSemanticColors::fromScheme(bare->colorScheme));
        QCOMPARE(PelorandThemeContext::font(leaf, TextRole::bodyMedium).pointSizeF(), 14 * 0.75);

        // A null theme takes the widget's own one away, and the leaf is back at the default.
        PelorandThemeContext::setTheme(middle, nullptr);
        QCOMPARE(PelorandThemeContext::theme(leaf)->brightness, Brightness::light);
    }
};

// Real widgets are created above, so this test needs a full application object.
QTEST_MAIN(TestAppTheme)
#include "test_app_theme.moc"
