/*
 * Tests the page picker sheet that pagePill::showPageMenu opens, then the pill and the action
 * button. The picker's geometry functions are checked first as plain arithmetic, and the same
 * numbers come back later from a real grid. For the sheet tests openPicker builds a window, opens
 * the sheet over it and waits for the grid's layout, while the callback collects chosen pages in
 * m_jumps. The tests then tap, drag the slider or press keys, and watch the highlight, the scroll
 * offset, the list of jumps and whether the sheet is gone.
 */
#include "support/try_hang_guard.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/sheet_host.h"
#include "widgets/thread/page_picker_grid.h"
#include "widgets/thread/page_picker_sheet.h"
#include "widgets/thread/page_pill.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <climits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A window 464 wide gives a card of 432 and, inside its margins of 16, a grid of 400.
constexpr int kWindowWidth = 464;
constexpr int kWindowHeight = 800;

} // namespace

class TestPagePill final : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    // Pages handed to the callback, in order. An empty list shows that nothing was chosen, and a
    // second entry would show that one choice was reported twice.
    QList<int> m_jumps;
    // Turns null when the host is deleted, so a test can wait for !m_sheet to learn that the sheet
    // is gone and not just hidden.
    QPointer<SheetHost> m_sheet;

    // Opens the picker over a fresh window and waits until its grid has been laid out.
    PagePickerGrid* openPicker(int page, int totalPages, int windowWidth = kWindowWidth)
    {
        // Replaces the window of an earlier call, which takes its sheet along.
        m_window = std::make_unique<QWidget>();
        m_window->resize(windowWidth, kWindowHeight);
        m_window->show();
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // pointer. Failures come back as nullptr instead, and callers must check the grid before
        // using it.
        if (!QTest::qWaitForWindowExposed(m_window.get())) {
            return nullptr;
        }
        m_jumps.clear();
        pagePill::showPageMenu(
            m_window.get(), page, [this](int chosen) { m_jumps.append(chosen); }, totalPages);
        m_sheet = m_window->findChild<SheetHost*>(u"page-picker-host"_s);
        if (!m_sheet || !m_sheet->isVisible()) {
            return nullptr;
        }
        auto* grid = m_sheet->findChild<PagePickerGrid*>(u"page-picker-grid"_s);
        // Column count, cell side and scroll offset depend on the grid's width, so they mean
        // nothing until the layout has run.
        if (!grid || !QTest::qWaitFor([grid] { return grid->isLaidOut(); }, kTryHangGuardMs)) {
            return nullptr;
        }
        return grid;
    }

    QString text(const QString& name) const
    {
        auto* label = m_sheet->findChild<QLabel*>(name);
        // A marker instead of an empty string, so that a missing label cannot pass for an empty
        // one.
        return label ? label->text() : u"<none>"_s;
    }

private Q_SLOTS:
    // Turned off once for the whole run, so that positions and visibility can be checked without
    // waiting for the sheet to move.
    void initTestCase() { SheetHost::setAnimationsEnabled(false); }

    void cleanup()
    {
        // Deletes the sheet along with the window, and m_sheet then empties by itself.
        m_window.reset();
        m_jumps.clear();
    }

    void geometry_data()
    {
        // The row is (page − 1) / columns, rounded down: page 23 in 5 columns is in row 4. The
        // side is the width less the gaps of 10, shared out: (400 − 40) / 5 = 72. The offset is
        // then 4 × 82 − 90 + 36 = 274. The 90 is half the grid's height of 180, so the formula
        // puts the page's row in the middle.
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("offset");
        // offset = max(0, row × (side + 10) − 90 + side / 2)
        QTest::newRow("400 px, page 23: row 4") << 400.0 << 23 << 5 << 72.0 << 274.0;
        // Row 0 gives −90 + 36 = −54, which must not scroll above the top.
        QTest::newRow("400 px, page 1: clamped to 0") << 400.0 << 1 << 5 << 72.0 << 0.0;
        QTest::newRow("400 px, page 5: still row 0") << 400.0 << 5 << 5 << 72.0 << 0.0;
        QTest::newRow("400 px, page 6: row 1") << 400.0 << 6 << 5 << 72.0 << 28.0;
        QTest::newRow("400 px, page 37: row 7") << 400.0 << 37 << 5 << 72.0 << 520.0;
        // This row and the next stand on the two sides of a column step: 359 still has 4 columns,
        // with a side of (359 − 30) / 4 = 82.25, and 360 has 5, with a side of 64. The last two
        // rows do the same for 479 and 480.
        QTest::newRow("359 px: 4 columns") << 359.0 << 9 << 4 << 82.25 << 135.625;
        QTest::newRow("360 px: 5 columns") << 360.0 << 11 << 5 << 64.0 << 90.0;
        QTest::newRow("479 px: 5 columns") << 479.0 << 1 << 5 << 87.8 << 0.0;
        QTest::newRow("480 px: 6 columns")
            << 480.0 << 13 << 6 << 430.0 / 6 << 2 * (430.0 / 6 + 10) - 90 + 430.0 / 12;
    }

    void geometry()
    {
        QFETCH(double, width);
        QFETCH(int, page);
        QFETCH(int, columns);
        QFETCH(double, side);
        QFETCH(double, offset);
        QCOMPARE(pagePickerGeometry::columnCount(width), columns);
        // Takes the expected column count, not the computed one, so a wrong count fails on its own
        // line above and does not blur this check.
        QCOMPARE(pagePickerGeometry::cellSide(width, columns), side);
        QCOMPARE(pagePickerGeometry::scrollOffset(page, columns, side), offset);
    }

    void numbersFitTheirCells_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("short number keeps the font") << 300.0 << 40 << false;
        QTest::newRow("page 107,374,183 on a narrow grid") << 300.0 << 107'374'183 << true;
        // A wider grid does not mean wider cells: 360 is where the fifth column comes in, which
        // leaves a side of 64.
        QTest::newRow("page 107,374,183 on a middle grid") << 360.0 << 107'374'183 << true;
        QTest::newRow("largest page on a narrow grid") << 300.0 << INT_MAX << true;
    }

    void numbersFitTheirCells()
    {
        QFETCH(double, width);
        QFETCH(int, page);
        QFETCH(bool, shrinks);
        const double side =
            pagePickerGeometry::cellSide(width, pagePickerGeometry::columnCount(width));
        QWidget context;
        QFont base = PelorandThemeContext::font(&context, TextRole::labelLarge);
        // Bold letters run wider, so the base is made bold before the fit is measured.
        base.setBold(true);
        const QString number = QString::number(page);
        const QFont font = pagePickerGeometry::numberFont(base, number, side);
        // A number that fits must get the base font back unchanged; any difference counts as
        // shrinking.
        QCOMPARE(font != base, shrinks);
        // The number has to leave the padding free on both sides of the cell, at the largest int
        // too.
        QVERIFY(QFontMetricsF(font).horizontalAdvance(number) <=
                side - 2 * pagePickerGeometry::kNumberPadding);
    }

    void onePageSheetHasNoSlider()
    {
        PagePickerGrid* grid = openPicker(1, 1, 800);
        QVERIFY(grid);
        QCOMPARE(text(u"page-picker-heading"_s), u"跳转到页码"_s);
        QCOMPARE(text(u"page-picker-badge"_s), u"1 / 1"_s);
        QVERIFY(!m_sheet->findChild<QSlider*>());
        QVERIFY(!m_sheet->findChild<QLabel*>(u"page-picker-current"_s));
        QCOMPARE(grid->totalPages(), 1);
        // A wide window: the card stops at 520, with the strip of 80 under it.
        const QRect card = m_sheet->card()->geometry();
        QCOMPARE(card.width(), 520);
        // QRect::bottom() is the last row inside the rectangle, so + 1 gives the edge: 800 − 80 =
        // 720.
        QCOMPARE(card.bottom() + 1, kWindowHeight - 80);
        // The grid keeps its full height even when it holds a single page.
        QCOMPARE(grid->height(), 180);
    }

    void opensScrolledToThePage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("offset");
        // Same as the geometry table: row 4 gives 274, and page 4 sits in row 0, where the offset
        // is clamped.
        QTest::newRow("page 23 of 40") << 23 << 274;
        QTest::newRow("page 4 of 40") << 4 << 0;
    }

    void opensScrolledToThePage()
    {
        QFETCH(int, page);
        QFETCH(int, offset);
        PagePickerGrid* grid = openPicker(page, 40);
        QVERIFY(grid);
        QCOMPARE(grid->width(), 400);
        QCOMPARE(grid->columns(), 5);
        QCOMPARE(grid->cellSide(), 72.0);
        QCOMPARE(grid->scrollOffset(), offset);
        QCOMPARE(grid->highlightedPage(), page);
        QCOMPARE(text(u"page-picker-badge"_s), QString::number(page) + u" / 40"_s);
        // The grid takes the focus when the sheet opens, so the keys work without a click first.
        QVERIFY(grid->hasFocus());
    }

    void tapOnCellJumpsAfterTheDelay()
    {
        PagePickerGrid* grid = openPicker(12, 40);
        QVERIFY(grid);
        const QRectF cell = grid->cellRect(12);
        // The click further down needs the cell inside the visible part. Page 12 is in row 2, and
        // the grid opens scrolled by 2 × 82 − 54 = 110.
        QVERIFY(QRectF(grid->rect()).contains(cell));
        // Highlight the page first, elsewhere: the tap moves it.
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(grid->highlightedPage(), 11);
        QTest::mouseClick(grid, Qt::LeftButton, {}, cell.center().toPoint());
        QCOMPARE(grid->highlightedPage(), 12);
        QCOMPARE(text(u"page-picker-badge"_s), u"12 / 40"_s);
        // The tap moves the highlight at once, but the callback waits, and the sheet stays up
        // meanwhile.
        QVERIFY(m_jumps.isEmpty());
        QVERIFY(m_sheet->isVisible());
        QTRY_COMPARE(m_jumps, QList<int>{12});
        // When the callback has run the sheet must already be hidden or deleted, so the jump does
        // not happen behind an open picker.
        QVERIFY(!m_sheet || !m_sheet->isVisible());
        QTRY_VERIFY(!m_sheet);
        // Looked at again once the host is gone: closing must not report the choice a second time.
        QCOMPARE(m_jumps, QList<int>{12});
    }

    void dismissCallsNothing_data()
    {
        QTest::addColumn<bool>("tapFirst");
        QTest::addColumn<bool>("byStrip");
        QTest::newRow("Esc") << false << false;
        QTest::newRow("click on the strip under the card") << false << true;
        // The tap has started its delay when Esc arrives; closing the sheet must drop the pending
        // jump.
        QTest::newRow("Esc while a tap waits") << true << false;
    }

    void dismissCallsNothing()
    {
        QFETCH(bool, tapFirst);
        QFETCH(bool, byStrip);
        PagePickerGrid* grid = openPicker(3, 40);
        QVERIFY(grid);
        if (tapFirst) {
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(2).center().toPoint());
            QCOMPARE(grid->highlightedPage(), 2);
        }
        if (byStrip) {
            // The strip under the card is 80 high, so 40 below the card's last row is about its
            // middle.
            const QRect card = m_sheet->card()->geometry();
            QTest::mouseClick(m_sheet, Qt::LeftButton, {},
                              QPoint(card.center().x(), card.bottom() + 40));
        } else {
            QTest::keyClick(grid, Qt::Key_Escape);
        }
        // Waits for the host to be deleted, not merely hidden, before looking for jumps.
        QTRY_VERIFY(!m_sheet);
        QVERIFY(m_jumps.isEmpty());
    }

    void sliderMovesOnlyTheHighlight()
    {
        PagePickerGrid* grid = openPicker(23, 40);
        QVERIFY(grid);
        auto* slider = m_sheet->findChild<QSlider*>(u"page-picker-slider"_s);
        QVERIFY(slider);
        QCOMPARE(slider->minimum(), 1);
        QCOMPARE(slider->maximum(), 40);
        QCOMPARE(text(u"page-picker-current"_s), u"当前第 23 页"_s);

        // While dragged, the highlight follows but the grid stays.
        slider->setSliderDown(true);
        slider->setValue(37);
        QCOMPARE(grid->highlightedPage(), 37);
        QCOMPARE(text(u"page-picker-badge"_s), u"37 / 40"_s);
        QCOMPARE(text(u"page-picker-current"_s), u"当前第 37 页"_s);
        // Still the offset for page 23, where the sheet opened. Scrolling is held back until the
        // slider is released, though the badge and the current-page label have already changed.
        QCOMPARE(grid->scrollOffset(), 274);

        // Let go: the grid scrolls toward 520, which 8 rows of 82 less the gap and the grid's
        // 180 cap at 466.
        slider->setSliderDown(false);
        QTRY_COMPARE(grid->scrollOffset(), 466);
        QVERIFY(m_jumps.isEmpty());
        QVERIFY(m_sheet && m_sheet->isVisible());
    }

    void keysMoveTheHighlightAndEnterChooses()
    {
        PagePickerGrid* grid = openPicker(23, 40);
        QVERIFY(grid);
        // With 5 columns the keys go 23, right to 24, down a row to 29, up two rows to 19 and left
        // to 18.
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->highlightedPage(), 24);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->highlightedPage(), 29);
        // The slider follows the keys as well, so it and the grid agree on the highlighted page.
        QCOMPARE(m_sheet->findChild<QSlider*>()->value(), 29);
        QTest::keyClick(grid, Qt::Key_Up);
        QTest::keyClick(grid, Qt::Key_Up);
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(grid->highlightedPage(), 18);
        QCOMPARE(text(u"page-picker-badge"_s), u"18 / 40"_s);
        QVERIFY(m_jumps.isEmpty());
        // Moving the highlight has chosen nothing so far; Return is what hands page 18 to the
        // callback.
        QTest::keyClick(grid, Qt::Key_Return);
        QTRY_COMPARE(m_jumps, QList<int>{18});
    }

    void thousandsOfPagesDrawFromOneWidget()
    {
        PagePickerGrid* grid = openPicker(2999, 3000);
        QVERIFY(grid);
        // 600 rows of 82 less the gap, less the grid's 180.
        QCOMPARE(grid->maxScrollOffset(), 600 * 82 - 10 - 180);
        // Page 2999 is in row 599 and would want 599 × 82 − 54 = 49064, more than the limit of
        // 49010, so the grid opens at its very end.
        QCOMPARE(grid->scrollOffset(), grid->maxScrollOffset());
        QVERIFY(QRectF(grid->rect()).contains(grid->cellRect(2999)));
        // pageAt undoes cellRect, both in the grid's coordinates with the scrolling taken into
        // account. Page 3000 shares the last row with 2999.
        QCOMPARE(grid->pageAt(grid->cellRect(3000).center()), 3000);
        // Cells are painted and are not child widgets; with a widget per page this count would run
        // into the thousands.
        QVERIFY(grid->findChildren<QWidget*>().size() <= 1);
    }

    void pagePillShowsPagesInAFixedWidth()
    {
        PagePill pill(23, 40);
        QSignalSpy tapped(&pill, &PagePill::tapped);
        QCOMPARE(pill.label(), u"23 / 40"_s);
        QCOMPARE(pill.sizeHint().height(), 42);
        // The width must depend on how many digits there are and not on which, since a 1 is
        // narrower than a 2 or 3 in many fonts. The pill then keeps its size while pages turn.
        const int width = pill.sizeHint().width();
        pill.setPages(11, 40);
        QCOMPARE(pill.sizeHint().width(), width);
        pill.setPages(10, 40);
        QCOMPARE(pill.sizeHint().width(), width);
        pill.resize(pill.sizeHint());
        pill.show();
        QTest::mouseClick(&pill, Qt::LeftButton);
        QCOMPARE(tapped.size(), 1);
    }

    // The shadow falls around the pill from a pixmap under it, not from an effect that renders
    // the pill again for every frame; it moves and hides with the pill.
    void pillCastsItsShadowWithoutAnEffect()
    {
        QWidget host;
        // The host paints a plain white ground, so whatever is darker than it below the pill is
        // the shadow.
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, Qt::white);
        host.setPalette(palette);
        host.resize(360, 120);
        auto* pill = new PagePill(3, 9, &host);
        pill->setGeometry(QRect(QPoint(40, 30), pill->sizeHint()));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(!pill->graphicsEffect());
        // Renders the host with its children afresh on each call, so it sees the pill where it
        // stands now.
        const auto shade = [&host](QPoint at) {
            return host.grab().toImage().pixelColor(at).lightness();
        };
        // Works the point out anew on each call and so follows the pill when it moves. It lies 4
        // pixels under the pill, outside the pill itself.
        const auto below = [pill] {
            return QPoint(pill->geometry().center().x(), pill->geometry().bottom() + 4);
        };
        const int paper = shade(QPoint(2, 2));
        // Kept as a fixed point, to show after the move that no shadow is left at the old place.
        const QPoint first = below();
        QVERIFY(shade(first) < paper);

        pill->move(220, 30);
        QCOMPARE(shade(first), paper);
        QVERIFY(shade(below()) < paper);
        pill->hide();
        // A hidden widget keeps its geometry, so this is still the spot where the shadow was.
        QCOMPARE(shade(below()), paper);
    }

    void disabledActionPillTakesNoTaps()
    {
        PagePillActionButton button(appIcons::refresh, u"刷新当前页"_s);
        QSignalSpy pressed(&button, &PagePillActionButton::pressed);
        QCOMPARE(button.sizeHint(), QSize(42, 42));
        QCOMPARE(button.toolTip(), u"刷新当前页"_s);
        button.resize(button.sizeHint());
        button.show();
        // Clicks and the space key are both tried, as either could press a button.
        button.setEnabled(false);
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(pressed.size(), 0);
        // The same click now counts, which shows that the zero above came from the disabled state
        // and not from a click that missed.
        button.setEnabled(true);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(pressed.size(), 1);
    }
};

QTEST_MAIN(TestPagePill)
#include "test_page_pill.moc"
