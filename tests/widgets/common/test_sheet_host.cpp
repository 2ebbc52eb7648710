/*
 * Opens sheets over a real window and drives them with keys, clicks and back presses, checking
 * results, focus, geometry, stacking and painted colours. Opening a sheet gives a task that stays
 * pending while the sheet is up: a test starts it, waits in shownSheet(), acts on the sheet, then
 * takes the result with runTask(). A dismissed sheet gives an empty optional, a chosen one its key
 * or value. init() and cleanup() give each test a fresh window, and animations are off except
 * where a test turns them on.
 */
#include "support/task_runner.h"
#include "support/try_hang_guard.h"
#include "theme/app_theme.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/sheet_host.h"
#include "widgets/common/sheet_list_tile.h"
#include "widgets/common/snack_bar_host.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Names are derived from this one: the host adds "-host", the title label adds "-title", and the
// card carries it unchanged.
const QString kName = QStringLiteral("video-options-sheet");

// The order matters, as the tests expect the first tile to take the focus and Down to reach the
// second. The two differ so that a tile with a subtitle and a destructive one are both covered.
QList<SheetAction> videoActions()
{
    return {
        {QStringLiteral("video-option-save"), appIcons::arrowExpand, QStringLiteral("保存视频"),
         QStringLiteral("保存到本地文件夹"), false, true},
        {QStringLiteral("video-option-report"), appIcons::alertCircleOutline,
         QStringLiteral("举报"), QString(), true, true},
    };
}

// Counts the back-button presses that get past the sheets, as the router would see them.
class BackPressCounter final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application also sees events sent to window objects that are not
        // widgets. Leaving those out keeps one press from being counted twice.
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
            static_cast<QMouseEvent*>(event)->button() == Qt::BackButton) {
            ++count;
            // Stops the event here; otherwise an ignored press would go on to the parent widgets
            // and be counted again for each.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestSheetHost final : public QObject {
    Q_OBJECT

private:
    QWidget* m_window = nullptr;
    // Owned by m_window through its parent, and set again by init() for each test.
    QLineEdit* m_field = nullptr;

    // Polls because the sheet may appear only after events have run. The lookup is repeated on
    // each try, and the result is null once the time is up, so callers verify it before use.
    SheetHost* shownSheet(const QString& name = kName)
    {
        SheetHost* sheet = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                sheet = m_window->findChild<SheetHost*>(name + QStringLiteral("-host"));
                return sheet && sheet->isVisible();
            },
            kTryHangGuardMs);
        return shown ? sheet : nullptr;
    }

    static QRect cardRect(const SheetHost* sheet) { return sheet->card()->geometry(); }

private Q_SLOTS:
    // Without animations the card is in its resting place as soon as the sheet is shown, so
    // geometry can be read at once.
    void initTestCase() { SheetHost::setAnimationsEnabled(false); }

    void init()
    {
        m_window = new QWidget;
        m_window->resize(1280, 800);
        auto* layout = new QVBoxLayout(m_window);
        m_field = new QLineEdit(m_window);
        layout->addWidget(m_field);
        layout->addWidget(new QPushButton(QStringLiteral("behind"), m_window));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_field->setFocus();
        // The focus has to be here before a sheet opens, since the tests check that closing gives
        // it back to this field.
        QTRY_COMPARE(QApplication::focusWidget(), m_field);
    }

    void cleanup()
    {
        // Runs after a failed test too, so animations turned on in one test do not reach the next.
        SheetHost::setAnimationsEnabled(false);
        delete m_window;
        m_window = nullptr;
    }

    void tileClosesTheSheetWithItsKey()
    {
        // The task is kept rather than waited for: a wait here would block before anything could
        // be clicked.
        auto task =
            SheetHost::showActions(m_field, QStringLiteral("视频操作"), videoActions(), kName);
        SheetHost* sheet = shownSheet();
        QVERIFY(sheet);
        // The sheet covers the whole window although its context is only the line edit.
        QCOMPARE(sheet->geometry(), m_window->rect());
        QCOMPARE(sheet->card()->objectName(), kName);
        QCOMPARE(sheet->findChild<QLabel*>(kName + QStringLiteral("-title"))->text(),
                 QStringLiteral("视频操作"));
        auto* save = sheet->findChild<SheetListTile*>(QStringLiteral("video-option-save"));
        auto* report = sheet->findChild<SheetListTile*>(QStringLiteral("video-option-report"));
        QVERIFY(save && report);
        QVERIFY(report->isDestructive());
        QCOMPARE(save->subtitle(), QStringLiteral("保存到本地文件夹"));
        // Focus moves into the sheet, and the arrow keys walk the tiles.
        QTRY_COMPARE(QApplication::focusWidget(), save);
        QTest::keyClick(save, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), report);

        QTest::mouseClick(report, Qt::LeftButton);
        QCOMPARE(runTask(std::move(task)),
                 std::optional<QString>(QStringLiteral("video-option-report")));
        QCOMPARE(QApplication::focusWidget(), m_field);
        // The sheet object may outlive its result for a moment, so its removal is polled.
        QTRY_VERIFY(!m_window->findChild<SheetHost*>());
    }

    void enterChoosesTheFocusedTile()
    {
        auto task = SheetHost::showActions(m_field, QString(), videoActions(), kName);
        SheetHost* sheet = shownSheet();
        QVERIFY(sheet);
        // An empty title leaves the label in place but hidden, so looking it up still works.
        QVERIFY(!sheet->findChild<QLabel*>(kName + QStringLiteral("-title"))->isVisible());
        QTRY_COMPARE(QApplication::focusWidget()->objectName(),
                     QStringLiteral("video-option-save"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(runTask(std::move(task)),
                 std::optional<QString>(QStringLiteral("video-option-save")));
    }

    void dismissalsGiveNoResult_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("barrier click") << "barrier";
        QTest::newRow("Esc") << "escape";
        QTest::newRow("Esc on the window") << "escape-window";
        QTest::newRow("back button on the card") << "back-card";
        QTest::newRow("back button on the barrier") << "back-barrier";
    }
    void dismissalsGiveNoResult()
    {
        QFETCH(QString, how);
        BackPressCounter router;
        // Installed before the sheet opens, because Qt calls the latest application filter first.
        // A filter that the sheet adds on opening then gets the press ahead of this counter.
        qApp->installEventFilter(&router);
        auto task =
            SheetHost::showActions(m_field, QStringLiteral("视频操作"), videoActions(), kName);
        SheetHost* sheet = shownSheet();
        QVERIFY(sheet);
        // The Esc case sends its key to the focused widget, which would still be the field behind
        // if this did not wait.
        QTRY_VERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
        const QPoint barrier(10, 10);
        // The card sits at the bottom centre. At 420 wide in a window of 1280 it starts near x =
        // 430, so (10, 10) is barrier.
        QVERIFY(!cardRect(sheet).contains(barrier));
        if (how == QLatin1String("barrier")) {
            QTest::mouseClick(sheet, Qt::LeftButton, {}, barrier);
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (how == QLatin1String("escape-window")) {
            // Sent to the window itself, so the sheet has to react even when the key does not come
            // from inside it.
            QTest::keyClick(m_window, Qt::Key_Escape);
        } else if (how == QLatin1String("back-card")) {
            QTest::mousePress(sheet->card(), Qt::BackButton, {}, QPoint(5, 5));
        } else {
            QTest::mousePress(sheet, Qt::BackButton, {}, barrier);
        }
        QCOMPARE(runTask(std::move(task)), std::optional<QString>());
        // Says something for the two back-button rows: the sheet used up the press and the router
        // never saw it.
        QCOMPARE(router.count, 0);
        QCOMPARE(QApplication::focusWidget(), m_field);

        // With no sheet open, back goes past again.
        QTRY_VERIFY(!m_window->findChild<SheetHost*>());
        // Shows that the counter does work, so the zero above was not just a filter that sees
        // nothing.
        QTest::mousePress(m_window, Qt::BackButton);
        QCOMPARE(router.count, 1);
        qApp->removeEventFilter(&router);
    }

    void backClosesOnlyTheTopSheet()
    {
        auto lower = SheetHost::showActions(m_field, QStringLiteral("更多操作"), videoActions(),
                                            QStringLiteral("lower"));
        SheetHost* lowerSheet = shownSheet(QStringLiteral("lower"));
        QVERIFY(lowerSheet);
        // Opened from inside the lower sheet, so closing it must give the focus back there and not
        // to the field.
        auto upper = SheetHost::showActions(lowerSheet->card(), QStringLiteral("选择举报原因"),
                                            videoActions(), QStringLiteral("upper"));
        SheetHost* upperSheet = shownSheet(QStringLiteral("upper"));
        QVERIFY(upperSheet);

        // This point is barrier for both sheets, so a press that went through the upper one would
        // close the lower one too.
        QTest::mousePress(upperSheet, Qt::BackButton, {}, QPoint(10, 10));
        QCOMPARE(runTask(std::move(upper)), std::optional<QString>());
        QVERIFY(lowerSheet->isVisible());
        QTRY_VERIFY(lowerSheet->isAncestorOf(QApplication::focusWidget()));

        QTest::mousePress(lowerSheet, Qt::BackButton, {}, QPoint(10, 10));
        QCOMPARE(runTask(std::move(lower)), std::optional<QString>());
        QCOMPARE(QApplication::focusWidget(), m_field);
    }

    // A window's resize keeps the overlays in the order they opened (a full-window page opened
    // from a sheet stays over it).
    void aResizeKeepsTheOverlaysInOrder()
    {
        auto lower = SheetHost::showActions(m_field, QStringLiteral("更多操作"), videoActions(),
                                            QStringLiteral("lower"));
        SheetHost* lowerSheet = shownSheet(QStringLiteral("lower"));
        QVERIFY(lowerSheet);
        auto* page = new AppDialog(lowerSheet->card());
        page->open();
        QVERIFY(page->isVisible());
        // Qt keeps sibling widgets in stacking order, the later child on top. Both must be direct
        // children of the window, as indexOf() gives -1 for others.
        const auto above = [this](QWidget* upper, QWidget* under) {
            return m_window->children().indexOf(upper) > m_window->children().indexOf(under);
        };
        QVERIFY(above(page, lowerSheet));
        m_window->resize(480, 800);
        // Waits until the resize has reached the page; checking the order earlier could miss a
        // restacking done in response to it.
        QTRY_COMPARE(page->width(), 480);
        QVERIFY(above(page, lowerSheet));
        m_window->resize(1280, 800);
        QTRY_COMPARE(page->width(), 1280);
        QVERIFY(above(page, lowerSheet));
        // Closed from the top down, the page before the sheet it was opened from.
        page->reject();
        lowerSheet->reject();
        QCOMPARE(runTask(std::move(lower)), std::optional<QString>());
    }

    void cardWidthFollowsTheWindow_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("cardWidth");
        // A wide window gives the card its full 420. At 380 the margins of 16 on both sides leave
        // 380 - 32 = 348.
        QTest::newRow("wide window") << 1280 << 420;
        QTest::newRow("narrow window") << 380 << 348;
    }
    void cardWidthFollowsTheWindow()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, cardWidth);
        m_window->resize(windowWidth, 700);
        auto task =
            SheetHost::showActions(m_field, QStringLiteral("视频操作"), videoActions(), kName);
        SheetHost* sheet = shownSheet();
        QVERIFY(sheet);
        // The window's new size may arrive late, and the card is placed from the size of the
        // sheet.
        QTRY_COMPARE(sheet->size(), m_window->size());
        const QRect card = cardRect(sheet);
        QCOMPARE(card.width(), cardWidth);
        QCOMPARE(card.center().x(), m_window->rect().center().x());
        // QRect::bottom() is the last row inside the rectangle, hence + 1. The card ends 16 above
        // the window's lower edge.
        QCOMPARE(card.bottom() + 1, m_window->height() - 16);
        for (const auto* tile : sheet->findChildren<SheetListTile*>()) {
            // Mapped to the sheet because the card's rectangle is in the sheet's coordinates too.
            const QRect inCard(tile->mapTo(sheet, QPoint(0, 0)), tile->size());
            QVERIFY(card.contains(inCard));
            // The tiles keep 16 clear on both sides: 420 - 32 = 388, or 348 - 32 = 316 in the
            // narrow window.
            QCOMPARE(tile->width(), cardWidth - 32);
        }
        sheet->reject();
        QCOMPARE(runTask(std::move(task)), std::optional<QString>());
    }

    void hostsAnyContentAndItsSnackBars()
    {
        auto* sheet = new SheetHost(m_field, QStringLiteral("page-picker-sheet"));
        auto* input = new QLineEdit;
        input->setObjectName(QStringLiteral("page-picker-input"));
        sheet->addContent(input);
        auto task = sheet->openAndWait();
        QVERIFY(shownSheet(QStringLiteral("page-picker-sheet")));
        QTRY_COMPARE(QApplication::focusWidget(), input);

        showFloatingSnackBar(input, QStringLiteral("请输入页码"));
        SnackBarHost* messenger = SnackBarHost::of(input);
        QVERIFY(messenger && messenger->currentSnackBar());
        // The snack bar belongs to the sheet that holds the input, not to the window behind it.
        QCOMPARE(messenger->hostWidget(), sheet);

        sheet->closeWith(7);
        // The first close decides the result. The second call must neither replace the 7 nor do
        // harm while the sheet is closing.
        sheet->closeWith(8);
        QCOMPARE(runTask(std::move(task)), std::optional<QVariant>(7));
        QCOMPARE(QApplication::focusWidget(), m_field);
    }

    void animatedSheetSlidesInAndOut()
    {
        SheetHost::setAnimationsEnabled(true);
        auto task =
            SheetHost::showActions(m_field, QStringLiteral("视频操作"), videoActions(), kName);
        SheetHost* sheet = shownSheet();
        QVERIFY(sheet);
        // The top of the card once it has settled: window height less the gap of 16 and the card's
        // own height.
        const int resting = m_window->height() - 16 - cardRect(sheet).height();
        // Has to be read right after the sheet appears, while the card is still below its resting
        // place.
        QVERIFY(cardRect(sheet).top() > resting);
        QTRY_COMPARE(cardRect(sheet).top(), resting);
        QTRY_VERIFY(!sheet->graphicsEffect());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Esc only begins the way out: the sheet stays visible while it slides, and the task
        // finishes later.
        QVERIFY(sheet->isVisible());
        QCOMPARE(runTask(std::move(task)), std::optional<QString>());
        QCOMPARE(QApplication::focusWidget(), m_field);
    }

    void coversItsContextAloneWhenAsked()
    {
        // With animations on, an entrance replayed by the hide and show below would be noticed.
        SheetHost::setAnimationsEnabled(true);
        auto* panel = new QWidget(m_window);
        panel->setGeometry(100, 50, 600, 500);
        panel->show();
        // Cover::parent makes the sheet a child of the panel and as large as it, where other
        // sheets in these tests fill the window.
        auto* sheet = new SheetHost(panel, kName, SheetHost::Cover::parent);
        sheet->addAction(videoActions().first());
        auto task = sheet->openAndWait();
        QVERIFY(shownSheet());
        QCOMPARE(sheet->parentWidget(), panel);
        QCOMPARE(sheet->geometry(), panel->rect());
        // The card's place is recorded only after the entrance is over; taken earlier, it would be
        // a point along the slide.
        QTRY_VERIFY(!sheet->graphicsEffect());
        const QRect open = cardRect(sheet);
        QCOMPARE(open.bottom() + 1, panel->height() - 16);

        // Hidden with its context and shown again: still open, in place at once.
        panel->hide();
        panel->show();
        // Compared directly and not polled, since a sheet that slid in again would also end up in
        // the right place.
        QVERIFY(sheet->isVisible());
        QVERIFY(!sheet->graphicsEffect());
        QCOMPARE(cardRect(sheet), open);

        sheet->closeWith(QStringLiteral("video-option-save"));
        QCOMPARE(runTask(std::move(task)),
                 std::optional<QVariant>(QStringLiteral("video-option-save")));
    }

    void cardCanTakeAShareOfTheWindow_data()
    {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<int>("cardHeight");
        // 0.55 of 800 is 440. At 400 the share is 220, so the floor of 280 applies. At 250 even
        // the floor does not fit, and the card gets the 222 there is room for.
        QTest::newRow("share") << 800 << 440;
        QTest::newRow("at least the floor") << 400 << 280;
        QTest::newRow("floor above the room") << 250 << 222;
    }
    void cardCanTakeAShareOfTheWindow()
    {
        QFETCH(int, windowHeight);
        QFETCH(int, cardHeight);
        SheetHost::Frame frame;
        frame.maxWidth = 560;
        frame.heightFactor = 0.55;
        frame.minHeight = 280;
        // The content's own height does not count.
        const QRect card = SheetHost::restingCardGeometry(frame, QSize(1280, windowHeight), 90);
        QCOMPARE(card.height(), cardHeight);
        QCOMPARE(card.width(), 560);
        QCOMPARE(card.bottom() + 1, windowHeight - 16);
    }

    // The card over the barrier with its shadow beside it; once the card shrinks, the window
    // shows the barrier again where the card was.
    void paintsTheCardOverTheBarrierAndRepaintsWhereItWas()
    {
        QWidget window;
        window.setAutoFillBackground(true);
        // A known white background makes the barrier's tint measurable.
        window.setPalette(QPalette(Qt::white));
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* sheet = new SheetHost(&window, QStringLiteral("painted"));
        sheet->addContent(new QLabel(QStringLiteral("内容")), 1);
        SheetHost::Frame frame;
        frame.maxWidth = 600;
        frame.heightFactor = 0.8;
        sheet->setFrame(frame);
        sheet->open();
        QTRY_VERIFY(sheet->isVisible());
        // Reads the pixels the window really shows. QWidget::grab() would paint everything anew
        // and so hide leftovers of the old card. The pending events run first so that layout and
        // painting are done.
        const auto shot = [&window] {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            return window.screen()->grabWindow(window.winId()).toImage();
        };
        const QRect before = cardRect(sheet);
        const QImage first = shot();
        const QRgb barrier = first.pixel(4, 4);
        const QRgb card = first.pixel(before.center());
        QVERIFY(barrier != QColor(Qt::white).rgb());
        QVERIFY(card != barrier);
        // A point inside the tall card but outside the short one. By its share the card is 480
        // high with its top at 600 - 16 - 480 = 104, so this is y = 144; at 0.4 it is 240 high and
        // its top is at 344.
        const QPoint abovePlace(before.center().x(), before.top() + 40);
        QCOMPARE(first.pixel(abovePlace), card);
        // The shadow darkens the barrier just above the card; the rounded corner leaves it out.
        QVERIFY(qGray(first.pixel(before.center().x(), before.top() - 2)) < qGray(barrier));
        QVERIFY(first.pixel(before.topLeft()) != card);

        frame.heightFactor = 0.4;
        sheet->setFrame(frame);
        const QRect after = cardRect(sheet);
        QVERIFY(after.top() > abovePlace.y() + 20);
        const QImage second = shot();
        QCOMPARE(second.pixel(abovePlace), barrier);
        QCOMPARE(second.pixel(after.center()), card);
        // Just inside the left edge at mid-height, away from the rounded corners, so the shrunken
        // card is seen painted to its side.
        QCOMPARE(second.pixel(after.left() + 2, after.center().y()), card);
        sheet->reject();
    }

    void coloursComeFromTheTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void coloursComeFromTheTheme()
    {
        QFETCH(bool, dark);
        const auto theme = std::make_shared<AppTheme>(
            buildAppTheme({}, dark ? Brightness::dark : Brightness::light));
        // Set on the window before the sheet is opened, so the sheet has to find the theme through
        // its context.
        PelorandThemeContext::setTheme(m_window, theme);
        auto task =
            SheetHost::showActions(m_field, QStringLiteral("视频操作"), videoActions(), kName);
        SheetHost* sheet = shownSheet();
        QVERIFY(sheet);
        const QImage shot = sheet->grab().toImage();
        const QRect card = cardRect(sheet);
        // Inside the card, left of the handle: the card's own colour.
        const QColor cardColor = shot.pixelColor(card.left() + 40, card.top() + 8);
        QCOMPARE(cardColor.rgb(), theme->colorScheme.surfaceContainerLow.rgb());
        const auto* save = sheet->findChild<SheetListTile*>(QStringLiteral("video-option-save"));
        // Taken near the tile's upper right and mapped to the sheet, since the image is in the
        // sheet's coordinates.
        const QPoint tileCorner = save->mapTo(sheet, QPoint(save->width() - 24, 6));
        QCOMPARE(shot.pixelColor(tileCorner).rgb(),
                 theme->colorScheme.surfaceContainerHighest.rgb());
        sheet->reject();
        // The result does not matter here, but the task is run to its end before cleanup() deletes
        // the window.
        runTask(std::move(task));
    }
};

QTEST_MAIN(TestSheetHost)
#include "test_sheet_host.moc"
