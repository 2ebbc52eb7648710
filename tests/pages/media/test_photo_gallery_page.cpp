/*
 * Exercises the photo gallery page inside a plain window, with pictures served by a fake forum and
 * saves written to a temporary folder. init() builds the services and the window anew for each
 * test, open() puts a page into the window, and small finders reach its widgets by object name.
 * Two gates decide when work ends: the stall gate holds /stalled.png, and the catalogue gate holds
 * the emotion catalogue that adding a favourite waits for. Tests read the busy state while a gate
 * is closed, then open it and read the result. cleanup() opens both, however the test ended.
 */
#include "pages/media/photo_gallery_page.h"
#include "services/media/image_loader.h"
#include "support/fake_answer_gate.h"
#include "support/fake_image_routes.h"
#include "support/media_save_environment.h"
#include "support/task_runner.h"
#include "viewModels/media/media_save_view_model.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/media/gallery_action_button.h"
#include "widgets/media/photo_gallery_pager.h"
#include "widgets/media/zoomable_image_view.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kCatalogue =
    R"({"categories": [{"category": "默认", "emotions": [{"id": "1", "title": "笑",
        "url": "https://emotions.vizu.test/smile.png"}]}]})";

// The catalogue text, once the gate opens.
QCoro::Task<QByteArray> heldCatalogue(std::shared_ptr<FakeAnswerGate> gate)
{
    // The flag is checked first because a signal sent before the await would be missed, and a call
    // made after the release would wait for ever. The gate is taken by value as a shared pointer,
    // so it lives as long as the suspended coroutine.
    if (!gate->isReleased()) {
        co_await qCoro(gate.get(), &FakeAnswerGate::released);
    }
    co_return kCatalogue;
}

} // namespace

// The forum runs for the whole class, while the other members are replaced in init(). Test slots
// open a page themselves, as each needs other pictures and save addresses.
class TestPhotoGalleryPage final : public QObject {
    Q_OBJECT

    FakeForumFixture m_forum;
    FakeImageRoutes m_images;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared with the catalogue function given to m_media, so a held answer keeps its gate even
    // when this member is replaced.
    std::shared_ptr<FakeAnswerGate> m_catalogueGate;
    // Lent to the context of m_media as a raw pointer, so it has to outlive it: cleanup() drops
    // m_media, and the loader is replaced no sooner than the next init().
    std::unique_ptr<ImageLoader> m_loader;
    std::unique_ptr<MediaSaveEnvironment> m_media;
    // Owns the page and the snack bar host as its children; resetting it deletes both.
    std::unique_ptr<QWidget> m_window;
    // Does not own the page. It turns null when the page is deleted, by the window or by a test.
    QPointer<PhotoGalleryPage> m_page;

    QString saveFolder() const { return m_dir->filePath(u"saved"_s); }

    // The name sets apart pictures of the same size, so that the pages of one gallery have
    // different addresses.
    QString png(int width, int height, const QString& name = {}) const
    {
        return m_images.generatedUrl(QSize(width, height), u"png"_s, name).toString();
    }

    // saves runs parallel to images: page i shows images[i], while its save and favourite buttons
    // use saves[i]. The page has no layout around it, so it is given the window's size by hand.
    void open(QStringList images, int initialIndex = 0,
              std::optional<QStringList> saves = std::nullopt)
    {
        PhotoGalleryRouteData data;
        data.imageUrls = std::move(images);
        data.initialIndex = initialIndex;
        data.saveImageUrls = std::move(saves);
        m_page = new PhotoGalleryPage(m_media->context, data, m_window.get());
        m_page->resize(m_window->size());
        m_page->show();
    }

    // Null when the window has no such child; tests use that as proof that a page of the gallery
    // does not exist.
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return m_window->findChild<T*>(name);
    }

    QString counter() const { return find<QLabel>(u"photo-gallery-counter"_s)->text(); }
    GalleryActionButton* saveButton() const
    {
        return find<GalleryActionButton>(u"photo-gallery-save-button"_s);
    }
    GalleryActionButton* favoriteButton() const
    {
        return find<GalleryActionButton>(u"photo-gallery-add-favorite-button"_s);
    }
    ZoomableImageView* image(int index) const
    {
        return find<ZoomableImageView>(u"photo-gallery-image-"_s + QString::number(index));
    }

    QString snackText() const
    {
        const SnackBarHost* host = SnackBarHost::of(m_window.get());
        return host && host->currentSnackBar() ? host->currentSnackBar()->message() : QString();
    }

    // Qt counts wheel angles in eighths of a degree, so 120 is one notch of a common mouse. The
    // pixel delta is left empty, and the receiver has to go by the angle.
    void wheel(QWidget* target, QPoint at, int angle)
    {
        QWheelEvent event(at, target->mapToGlobal(at), {}, QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_forum.reset();
        m_images = registerFakeImageRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_loader = std::make_unique<ImageLoader>(m_forum.endpoints());
        // A new gate for every test, since a released one stays open and would hold nothing back.
        m_catalogueGate = std::make_shared<FakeAnswerGate>();
        m_media = std::make_unique<MediaSaveEnvironment>(
            m_forum, m_dir->path(),
            [gate = m_catalogueGate](QString) { return heldCatalogue(gate); });
        // Set before a page is opened, so that saves land in the temporary folder.
        runTask(m_media->settings.updateImageSaveDirectoryPath(saveFolder()));
        m_media->context.provideValue<ImageLoader>(m_loader.get(), u"ImageLoader"_s);

        m_window = std::make_unique<QWidget>();
        // The numbers in the zoom, drag and drawing tests rest on this size.
        m_window->resize(640, 480);
        // The window owns the host as its parent, and snackText() finds it through the window.
        new SnackBarHost(m_window.get());
        m_window->show();
        // Focus and painting, which some tests wait for, need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Runs after a failed test too, so the gates are opened here even when the test stopped before
    // doing so, and held work can go on. The window goes before m_media because the page in it was
    // built on that context. The last call lets queued events run before the next test.
    void cleanup()
    {
        m_images.stallGate->release();
        m_catalogueGate->release();
        m_window.reset();
        m_media.reset();
        QCoreApplication::processEvents();
    }

    void arrowKeysTurnThePagesAndTheCounterFollows()
    {
        open({png(80, 60, u"a"_s), png(80, 60, u"b"_s), png(80, 60, u"c"_s)});
        auto* pager = find<PhotoGalleryPager>(u"photo-gallery-pager"_s);
        // The page must take the focus by itself, so that the arrow keys work without a click
        // first.
        QTRY_VERIFY(pager->hasFocus());
        QCOMPARE(counter(), u"1 / 3"_s);
        QTest::keyClick(pager, Qt::Key_Left); // nothing before the first
        QCOMPARE(counter(), u"1 / 3"_s);
        // The counter is read at once, with no polling: it has to follow the key press and not the
        // end of a slide.
        QTest::keyClick(pager, Qt::Key_Right);
        QCOMPARE(counter(), u"2 / 3"_s);
        QCOMPARE(m_page->currentIndex(), 1);
        QTest::keyClick(pager, Qt::Key_Right);
        QTest::keyClick(pager, Qt::Key_Right); // nothing after the last
        QCOMPARE(counter(), u"3 / 3"_s);
        // Only the page and its neighbour exist.
        QVERIFY(!image(0));
        QVERIFY(image(1) && image(2));

        // The arrows work with the focus on a button too.
        saveButton()->setFocus();
        QTest::keyClick(saveButton(), Qt::Key_Left);
        QCOMPARE(counter(), u"2 / 3"_s);
        QVERIFY(saveButton()->hasFocus());
    }

    void startsAtTheInitialIndexAndDragsTurnThePage()
    {
        open({png(80, 60, u"a"_s), png(80, 60, u"b"_s), png(80, 60, u"c"_s)}, 2);
        QCOMPARE(counter(), u"3 / 3"_s);
        auto* pager = find<PhotoGalleryPager>(u"photo-gallery-pager"_s);
        // Without animation a page has its final position at the release, so x() can be compared
        // right away.
        pager->setAnimationsEnabled(false);
        const int y = pager->height() / 2;
        // A short drag springs back; a long one turns the page; past the last page nothing.
        // Event time between moves, so that the drag's speed is known.
        const auto drag = [pager, y](int from, int to, int stepMs = 20) {
            // Moves in four even steps: a drag from 100 to 500 passes 200, 300, 400 and 500. The
            // delay before each event gives the events different times.
            QTest::mousePress(pager, Qt::LeftButton, {}, QPoint(from, y));
            for (int step = 1; step <= 4; ++step) {
                QTest::mouseMove(pager, QPoint(from + (to - from) * step / 4, y), stepMs);
            }
            QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(to, y), stepMs);
        };
        // Slow as well as short: 10 pixels every 60 ms, so neither the distance nor the speed
        // should turn the page.
        drag(300, 340, 60);
        QCOMPARE(counter(), u"3 / 3"_s);
        // Dragging to the right by 400 of 640 pixels brings back the page before, and x() at 0
        // shows that it has settled exactly in place.
        drag(100, 500);
        QCOMPARE(counter(), u"2 / 3"_s);
        QCOMPARE(image(1)->x(), 0);
        // The first drag returns to the last page; the second one pulls past the end and must
        // leave everything where it is.
        drag(500, 100);
        drag(500, 100);
        QCOMPARE(counter(), u"3 / 3"_s);
        QCOMPARE(image(2)->x(), 0);
    }

    void wheelZoomsWithinItsLimitsAndADragThenPans()
    {
        open({png(400, 200, u"wide"_s), png(80, 60, u"b"_s)});
        ZoomableImageView* view = image(0);
        // The picture is 400 x 200: the width allows 640 / 400 = 1.6 and the height 480 / 200 =
        // 2.4, and the smaller one shows it whole.
        QTRY_VERIFY(view->hasPicture());
        QTRY_VERIFY(view->hasPainted());
        // Fitted whole: 640 wide in a 640 x 480 page.
        QCOMPARE(view->fitScale(), 1.6);
        QCOMPARE(view->scale(), view->fitScale());
        QVERIFY(!view->isZoomed());
        // The events go to the pager and not to the picture, as it is the pager that must choose
        // between turning the page and passing the movement on.
        auto* pager = find<PhotoGalleryPager>(u"photo-gallery-pager"_s);
        const QPoint middle(320, 240);
        wheel(pager, middle, -120); // never below the fit
        QCOMPARE(view->scale(), view->fitScale());
        // Thirty notches are meant to run into the upper limit, so that an exact scale can be
        // compared.
        for (int notch = 0; notch < 30; ++notch) {
            wheel(pager, middle, 120);
        }
        // At most twice the scale that covers the page: 480 / 200 * 2.
        QCOMPARE(view->scale(), 4.8);
        QVERIFY(view->isZoomed());

        // Dragging a zoomed picture pans it rather than turning the page.
        const QPointF before = view->offset();
        QTest::mousePress(pager, Qt::LeftButton, {}, QPoint(400, 240));
        QTest::mouseMove(pager, QPoint(300, 200), 20);
        QTest::mouseMove(pager, QPoint(250, 180), 20);
        QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(250, 180), 20);
        QCOMPARE(counter(), u"1 / 2"_s);
        // The offset moves by release minus press: 250 - 400 = -150 and 180 - 240 = -60. At 4.8
        // the picture is 1920 x 960, so from the centre it can move 640 sideways and 240 up or
        // down, and no edge cuts the pan short.
        QCOMPARE(view->offset() - before, QPointF(-150, -60));
    }

    // A picture larger than the page is drawn fitted from a copy made at that size on a worker:
    // the copy stands where the picture does and follows the page's size.
    void aLargePictureIsDrawnFittedFromACopyOfItsSize()
    {
        const QString url = png(1600, 600, u"large"_s);
        open({url});
        ZoomableImageView* view = image(0);
        QTRY_VERIFY(view->hasWholePicture());
        // The picture at its full size from the loader's cache, the source for what the page ought
        // to show.
        const QImage whole = m_loader->cachedImage(QUrl(url))->image;
        // For 640 x 480 the scale is 0.4, the drawn size 640 x 240 and the top 120; for 400 x 480
        // they are 0.25, 400 x 150 and 165. The second size proves that a new copy replaces the
        // first.
        for (const QSize page : {QSize(640, 480), QSize(400, 480)}) {
            m_page->resize(page);
            QTRY_VERIFY(view->hasFittedCopy());
            // Fitted to the width, centred in the height.
            const double scale = view->fitScale();
            const QSize drawn(qRound(1600 * scale), qRound(600 * scale));
            const int top = (page.height() - drawn.height()) / 2;
            // Scaled here in one smooth step from the full picture, independently of the copy that
            // the page made.
            const QImage expected =
                whole.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QImage shown = m_page->grab().toImage();
            const QPoint origin = view->mapTo(m_page.data(), QPoint(0, 0));
            // Between the picture's grid lines, where neighbouring pixels are alike.
            const int step = qRound(100 * scale);
            // Starting half a step in puts the samples in the middle of the picture's squares:
            // with a step of 40 they lie at 20, 60, 100 and so on.
            for (int y = step / 2; y < drawn.height(); y += step) {
                for (int x = step / 2; x < drawn.width(); x += step) {
                    const QColor want = expected.pixelColor(x, y);
                    const QColor got = shown.pixelColor(origin + QPoint(x, top + y));
                    // Two ways of scaling may round differently, so each channel may be off by up
                    // to 12.
                    QVERIFY2(std::abs(want.red() - got.red()) <= 12 &&
                                 std::abs(want.green() - got.green()) <= 12 &&
                                 std::abs(want.blue() - got.blue()) <= 12,
                             qPrintable(u"%1,%2: %3 shown, %4 wanted"_s.arg(x).arg(y).arg(
                                 got.name(), want.name())));
                }
            }
            // Above the picture the page stays dark.
            QVERIFY(shown.pixelColor(origin + QPoint(page.width() / 4, top - 10)).value() < 40);
        }
    }

    void brokenAndLoadingPictures()
    {
        // One address for each case: data that is no picture, a picture held back by the stall
        // gate, and a local file.
        open({m_images.url(u"/broken.png"_s).toString(), m_images.url(u"/stalled.png"_s).toString(),
              u"file:///etc/hostname"_s});
        QTRY_VERIFY(image(0)->isBroken());
        QVERIFY(!image(0)->hasPicture());
        // The second page loads while the first is shown, because neighbours are built ahead.
        QVERIFY(image(1)->isLoading());
        QVERIFY(image(1)->findChild<QWidget*>(u"circular-spinner"_s)->isVisible());
        // The third page is no neighbour of the first, so it has to be shown before it exists. The
        // second stays alive beside it, which the checks at the end need.
        m_page->pager()->showPage(2, false);
        // Local files are never read for a gallery.
        QTRY_VERIFY(image(2)->isBroken());
        m_images.stallGate->release();
        QTRY_VERIFY(image(1)->hasWholePicture());
        QVERIFY(!image(1)->findChild<QWidget*>(u"circular-spinner"_s)->isVisible());
    }

    void saveIsBusyUntilItEndsAndSaysWhereTheFileWent()
    {
        const QString held = m_images.url(u"/stalled.png"_s).toString();
        // The save addresses differ from the pictures shown, so requests for /stalled.png can come
        // from saving alone. The first save is held and the second will find nothing.
        open({png(80, 60, u"a"_s), png(80, 60, u"b"_s)}, 0,
             QStringList{held, m_images.url(u"/missing.png"_s).toString()});
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        // Read straight after the click: the page must be busy at once, before any answer.
        QVERIFY(m_page->mediaModel()->isSavingImage());
        QVERIFY(!saveButton()->isEnabled());
        QCOMPARE(saveButton()->label(), u"正在保存"_s);
        // The other action stays free.
        QVERIFY(favoriteButton()->isEnabled());
        // A click on the disabled button must not start a second save; the request count of one
        // after the end confirms it.
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(m_forum.server().findRequests(m_images.host, u"/stalled.png"_s).size(), 1);

        m_images.stallGate->release();
        QTRY_VERIFY(!m_page->mediaModel()->isSavingImage());
        QVERIFY(saveButton()->isEnabled());
        QCOMPARE(saveButton()->label(), u"保存至本地"_s);
        const QString path = QDir(saveFolder()).filePath(u"stalled.png"_s);
        // The message shows the path in the platform's own style, so the expected text is
        // converted in the same way.
        QCOMPARE(snackText(), u"已保存至 "_s + QDir::toNativeSeparators(path));
        QVERIFY(QFileInfo(path).size() > 0);
        QCOMPARE(m_forum.server().findRequests(m_images.host, u"/stalled.png"_s).size(), 1);

        // The service's own sentence for its failures.
        QTest::keyClick(m_page->pager(), Qt::Key_Right);
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(), u"下载媒体失败（HTTP 404）。"_s);
        QVERIFY(!m_page->mediaModel()->isSavingImage());
    }

    void favouriteIsBusyUntilStoredAndKeepsTheSaveAddress()
    {
        const QString full = u"https://pic.vizu.test/full/b.png"_s;
        // Opened on the second page, so the first click adds full. The ftp address belongs to the
        // first page and is kept for the refusal at the end.
        open({png(80, 60, u"a"_s), png(80, 60, u"b"_s)}, 1,
             QStringList{u"ftp://pic.vizu.test/a.png"_s, full});
        QTest::mouseClick(favoriteButton(), Qt::LeftButton);
        // Adding waits for the catalogue, and its gate is still closed, so the busy state can be
        // read.
        QVERIFY(m_page->mediaModel()->isAddingFavorite());
        QVERIFY(!favoriteButton()->isEnabled());
        QCOMPARE(favoriteButton()->label(), u"正在加入收藏"_s);
        QTest::mouseClick(favoriteButton(), Qt::LeftButton);

        m_catalogueGate->release();
        QTRY_VERIFY(!m_page->mediaModel()->isAddingFavorite());
        QCOMPARE(snackText(), u"已加入收藏"_s);
        QCOMPARE(favoriteButton()->label(), u"加入收藏"_s);
        // Loaded from the store and not read from the page, so it shows what was really kept: one
        // item, with the save address and not the address shown.
        const FavoriteEmotionSnapshot stored = runTask(m_media->favorites->load());
        QCOMPARE(stored.items.size(), 1);
        QCOMPARE(stored.items.at(0).url, full);

        // An address that is not http(s) is refused with the page's own sentence.
        QTest::keyClick(m_page->pager(), Qt::Key_Left);
        QTest::mouseClick(favoriteButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_page->mediaModel()->isAddingFavorite());
        QCOMPARE(snackText(), u"加入收藏失败，请稍后重试。"_s);
    }

    void resultsAfterThePageClosedShowNothing()
    {
        open({png(80, 60, u"a"_s)}, 0, QStringList{m_images.url(u"/stalled.png"_s).toString()});
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTest::mouseClick(favoriteButton(), Qt::LeftButton);
        QVERIFY(m_page->mediaModel()->isSavingImage() && m_page->mediaModel()->isAddingFavorite());
        // Deletes the page with both actions still held at their gates; m_page is null from here
        // on.
        delete m_page;
        m_images.stallGate->release();
        m_catalogueGate->release();
        // The file and the favourite must still arrive, so neither action may depend on the page
        // that started it.
        QTRY_VERIFY(QFileInfo::exists(QDir(saveFolder()).filePath(u"stalled.png"_s)));
        QTRY_COMPARE(runTask(m_media->favorites->load()).items.size(), 1);
        // Gives a late message the chance to appear before the check that there is none.
        QCoreApplication::processEvents();
        QCOMPARE(snackText(), QString());
    }
};

QTEST_MAIN(TestPhotoGalleryPage)
#include "test_photo_gallery_page.moc"
