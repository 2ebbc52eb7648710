/*
 * Checks the bar that pages through a thread: which buttons are shown and enabled, how they
 * repaint on a theme change, where the keyboard focus stays and how the bar lays itself out by
 * width. A bar is built from a configuration of labels and callbacks, given the height it asks for
 * at its width, and then read through its named children. The theme test works on the whole
 * application and puts the light theme back at its end.
 */
#include "widgets/thread/thread_pagination_bar.h"

#include "theme/app_theme.h"
#include "theme/theme_applier.h"

#include "support/ui/style_change_counter.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Default input, so the two themes used here differ by brightness alone.
std::shared_ptr<const AppTheme> themeOf(Brightness brightness)
{
    return std::make_shared<const AppTheme>(buildAppTheme(AppThemeInput{}, brightness));
}

} // namespace

class TestThreadPaginationBar final : public QObject {
    Q_OBJECT

    static QPushButton* button(QWidget& bar, const QString& name)
    {
        // Gives null for an unknown name; the tests use the result at once, so the names must
        // match those set by the bar.
        return bar.findChild<QPushButton*>(name);
    }

private Q_SLOTS:
    void absentCallbacksDisableTheirButtons()
    {
        // Declared before the bar, whose callback holds a reference to it.
        int next = 0;
        // The first button has a label but no callback, the last has no label, and the previous
        // has no callback: the three cases checked below. The next button alone can be used.
        ThreadPaginationBar bar(
            {.page = 3, .firstLabel = u"回到首页"_s, .lastLabel = std::nullopt, .onNext = [&next] {
                 ++next;
             }});
        bar.resize(800, bar.heightForWidth(800));
        bar.show();
        QCOMPARE(bar.findChild<QLabel*>(u"thread-pagination-page"_s)->text(), u"第3页"_s);
        QCOMPARE(button(bar, u"thread-pagination-first"_s)->text(), u"回到首页"_s);
        QVERIFY(!button(bar, u"thread-pagination-first"_s)->isEnabled());
        QVERIFY(!button(bar, u"thread-pagination-previous"_s)->isEnabled());
        // Without a label the button is hidden, not merely disabled.
        QVERIFY(button(bar, u"thread-pagination-last"_s)->isHidden());
        QTest::mouseClick(button(bar, u"thread-pagination-next"_s), Qt::LeftButton);
        QCOMPARE(next, 1);
    }

    // The buttons paint themselves from the theme: a theme change repaints them in its colours
    // without restyling them.
    void themeChangeRepaintsTheButtonsWithoutRestyling()
    {
        applyAppTheme(*qApp, themeOf(Brightness::light));
        ThreadPaginationBar bar({.page = 2,
                                 .lastLabel = u"跳至末页"_s,
                                 .onFirst = [] {},
                                 .onPrevious = [] {},
                                 .onNext = [] {},
                                 .onLast = [] {}});
        bar.resize(800, bar.heightForWidth(800));
        bar.show();
        // Waits for the first showing to be over before the counters are attached, so that style
        // changes made by it are not counted.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QList<QPushButton*> buttons = bar.findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 4);
        std::vector<std::unique_ptr<StyleChangeCounter>> restyles;
        for (QPushButton* button : buttons) {
            // Kept in the order of the buttons, so restyles[i] belongs to buttons[i] in the loop
            // below.
            restyles.push_back(std::make_unique<StyleChangeCounter>(button));
        }

        const auto dark = themeOf(Brightness::dark);
        applyAppTheme(*qApp, dark);
        // Delivers what the theme change has posted before the counts and colours are read.
        QCoreApplication::processEvents();
        for (size_t i = 0; i < restyles.size(); ++i) {
            QCOMPARE(restyles[i]->count, 0);
            // Inside the rounded fill, left of the icon.
            const QImage picture = buttons[int(i)]->grab().toImage();
            // The grabbed image is in device pixels, the point in logical ones: at a ratio of 2, x
            // 6 is read at 12.
            QCOMPARE(picture.pixelColor(QPoint(6, buttons[int(i)]->height() / 2) *
                                        picture.devicePixelRatio()),
                     dark->colorScheme.secondaryContainer);
        }
        // The theme belongs to the application and would otherwise stay dark for the tests that
        // follow.
        applyAppTheme(*qApp, themeOf(Brightness::light));
    }

    // A click leaves the keys with the page around the bar, which scrolls with them.
    void clickLeavesTheFocusWhereItWas()
    {
        QWidget window;
        auto* page = new QWidget(&window);
        // A plain QWidget takes no focus by default, so setFocus() below would have no effect
        // without this.
        page->setFocusPolicy(Qt::StrongFocus);
        auto* bar = new ThreadPaginationBar({.page = 2, .onNext = [] {}}, &window);
        bar->move(0, 10);
        bar->resize(800, bar->heightForWidth(800));
        window.resize(800, 200);
        window.show();
        window.activateWindow();
        // Focus is held only in the active window; hasFocus() would be false before this.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        page->setFocus();
        QTest::mouseClick(button(*bar, u"thread-pagination-next"_s), Qt::LeftButton);
        QVERIFY(page->hasFocus());
    }

    void layoutByWidth_data()
    {
        QTest::addColumn<bool>("withLast");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        // The switch lies between 449 and 450 and applies to a bar with a last button. Without
        // one, even 300 keeps a single run of buttons that may wrap.
        QTest::newRow("449 with last: two rows of halves") << true << 449 << true;
        QTest::newRow("450 with last: one row") << true << 450 << false;
        QTest::newRow("wide with last") << true << 900 << false;
        QTest::newRow("narrow without last: one wrapping row") << false << 300 << false;
    }

    void layoutByWidth()
    {
        QFETCH(bool, withLast);
        QFETCH(int, width);
        QFETCH(bool, stacked);
        // The callbacks are the same in all rows, so the label alone decides whether the last
        // button is there.
        ThreadPaginationBar bar(
            {.page = 2,
             .firstLabel = u"跳至首页"_s,
             .lastLabel = withLast ? std::optional(u"跳至末页"_s) : std::nullopt,
             .onFirst = [] {},
             .onPrevious = [] {},
             .onNext = [] {},
             .onLast = [] {}});
        bar.resize(width, bar.heightForWidth(width));
        bar.show();
        const auto geometry = [&bar](const char* name) {
            return button(bar, QString::fromLatin1(name))->geometry();
        };
        const QRect chip = bar.findChild<QLabel*>(u"thread-pagination-page"_s)->geometry();
        const QRect first = geometry("thread-pagination-first");
        const QRect previous = geometry("thread-pagination-previous");
        const QRect next = geometry("thread-pagination-next");
        // The chip stands alone, 8 below the top, and the buttons start 10 under it.
        QCOMPARE(chip.top(), 8);
        // QRect::bottom() is the last row inside, one less than top plus height. A chip 20 high at
        // 8 has its bottom at 27, so the buttons would start at 38.
        QCOMPARE(std::min({first.top(), previous.top(), next.top()}), chip.bottom() + 1 + 10);
        int bottom = 0;
        for (QPushButton* child : bar.findChildren<QPushButton*>()) {
            // A hidden button takes no part in the layout, so its geometry says nothing about the
            // height of the bar.
            if (!child->isHidden()) {
                bottom = std::max(bottom, child->geometry().bottom());
            }
        }
        QCOMPARE(bar.height(), bottom + 1 + 8);
        QCOMPARE(button(bar, u"thread-pagination-last"_s)->isHidden(), !withLast);
        if (stacked) {
            const QRect last = geometry("thread-pagination-last");
            // Stacked, previous and next form the upper row and first and last the lower one.
            QCOMPARE(previous.top(), next.top());
            QCOMPARE(first.top(), last.top());
            QCOMPARE(first.top(), previous.bottom() + 1 + 10);
            QCOMPARE(previous.left(), 0);
            QCOMPARE(next.right(), width - 1);
            QCOMPARE(next.left() - previous.right() - 1, 10);
            // At 449 the gap of 10 leaves 439, an odd number, so one half is 219 and the other
            // 220.
            QVERIFY(std::abs(previous.width() - next.width()) <= 1);
        } else {
            // In order: first, previous, next, left to right and then down.
            const auto before = [](const QRect& a, const QRect& b) {
                // Holds when a lies in a higher row, or in the same row with exactly 10 pixels
                // between the two; a wrapped row thus passes as well as a straight one.
                return a.top() < b.top() || (a.top() == b.top() && b.left() - a.right() - 1 == 10);
            };
            QVERIFY(before(first, previous));
            QVERIFY(before(previous, next));
        }
        for (QPushButton* child : bar.findChildren<QPushButton*>()) {
            if (!child->isHidden()) {
                // Holds in both layouts: nothing sticks out of the bar, and buttons do not shrink
                // below 104 when the row wraps.
                QVERIFY(bar.rect().contains(child->geometry()));
                QVERIFY(child->width() >= 104);
                QCOMPARE(child->height(), 42);
            }
        }
    }
};

QTEST_MAIN(TestThreadPaginationBar)
#include "test_thread_pagination_bar.moc"
