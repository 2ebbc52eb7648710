/*
 * Checks that a theme change reaches the widgets that need it without restyling a plain label. One
 * window holds a button, a label and a self-painting card; the theme is switched while it is on
 * screen, and a second button is added afterwards. Colours are read from grabbed pixels or the
 * palette, and a counter watches the label's style changes.
 */
#include "theme/app_theme.h"
#include "theme/theme_applier.h"
#include "widgets/thread/thread_card_frame.h"

#include "support/ui/style_change_counter.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

std::shared_ptr<const AppTheme> themeOf(Brightness brightness, quint32 seed = 0xFF0B6E4F)
{
    AppThemeInput input;
    input.seedColor = QColor::fromRgba(seed);
    return std::make_shared<const AppTheme>(buildAppTheme(input, brightness));
}

// Reads the fill colour, which works because the widgets passed in have no text or content at
// their centre.
QColor centreOf(QWidget* widget)
{
    return widget->grab().toImage().pixelColor(widget->rect().center());
}

} // namespace

class TestThemeStyleSheets final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every data row, so each switch starts from the same light theme.
    void init() { applyAppTheme(*qApp, themeOf(Brightness::light)); }

    // A new theme reaches the widgets the style sheet draws, those made before it and after it,
    // and the widgets that paint themselves from the theme; the others are not restyled.
    void themeChangeRestylesOnlyWhatTheSheetDraws_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<quint32>("seed");
        // Changes the brightness alone, as the seed is the one init uses; the next row changes the
        // seed alone.
        QTest::newRow("light to dark") << true << quint32(0xFF0B6E4F);
        QTest::newRow("other seed colour") << false << quint32(0xFF006874);
    }

    void themeChangeRestylesOnlyWhatTheSheetDraws()
    {
        QFETCH(bool, dark);
        QFETCH(quint32, seed);
        const auto theme = themeOf(dark ? Brightness::dark : Brightness::light, seed);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new QPushButton(&window);
        auto* label = new QLabel(QStringLiteral("text"), &window);
        // The card is given a member of ColorScheme, not a colour, so the same card can be checked
        // against the new theme's value.
        auto* card = new ThreadCardFrame(&ColorScheme::surfaceContainerLow, 1.0, &window);
        card->setMinimumSize(80, 60);
        column->addWidget(before);
        column->addWidget(label);
        column->addWidget(card);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Created once the window is exposed, so style changes from the first showing are not
        // counted.
        const StyleChangeCounter labelRestyles(label);

        applyAppTheme(*qApp, theme);
        auto* after = new QPushButton(&window);
        column->addWidget(after);
        after->show();
        QCoreApplication::processEvents();

        const ColorScheme& scheme = theme->colorScheme;
        QCOMPARE(centreOf(before), scheme.secondaryContainer);
        QCOMPARE(centreOf(after), scheme.secondaryContainer);
        QCOMPARE(centreOf(card), scheme.surfaceContainerLow);
        QCOMPARE(label->palette().color(QPalette::WindowText), scheme.onSurface);
        // The label has its new text colour by now, so that colour arrived without a style change.
        QCOMPARE(labelRestyles.count, 0);
    }
};

QTEST_MAIN(TestThemeStyleSheets)
#include "test_theme_style_sheets.moc"
