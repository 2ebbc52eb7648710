#include "theme/app_theme.h"
#include "theme/pelorand_theme_context.h"
#include "theme/theme_applier.h"
#include "widgets/common/theme_hook.h"

#include "support/ui/style_change_counter.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

std::shared_ptr<const AppTheme> themeOf(Brightness brightness, quint32 seed, double scale)
{
    AppThemeInput input;
    input.seedColor = QColor::fromRgba(seed);
    input.titleFontScale = scale;
    input.contentFontScale = scale;
    input.metaFontScale = scale;
    return std::make_shared<const AppTheme>(buildAppTheme(input, brightness));
}

std::shared_ptr<const AppTheme> defaultTheme()
{
    return themeOf(Brightness::light, 0xFF0B6E4F, 1.0);
}

// A page as screens build them: a button the style sheet draws, and a label that takes its font
// and colour from the theme.
struct Page {
    explicit Page(QWidget* parent)
        : widget(new QWidget(parent))
        , button(new QPushButton(widget))
        , label(new QLabel(QStringLiteral("正文"), widget))
        , labelRestyles(label)
    {
        auto* column = new QVBoxLayout(widget);
        column->addWidget(button);
        column->addWidget(label);
        followTheme(label, [this] {
            ++labelRuns;
            label->setFont(PelorandThemeContext::font(label, TextRole::bodyLarge));
            setTextColor(label, PelorandThemeContext::colorScheme(label).onSurfaceVariant);
        });
    }

    QWidget* widget;
    QPushButton* button;
    QLabel* label;
    StyleChangeCounter labelRestyles;
    int labelRuns = 0;
};

// The page looks as the theme says: the sheet's button colour and text size, the label's font
// and colour.
void verifyStyled(const Page& page, const AppTheme& theme)
{
    const ColorScheme& scheme = theme.colorScheme;
    QCOMPARE(page.button->grab().toImage().pixelColor(page.button->rect().center()),
             scheme.secondaryContainer);
    QCOMPARE(page.button->palette().color(QPalette::ButtonText), scheme.onSecondaryContainer);
    // The sheet gives sizes in points, to two places.
    QVERIFY(std::abs(page.button->font().pointSizeF() -
                     theme.textTheme.style(TextRole::labelLarge).fontSize * 0.75) < 0.01);
    QCOMPARE(page.label->font(), theme.textTheme.font(TextRole::bodyLarge));
    QCOMPARE(page.label->palette().color(QPalette::WindowText), scheme.onSurfaceVariant);
}

} // namespace

class TestThemeRestyler final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { applyAppTheme(*qApp, defaultTheme()); }
    void cleanupTestCase() { applyAppTheme(*qApp, defaultTheme()); }

    // While the theme changes, the page on screen takes it at once and a page hidden below it
    // (or a window not shown) is left alone; shown again, the hidden one looks exactly like the
    // one that was on screen.
    void hiddenPartsCatchUpWhenShown_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("ownWindow");
        QTest::newRow("seed colour") << false << quint32(0xFF006874) << 1.0 << false;
        QTest::newRow("dark") << true << quint32(0xFF0B6E4F) << 1.0 << false;
        QTest::newRow("font scale") << false << quint32(0xFF0B6E4F) << 1.35 << false;
        QTest::newRow("all at once") << true << quint32(0xFFE91E63) << 0.85 << false;
        QTest::newRow("window not shown") << true << quint32(0xFFE91E63) << 1.35 << true;
    }

    void hiddenPartsCatchUpWhenShown()
    {
        QFETCH(bool, dark);
        QFETCH(quint32, seed);
        QFETCH(double, scale);
        QFETCH(bool, ownWindow);
        QWidget window;
        auto* stack = new QVBoxLayout(&window);
        Page shown(&window);
        stack->addWidget(shown.widget);
        QWidget otherWindow;
        auto* otherColumn = new QVBoxLayout(&otherWindow);
        Page hidden(ownWindow ? &otherWindow : &window);
        (ownWindow ? otherColumn : stack)->addWidget(hidden.widget);
        if (!ownWindow) {
            hidden.widget->hide();
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A first switch makes the widgets take sheets of their own, as they do in the program.
        applyAppTheme(*qApp, themeOf(Brightness::light, 0xFF795548, 1.0));
        QCoreApplication::processEvents();
        const int hiddenRuns = hidden.labelRuns;
        const int hiddenRestyles = hidden.labelRestyles.count;

        const auto theme = themeOf(dark ? Brightness::dark : Brightness::light, seed, scale);
        applyAppTheme(*qApp, theme);
        QCoreApplication::processEvents();
        verifyStyled(shown, *theme);
        QCOMPARE(hidden.labelRuns, hiddenRuns);
        QCOMPARE(hidden.labelRestyles.count, hiddenRestyles);

        if (ownWindow) {
            otherWindow.show();
            QVERIFY(QTest::qWaitForWindowExposed(&otherWindow));
        } else {
            shown.widget->hide();
            hidden.widget->show();
        }
        QCoreApplication::processEvents();
        verifyStyled(hidden, *theme);
        QCOMPARE(hidden.labelRuns, hiddenRuns + 1);
    }

    // A part hidden inside a page that is hidden later takes every switch it missed when both
    // are shown again, once.
    void nestedHiddenPartsTakeEverySwitch()
    {
        QWidget window;
        auto* stack = new QVBoxLayout(&window);
        auto* page = new QWidget(&window);
        stack->addWidget(page);
        auto* column = new QVBoxLayout(page);
        Page panel(page);
        column->addWidget(panel.widget);
        panel.widget->hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        applyAppTheme(*qApp, themeOf(Brightness::light, 0xFF795548, 1.0));
        QCoreApplication::processEvents();
        const int runs = panel.labelRuns;

        // Colours while the panel alone is hidden, sizes while the whole page is.
        applyAppTheme(*qApp, themeOf(Brightness::dark, 0xFF006874, 1.0));
        QCoreApplication::processEvents();
        page->hide();
        const auto theme = themeOf(Brightness::dark, 0xFF006874, 1.35);
        applyAppTheme(*qApp, theme);
        QCoreApplication::processEvents();
        panel.widget->show();
        QCOMPARE(panel.labelRuns, runs);

        page->show();
        QCoreApplication::processEvents();
        verifyStyled(panel, *theme);
        QCOMPARE(panel.labelRuns, runs + 1);
    }
};

QTEST_MAIN(TestThemeRestyler)
#include "test_theme_restyler.moc"
