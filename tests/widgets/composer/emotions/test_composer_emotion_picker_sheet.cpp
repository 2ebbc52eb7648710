/*
 * Drives the emotion picker sheet with real widgets and a catalog controller fed from strings.
 * Some tests open the sheet from the composer toolbar in a shown window, the others build it
 * directly over the catalog. Tests that need categories of their own replace the catalog before
 * any widget is built on it, since the widgets are handed that same object. Widgets are looked up
 * by object name, in which place 0 is the favourites and the catalog's own categories start at 1.
 * Results that arrive through the event loop, such as picture states, are polled for, while the
 * effects of a click or a scroll are mostly checked at once.
 */
#include "services/composer/composer_emotion_cache_manager.h"
#include "support/task_runner.h"
#include "support/try_hang_guard.h"
#include "userdata/favorite_emotion_store.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/composer_emotion_catalog_controller.h"
#include "viewModels/composer/composer_emotion_picker_view_model.h"
#include "widgets/common/sheet_host.h"
#include "widgets/composer/emotions/composer_emotion_picker_sheet.h"
#include "widgets/composer/emotions/emotion_category_strip.h"
#include "widgets/composer/emotions/emotion_grid.h"
#include "widgets/composer/emotions/emotion_grid_tile.h"
#include "widgets/composer/emotions/emotion_image.h"
#include "widgets/composer/toolbar/quill_composer_toolbar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

class TestComposerEmotionPickerSheet final : public QObject {
    Q_OBJECT

private:
    // Root of the favourites store and of the picture paths the tests make up. cleanup() leaves it
    // in place, and the next init() replaces it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Toolbars and sheets are given this object by pointer or reference, so it must not be
    // replaced while one of them lives. The tests keep their widgets as locals, which are gone
    // before cleanup() runs.
    std::unique_ptr<ComposerEmotionCatalogController> m_catalog;

    // Replaces the catalog without loading it; a caller that needs the categories runs
    // ensureInitialized() itself. With empty text the loader stays default-constructed, and the
    // tests then meet the built-in categories.
    void makeCatalog(const QByteArray& text = {})
    {
        const QString root = m_dir->path();
        ComposerEmotionCatalogController::TextLoader loader;
        if (!text.isEmpty()) {
            // The lambda takes the text by copy because the loader outlives this call. A coroutine
            // lambda's captures live in the closure and not in the coroutine frame, so the stored
            // loader must stay alive while a load runs.
            loader = [text](QString) -> QCoro::Task<QByteArray> { co_return text; };
        }
        m_catalog = std::make_unique<ComposerEmotionCatalogController>(
            loader, ComposerEmotionCatalogController::TextLoader(),
            std::make_shared<FavoriteEmotionStore>([root] { return root; },
                                                   [] {
                                                       // The store's clock stands still, so the time it is
                                                       // given is the same in each run.
                                                       return QDateTime::fromMSecsSinceEpoch(
                                                           1'700'000'000'000, QTimeZone::utc());
                                                   }));
    }

    // A catalogue of ten categories of one picture each, after "收藏".
    void makeTenCategories()
    {
        // Builds c0 to c9. With the favourites at place 0 they take places 1 to 10, so the chip
        // "composer-emotion-category-10" belongs to c9.
        QStringList categories;
        for (int i = 0; i < 10; ++i) {
            categories.append(
                QStringLiteral(
                    R"({"category":"c%1","emotions":[{"url":"https:\/\/e.example/x.png"}]})")
                    .arg(i));
        }
        const QByteArray text =
            QStringLiteral(R"({"categories":[%1)").arg(categories.join(QLatin1Char(','))).toUtf8();
        // The text so far ends inside the array, after the last category; the two characters added
        // here close the array and the object.
        makeCatalog(text + "]}");
        runTask(m_catalog->ensureInitialized());
    }

    // Two categories of 60 pictures (files that do not exist: no network, the fallback shows),
    // titled "<category>-<index>".
    void makeTwoLargeCategories()
    {
        // The categories are c0 and c1 but stand at places 1 and 2, so the picture titled "0-59"
        // is tile 59 of "composer-emotion-grid-1".
        QStringList categories;
        for (int c = 0; c < 2; ++c) {
            QStringList emotions;
            for (int i = 0; i < 60; ++i) {
                // Each arg() call fills the lowest-numbered marker left, at both places where it
                // occurs. The path goes in last, so a percent sign in it cannot be taken for a
                // marker.
                emotions.append(
                    QStringLiteral(R"({"id":"%1-%2","title":"%1-%2","url":"%3"})")
                        .arg(c)
                        .arg(i)
                        .arg(m_dir->filePath(QStringLiteral("none-%1-%2.png").arg(c).arg(i))));
            }
            categories.append(QStringLiteral(R"({"category":"c%1","emotions":[%2]})")
                                  .arg(c)
                                  .arg(emotions.join(QLatin1Char(','))));
        }
        makeCatalog(QStringLiteral(R"({"categories":[%1]})")
                        .arg(categories.join(QLatin1Char(',')))
                        .toUtf8());
        runTask(m_catalog->ensureInitialized());
    }

    // The composer's toolbar over the document at the top of the window, shown.
    QuillComposerToolbar* showToolbar(QWidget& window, ComposerDocumentController& document)
    {
        auto* column = new QVBoxLayout(&window);
        // The toolbar keeps working on the document it is given here, so callers declare the
        // document before the window: locals are destroyed in reverse order, and the toolbar goes
        // first, with its window.
        auto* toolbar = new QuillComposerToolbar(&document, {[] {}, [] {}, {}, [] {}, {}, {}},
                                                 nullptr, m_catalog.get(), &window);
        column->addWidget(toolbar);
        column->addStretch(1);
        // The first test relies on this height: half of 700 is the 350 it expects of the picker.
        window.resize(900, 700);
        window.show();
        return toolbar;
    }

    // Opens the picker from the composer's toolbar in the window; its sheet, once shown.
    static ComposerEmotionPickerSheet* openPicker(QWidget& window, QuillComposerToolbar* toolbar)
    {
        toolbar->findChild<QAbstractButton*>(QStringLiteral("composer-toolbar-emotion-button"))
            ->click();
        ComposerEmotionPickerSheet* sheet = nullptr;
        // The click only starts the opening. qWaitFor runs the event loop between polls, and each
        // poll looks the sheet up again, so the pointer stays null until the sheet exists.
        const bool shown = QTest::qWaitFor(
            [&] {
                sheet = window.findChild<ComposerEmotionPickerSheet*>(
                    QStringLiteral("composer-emotion-picker-sheet"));
                return sheet && sheet->grid() && sheet->grid()->isVisible();
            },
            kTryHangGuardMs);
        // A timeout gives null even when a sheet was found whose grid never showed. Callers check
        // the result themselves, because QVERIFY returns without a value and cannot be used in a
        // function that returns a pointer.
        return shown ? sheet : nullptr;
    }

private Q_SLOTS:
    // A static switch, set once before the first test. Without animations, checks of place and
    // size need not wait for a sheet to finish moving.
    void initTestCase() { SheetHost::setAnimationsEnabled(false); }

    // A new directory for each test keeps stored favourites from reaching the next one. It has to
    // exist before makeCatalog(), which reads its path.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        makeCatalog();
    }

    // Runs after a failed test too. The catalog goes first, so that the next init() does not
    // remove the directory while a store still points at it.
    void cleanup() { m_catalog.reset(); }

    void theToolbarInsertsEachTappedEmotion()
    {
        ComposerDocumentController document;
        QWidget window;
        QuillComposerToolbar* toolbar = showToolbar(window, document);

        toolbar->findChild<QAbstractButton*>(QStringLiteral("composer-toolbar-emotion-button"))
            ->click();
        QWidget* sheet = nullptr;
        // The assignment sits inside the condition so that each retry searches again; a pointer
        // fetched once beforehand would stay null.
        QTRY_VERIFY((sheet = window.findChild<QWidget*>(
                         QStringLiteral("composer-emotion-picker-sheet"))) != nullptr);
        // No favourites: the first built-in category.
        QAbstractButton* tile = nullptr;
        // The name ends in the category's place and the tile's index: 1-0 is the first picture of
        // the first category after the favourites.
        QTRY_VERIFY((tile = sheet->findChild<QAbstractButton*>(
                         QStringLiteral("composer-emotion-item-1-0"))) != nullptr);
        QTRY_VERIFY(tile->isVisible());
        // The sheet takes half the window's height.
        QVERIFY(qAbs(sheet->window()
                         ->findChild<QWidget*>(QStringLiteral("composer-emotion-picker"))
                         ->height() -
                     350) <= 2);
        // Two taps must give two embeds, and the sheet must stay open after them, so that several
        // emotions can be put in one after another.
        tile->click();
        tile->click();
        QCOMPARE(document.embeds().size(), std::size_t(2));
        QVERIFY(sheet->isVisible());
        // The picture is loaded through the event loop, so its state is polled for. The cast rests
        // on the object name, which belongs to a grid tile.
        QTRY_COMPARE(static_cast<EmotionGridTile*>(tile)->picture()->state(),
                     EmotionImage::State::Shown);
    }

    // Tiles are built for the rows in view and reused as the grid scrolls and between
    // categories; each always shows, names and inserts the emotion at its place.
    void theGridReusesItsTilesAsItScrollsAndSwitches()
    {
        // Takes the place of the catalog init() made, before the toolbar is given a pointer to it.
        makeTwoLargeCategories();
        ComposerDocumentController document;
        QWidget window;
        QuillComposerToolbar* toolbar = showToolbar(window, document);
        ComposerEmotionPickerSheet* sheet = openPicker(window, toolbar);
        QVERIFY(sheet);
        QList<ComposerEmotion> chosen;
        connect(sheet, &ComposerEmotionPickerSheet::emotionSelected, sheet,
                [&chosen](const ComposerEmotion& emotion) { chosen.append(emotion); });
        EmotionGrid* grid = sheet->grid();
        QCOMPARE(grid->objectName(), QStringLiteral("composer-emotion-grid-1"));
        // Checks the tiles now in use against the place each one claims in its object name. It
        // runs after each scroll or switch, because a reused tile that kept its old name, tip or
        // position would otherwise go unnoticed.
        const auto checkTiles = [grid](int category) {
            const QList<EmotionGridTile*> tiles = grid->tiles();
            QVERIFY(!tiles.isEmpty());
            // A category has 60 pictures, so fewer tiles than that shows that only part of it was
            // built.
            QVERIFY(tiles.size() < 60);
            for (EmotionGridTile* tile : tiles) {
                // "composer-emotion-item-1-59" splits into five parts; part 3 is the category's
                // place, 1, and part 4 the index, 59.
                const QStringList parts = tile->objectName().split(QLatin1Char('-'));
                QCOMPARE(parts.size(), 5);
                QCOMPARE(parts.at(3), QString::number(category));
                const int index = parts.at(4).toInt();
                QCOMPARE(grid->tileAt(index), tile);
                // Titles count the catalog's categories from 0 while the grid counts from 1 after
                // the favourites, so tile 1 of category 2 has the tip "1-1".
                QCOMPARE(tile->toolTip(), QStringLiteral("%1-%2").arg(category - 1).arg(index));
                // The division comes first and drops the remainder, which gives the row. With 8
                // columns, index 17 would be in row 2, so its top is two tile heights plus two
                // gaps.
                QCOMPARE(tile->geometry().top(),
                         index / grid->columnCount() * (tile->height() + EmotionGrid::kGap));
            }
        };
        checkTiles(1);
        // tileAt() gives null for a place that has no tile at present, so this pair shows which
        // end of the category is in view.
        QVERIFY(grid->tileAt(0) && !grid->tileAt(59));
        // Taken before the first scroll, so the later comparison covers both the scroll to the end
        // and the change of category: neither may add or drop a tile.
        const QList<EmotionGridTile*> built = grid->findChildren<EmotionGridTile*>();

        QScrollBar* bar = grid->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // No events are processed between this and the check, so the grid has to move its tiles
        // within the scroll itself.
        bar->setValue(bar->maximum());
        checkTiles(1);
        QVERIFY(!grid->tileAt(0) && grid->tileAt(59));
        grid->tileAt(59)->click();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).title, QStringLiteral("0-59"));

        // The grid stands at its end here, so the scroll value of 0 checked below shows that a
        // change of category goes back to the top.
        sheet->findChild<QAbstractButton*>(QStringLiteral("composer-emotion-category-2"))->click();
        QCOMPARE(grid->objectName(), QStringLiteral("composer-emotion-grid-2"));
        QCOMPARE(bar->value(), 0);
        checkTiles(2);
        // No tile was made for the other category, and its pictures load.
        QCOMPARE(grid->findChildren<EmotionGridTile*>(), built);
        // The files do not exist, so Fallback is where each load ends. The same tiles take new
        // pictures at each switch, so the state is awaited again after going back and forth.
        QTRY_COMPARE(grid->tileAt(0)->picture()->state(), EmotionImage::State::Fallback);
        sheet->findChild<QAbstractButton*>(QStringLiteral("composer-emotion-category-1"))->click();
        QTRY_COMPARE(grid->tileAt(0)->picture()->state(), EmotionImage::State::Fallback);
        sheet->findChild<QAbstractButton*>(QStringLiteral("composer-emotion-category-2"))->click();
        QTRY_COMPARE(grid->tileAt(0)->picture()->state(), EmotionImage::State::Fallback);
        grid->tileAt(1)->click();
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.at(1).title, QStringLiteral("1-1"));
    }

    // The grid paints the card's colour itself: a scroll step repaints neither the card nor
    // the window behind the grid.
    void aScrollStepLeavesTheCardBehindTheGridUnpainted()
    {
        // Sixty pictures overflow the sheet, which gives the grid something to scroll.
        makeTwoLargeCategories();
        ComposerDocumentController document;
        QWidget window;
        QuillComposerToolbar* toolbar = showToolbar(window, document);
        ComposerEmotionPickerSheet* sheet = openPicker(window, toolbar);
        QVERIFY(sheet);
        EmotionGrid* grid = sheet->grid();
        auto* host = window.findChild<SheetHost*>(QStringLiteral("composer-emotion-picker-host"));
        QVERIFY(host);
        // The first paints must be over before the filter goes in, or the card's opening paint
        // would count as one caused by the scroll.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();

        // Adds up the region painted on the host and counts the paints of the scrolled body. It is
        // declared after the window and so destroyed first; Qt drops an event filter that has been
        // destroyed.
        struct PaintWatch final : QObject {
            QWidget* host = nullptr;
            QWidget* body = nullptr;
            QRegion hostPainted;
            int bodyPaints = 0;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Paint) {
                    if (watched == host) {
                        hostPainted += static_cast<QPaintEvent*>(event)->region();
                    } else if (watched == body) {
                        ++bodyPaints;
                    }
                }
                // False passes the event on, so both widgets still paint as usual.
                return false;
            }
        } watch;
        watch.host = host;
        watch.body = grid->widget();
        host->installEventFilter(&watch);
        grid->widget()->installEventFilter(&watch);
        grid->verticalScrollBar()->setValue(40);
        // Waiting for the body's paint shows that the scroll has reached the screen. Without it
        // the check below could pass merely because nothing had been painted yet.
        QTRY_VERIFY(watch.bodyPaints > 0);
        // Paint regions are in the coordinates of the widget painted, so the viewport is mapped
        // into the host's. Painting elsewhere on the card is allowed.
        const QRect underGrid(grid->viewport()->mapTo(host, QPoint()), grid->viewport()->size());
        QVERIFY2(!watch.hostPainted.intersects(underGrid),
                 qPrintable(QStringLiteral("the card repainted under the grid")));
    }

    void managesFavouritesWithAHeldDeletion()
    {
        // The three favourites are added to a loaded catalog before the sheet exists, so the sheet
        // opens with them in place 0.
        runTask(m_catalog->ensureInitialized());
        for (int i = 0; i < 3; ++i) {
            runTask(
                m_catalog->addFavoriteImageUrl(QStringLiteral("https://e.example/%1.png").arg(i)));
        }
        ComposerEmotionPickerSheet sheet(*m_catalog);
        sheet.resize(600, 420);
        sheet.show();
        // The names share a beginning: "-button" finds "favorite-emotion-manage-button" and
        // "-cancel-button" finds "favorite-emotion-manage-cancel-button".
        const auto button = [&sheet](const char* name) {
            return sheet.findChild<QPushButton*>(QLatin1String("favorite-emotion-manage") +
                                                 QLatin1String(name));
        };
        QVERIFY(button("-button")->isVisible());
        QVERIFY(button("-button")->isEnabled());
        button("-button")->click();
        QVERIFY(button("-cancel-button")->isVisible());
        // Nothing is selected on entering the managing mode, so there is nothing to delete yet.
        QVERIFY(!button("-delete-button")->isEnabled());
        button("-select-all-button")->click();
        QCOMPARE(button("-select-all-button")->text(), QStringLiteral("取消全选"));
        QCOMPARE(button("-delete-button")->text(), QStringLiteral("删除（3）"));
        auto* tile = sheet.findChild<EmotionGridTile*>(QStringLiteral("composer-emotion-item-0-0"));
        QVERIFY(tile && tile->isSelectedTile());
        // While managing, a tap on a tile flips its selection instead of choosing the emotion: 3
        // selected less this one leaves 2, and the label follows.
        tile->click();
        QCOMPARE(button("-delete-button")->text(), QStringLiteral("删除（2）"));

        // The deletion ends only in the event loop. The checks up to the next QTRY run no events,
        // so they see it still under way, with all three buttons disabled.
        button("-delete-button")->click();
        QVERIFY(sheet.viewModel().isDeleting());
        QVERIFY(!button("-delete-button")->isEnabled());
        QVERIFY(!button("-cancel-button")->isEnabled());
        QVERIFY(!button("-select-all-button")->isEnabled());
        // click() does nothing on a disabled button, so a second press cannot start another
        // deletion.
        button("-delete-button")->click();
        QTRY_VERIFY(!sheet.viewModel().isDeleting());
        // Three favourites less the two selected leave one. The managing mode stays on and the
        // selection is empty again.
        QCOMPARE(m_catalog->catalog().categories.at(0).emotions.size(), 1);
        QVERIFY(sheet.viewModel().isManaging());
        QCOMPARE(button("-delete-button")->text(), QStringLiteral("删除（0）"));
    }

    void localPicturesFollowTheLocalFileRule()
    {
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        const QString onDisk = m_dir->filePath(QStringLiteral("on-disk.png"));
        QVERIFY(picture.save(onDisk));
        const QString catalog =
            QStringLiteral(
                R"({"categories":[{"emotions":[{"url":"%1"},{"url":"%2"},{"url":"\\\\host\\share\\a.png"},{"url":"file:\/\/host/share/b.png"}]}]})")
                .arg(onDisk, m_dir->filePath(QStringLiteral("missing.png")));
        makeCatalog(catalog.toUtf8());
        runTask(m_catalog->ensureInitialized());
        ComposerEmotionPickerSheet sheet(*m_catalog);
        sheet.resize(600, 420);
        sheet.show();
        // Gives Idle while the tile is not built yet, so the polls below go on instead of using a
        // null pointer.
        const auto stateOf = [&sheet](int i) {
            auto* tile = sheet.findChild<EmotionGridTile*>(
                QStringLiteral("composer-emotion-item-1-%1").arg(i));
            return tile ? tile->picture()->state() : EmotionImage::State::Idle;
        };
        QTRY_COMPARE(stateOf(0), EmotionImage::State::Shown);
        QTRY_COMPARE(stateOf(1), EmotionImage::State::Fallback);
        QTRY_COMPARE(stateOf(2), EmotionImage::State::Fallback);
        QTRY_COMPARE(stateOf(3), EmotionImage::State::Fallback);
    }

    void tenCategoriesShowArrowButtons()
    {
        makeTenCategories();
        ComposerEmotionPickerSheet sheet(*m_catalog);
        // At this width the row of eleven chips, the favourites and ten categories, does not fit,
        // which is what brings up the arrows.
        sheet.resize(632, 420);
        sheet.show();
        auto* left =
            sheet.findChild<QToolButton*>(QStringLiteral("composer-emotion-category-scroll-left"));
        auto* right =
            sheet.findChild<QToolButton*>(QStringLiteral("composer-emotion-category-scroll-right"));
        QTRY_VERIFY(left->isVisible() && right->isVisible());
        // The strip starts at its left end, so only the way right is open.
        QTRY_VERIFY(!left->isEnabled() && right->isEnabled());
        // Choosing the last category brings its chip into view.
        sheet.findChild<QAbstractButton*>(QStringLiteral("composer-emotion-category-10"))->click();
        // The choice takes effect with the click, while the strip's scrolling is waited for.
        QCOMPARE(sheet.viewModel().shownIndex(), 10);
        QTRY_VERIFY(left->isEnabled() && !right->isEnabled());
    }

    // A press that moves sideways drags the strip and chooses nothing; a press that barely
    // moves is still a tap.
    void theStripDragsSidewaysAndATapStillChooses()
    {
        makeTenCategories();
        ComposerEmotionPickerSheet sheet(*m_catalog);
        sheet.resize(632, 420);
        sheet.show();
        auto* strip = sheet.findChild<EmotionCategoryStrip*>(
            QStringLiteral("composer-emotion-category-strip"));
        QScrollBar* bar = strip->scrollArea()->horizontalScrollBar();
        // The drag below goes 250 pixels; with a shorter range the bar would stop early and the
        // exact values could not be compared.
        QTRY_VERIFY(bar->maximum() > 300);
        const std::optional<int> shown = sheet.viewModel().shownIndex();
        QCOMPARE(bar->value(), 0);
        auto* chip =
            sheet.findChild<QAbstractButton*>(QStringLiteral("composer-emotion-category-2"));
        QSignalSpy taps(chip, &QAbstractButton::clicked);
        const QPoint centre = chip->rect().center();
        // The chip moves with the row it drags; the mouse's screen position does not.
        QPoint origin;
        // Sends the event straight to the chip. The screen position is built from the chip's place
        // at the press, not its present one, as the drag itself moves the chip and would otherwise
        // shift the mouse with it.
        const auto send = [chip, &origin](QEvent::Type type, QPoint at) {
            if (type == QEvent::MouseButtonPress) {
                origin = chip->mapToGlobal(QPoint());
            }
            // The buttons still held: none once the left one is released. A move names no button
            // of its own but reports the left one as held, as Qt does for real mouse moves.
            const Qt::MouseButtons held =
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, at, origin + at,
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                              Qt::NoModifier);
            QApplication::sendEvent(chip, &event);
        };

        send(QEvent::MouseButtonPress, centre);
        send(QEvent::MouseMove, centre - QPoint(60, 0));
        QCOMPARE(bar->value(), 60);
        // The distance counts from the press, not from the move before: the bar stands at 250, not
        // at 60 + 250 = 310.
        send(QEvent::MouseMove, centre - QPoint(250, 0));
        QCOMPARE(bar->value(), 250);
        send(QEvent::MouseButtonRelease, centre - QPoint(250, 0));
        QCOMPARE(taps.count(), 0);
        QCOMPARE(sheet.viewModel().shownIndex(), shown);

        // Dragged back past its start, the row stops there.
        send(QEvent::MouseButtonPress, chip->rect().center());
        // From 250, a drag of 900 to the right would lead to -650, so the bar stops at its
        // minimum, 0.
        send(QEvent::MouseMove, chip->rect().center() + QPoint(900, 0));
        QCOMPARE(bar->value(), 0);
        send(QEvent::MouseButtonRelease, chip->rect().center() + QPoint(900, 0));
        QCOMPARE(taps.count(), 0);

        send(QEvent::MouseButtonPress, chip->rect().center());
        // One pixel is too little to start a drag, so the release counts as a click: the chip's
        // category is chosen and the row has not moved.
        send(QEvent::MouseMove, chip->rect().center() + QPoint(1, 0));
        send(QEvent::MouseButtonRelease, chip->rect().center() + QPoint(1, 0));
        QCOMPARE(taps.count(), 1);
        QCOMPARE(sheet.viewModel().shownIndex(), std::optional(2));
        QCOMPARE(bar->value(), 0);
    }
};

// Supplies main() with the application object. The .moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestComposerEmotionPickerSheet)
#include "test_composer_emotion_picker_sheet.moc"
