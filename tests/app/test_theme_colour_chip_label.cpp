/*
 * Opens the theme colour page in the running program, clicks a dark and then a light colour and
 * checks the label of the chosen chip. Each click changes the seed colour, which restyles the
 * whole program, so the test waits for a new primary colour before it judges the label. The label
 * is checked twice: by the colour in its palette and by the pixels it leaves on screen.
 */
#include "app/launch_app.h"
#include "app/pelorand_app.h"
#include "router/router.h"
#include "theme/pelorand_theme_context.h"
#include "userdata/in_memory_preferences_store.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/settings/theme_color_chip.h"

#include "support/fake_forum_fixture.h"
#include "support/task_runner.h"
#include "test_launch_options.h"

#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <utility>

namespace {

// The lightness of the lightest and of the darkest pixel of the chip's label as drawn.
std::pair<int, int> inkRange(ThemeColorChip* chip)
{
    // The chip is grabbed instead of the label, so the background it paints behind the text is in
    // the picture too.
    const QImage shot = chip->grab(chip->label()->geometry()).toImage();
    // Both values start at the opposite end, so the first pixel sets them. An empty picture gives
    // 0 and 255, which fails both the check for white and the one for near-black.
    int lightest = 0;
    int darkest = 255;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const int lightness = QColor(shot.pixel(x, y)).lightness();
            lightest = std::max(lightest, lightness);
            darkest = std::min(darkest, lightness);
        }
    }
    return {lightest, darkest};
}

} // namespace

// The selected theme colour chip writes its label in white or near-black after its colour,
// also once the whole program has restyled for the new seed colour.
class TestThemeColourChipLabel final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void selectedChipLabelKeepsItsContrastAfterTheRestyle()
    {
        // The forum and the folder are declared before the app, so they are still there while it
        // is being deleted.
        FakeForumFixture forum;
        QVERIFY(forum.start());
        QTemporaryDir dir;
        LaunchOptions options = testLaunchOptions(forum, dir);
        auto app = runTask(launchApp(std::move(options)));
        QVERIFY(QTest::qWaitForWindowExposed(app->window.get()));
        app->window->router().open(QStringLiteral("/me/settings/theme-colors"));

        const auto labelColour = [&app](const QString& id) {
            auto* chip = app->window->findChild<ThemeColorChip*>(
                QStringLiteral("theme-colors-page-option-") + id);
            // An invalid colour stands for a chip that is not there yet. It equals no real colour,
            // so the waiting checks go on polling until the page has opened.
            return chip ? chip->label()->palette().color(QPalette::WindowText) : QColor();
        };
        QTRY_COMPARE(labelColour(QStringLiteral("custom")), QColor(Qt::white));

        const QColor greenPrimary = PelorandThemeContext::colorScheme(app->window.get()).primary;
        auto* blue = app->window->findChild<ThemeColorChip*>(
            QStringLiteral("theme-colors-page-option-seele-blue"));
        QVERIFY(blue);
        QTest::mouseClick(blue, Qt::LeftButton);
        QTRY_VERIFY(PelorandThemeContext::colorScheme(app->window.get()).primary != greenPrimary);
        QCOMPARE(blue->contentColor(), QColor(Qt::white));
        QTRY_COMPARE(labelColour(QStringLiteral("seele-blue")), QColor(Qt::white));
        // The palette only says which colour is asked for, so the drawn pixels are read as well.
        // The limit of 230 out of 255 leaves room for smoothed edges.
        QTRY_VERIFY2(inkRange(blue).first > 230, "the label is drawn in white");

        // A light colour: near-black, whatever the theme's text colour is.
        auto* white = app->window->findChild<ThemeColorChip*>(
            QStringLiteral("theme-colors-page-option-kiana-white"));
        QVERIFY(white);
        // Read anew after the first change. Compared with greenPrimary, the wait below would be
        // over at once, before the second restyle.
        const QColor bluePrimary = PelorandThemeContext::colorScheme(app->window.get()).primary;
        QTest::mouseClick(white, Qt::LeftButton);
        QTRY_VERIFY(PelorandThemeContext::colorScheme(app->window.get()).primary != bluePrimary);
        QVERIFY(white->contentColor() != QColor(Qt::white));
        // The exact dark shade is left to the chip; the label only has to carry the same one.
        QTRY_COMPARE(labelColour(QStringLiteral("kiana-white")), white->contentColor());
        QTRY_VERIFY2(inkRange(white).second < 80, "the label is drawn in near-black");
    }
};

QTEST_MAIN(TestThemeColourChipLabel)
#include "test_theme_colour_chip_label.moc"
