/*
 * Drives NetworkImageView through a real ImageLoader whose addresses point at fake picture routes,
 * and checks size, painting, playback and the moment of loading. Before each test init() resets
 * the forum fixture, registers the routes anew and builds a fresh loader, and cleanup() lets
 * stalled answers go and waits for the loader to run dry before dropping it. Views take the loader
 * by reference, so a test that wants other options has to call makeLoader() before it makes its
 * views. Results come through the event loop, so the tests wait on signals or poll instead of
 * checking straight after construction.
 */
#include "support/try_hang_guard.h"
#include "widgets/common/network_image_view.h"

#include "support/fake_answer_gate.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_image_routes.h"
#include "support/task_runner.h"

#include <QMovie>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

#include <limits>

namespace {

// Counts the layout requests a widget receives.
class LayoutRequestCounter final : public QObject {
public:
    // Starts from the moment the filter is installed, so a test installs it after the first show
    // to leave the opening layout out of the count.
    int count = 0;

protected:
    // A filter sees the event before the watched widget does. The base class returns false, so the
    // request still goes on to the widget and its layout runs as usual; returning true would
    // swallow the relayout being counted.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestNetworkImageView final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    FakeImageRoutes m_images;
    // Declared last so that it is destroyed before the fixture and the routes, should a failed
    // cleanup() leave it alive.
    std::unique_ptr<ImageLoader> m_loader;

    // The default argument reads the delay from a fresh ImageLoaderOptions, so tests that don't
    // care keep the loader's own default. The assignment destroys the previous loader.
    void makeLoader(int deliveryBatchMs = ImageLoaderOptions().deliveryBatchMs)
    {
        ImageLoaderOptions options;
        options.deliveryBatchMs = deliveryBatchMs;
        m_loader = std::make_unique<ImageLoader>(m_forum.endpoints(), options);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_forum.reset();
        m_images = registerFakeImageRoutes(m_forum.server(), QStringLiteral("vizu.test"));
        makeLoader();
    }

    void cleanup()
    {
        // Tests on /stalled.png leave an answer held back. Without this release the load would
        // stay pending and the wait below would run into its timeout.
        m_images.stallGate->release();
        QTRY_COMPARE(m_loader->pendingLoadCount(), 0);
        m_loader.reset();
    }

    void reservesSpaceBeforeTheBytesArrive_data()
    {
        QTest::addColumn<QSizeF>("intrinsic");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Scaled down in proportion: 1200 x 800 at width 600 is halved, giving 400.
        QTest::newRow("fits the width") << QSizeF(1200, 800) << 600 << 400;
        // Width 2000 is more than the picture's 1200, so the scale stops at 1 and the height stays
        // 800.
        QTest::newRow("never enlarged") << QSizeF(1200, 800) << 2000 << 800;
        // 150 is half of 300, so 1200 becomes 600; the height has no upper limit tied to the
        // width.
        QTest::newRow("tall") << QSizeF(300, 1200) << 150 << 600;
        QTest::newRow("no size takes no space") << QSizeF() << 600 << 0;
        QTest::newRow("unusable size") << QSizeF(nan, 100) << 600 << 0;
    }

    void reservesSpaceBeforeTheBytesArrive()
    {
        QFETCH(QSizeF, intrinsic);
        QFETCH(int, width);
        QFETCH(int, height);
        NetworkImageView view(*m_loader, m_images.url(QStringLiteral("/stalled.png")));
        // A default QSizeF is -1 x -1 and so not valid; it reaches the view as "no size given".
        view.setIntrinsicSize(intrinsic.isValid() ? std::optional(intrinsic) : std::nullopt);
        QVERIFY(view.isLoading());
        QVERIFY(view.hasHeightForWidth());
        QCOMPARE(view.heightForWidth(width), height);
    }

    void learnsTheSizeFromTheDecodedPicture()
    {
        NetworkImageView view(*m_loader, m_images.generatedUrl(QSize(300, 200)));
        // Differs from the 300 x 200 picture on purpose, in size and in proportion, so the checks
        // below tell which of the two the view uses.
        view.setIntrinsicSize(QSizeF(1200, 800));
        QSignalSpy known(&view, &NetworkImageView::imageSizeKnown);
        QVERIFY(known.wait(kTryHangGuardMs));
        QCOMPARE(known.first().first().toSizeF(), QSizeF(300, 200));
        QCOMPARE(view.imageSize(), QSizeF(300, 200));
        // Half of 300 gives half of 200. With the declared size it would also be 100, so the next
        // line, at a width above 300, is the one that tells them apart: 200 against 400.
        QCOMPARE(view.heightForWidth(150), 100);
        QCOMPARE(view.heightForWidth(600), 200);
        QCOMPARE(view.sizeHint(), QSize(300, 200));
        view.resize(150, 100);
        // grab() paints the widget without showing it. The middle pixel must differ from the plain
        // window colour, which proves that something was drawn there.
        const QImage shown = view.grab().toImage();
        QVERIFY(shown.pixelColor(75, 50) != view.palette().window().color());

        // A second view of the same picture is sized from the first frame on.
        NetworkImageView again(*m_loader, m_images.generatedUrl(QSize(300, 200)));
        // Checked before the event loop turns, so the size has to come from what the loader
        // already holds.
        QCOMPARE(again.imageSize(), QSizeF(300, 200));
        QSignalSpy againKnown(&again, &NetworkImageView::imageSizeKnown);
        // The signal still comes for a known picture, and late enough for a spy connected after
        // construction to catch it.
        QVERIFY(againKnown.wait(kTryHangGuardMs));
    }

    void badPicturesShowTheSmallPlaceholder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("no picture") << "/broken.png";
        QTest::newRow("huge declared size") << "/huge.png";
        QTest::newRow("404") << "/missing.png";
        QTest::newRow("cut short") << "/cut.png";
    }

    void badPicturesShowTheSmallPlaceholder()
    {
        QFETCH(QString, path);
        NetworkImageView view(*m_loader, m_images.url(path));
        // A usable declared size is given so that the checks show it being dropped after the
        // failure: 1200 x 800 would reserve 400 at width 600.
        view.setIntrinsicSize(QSizeF(1200, 800));
        QSignalSpy failed(&view, &NetworkImageView::loadFailed);
        QVERIFY(failed.wait(kTryHangGuardMs));
        QVERIFY(view.isBroken());
        QVERIFY(!view.imageSize());
        const int side = NetworkImageView::brokenPlaceholderSize;
        QCOMPARE(view.sizeHint(), QSize(side, side));
        QCOMPARE(view.heightForWidth(600), side);
        view.resize(600, side);
        // Runs the paint code of the broken state, which the size checks don't reach.
        QVERIFY(!view.grab().isNull());
    }

    void localSourcesNeedTheOption()
    {
        const QUrl asset(QStringLiteral("asset:assets/emotions/smile.png"));
        NetworkImageView post(*m_loader, asset);
        QSignalSpy refused(&post, &NetworkImageView::loadFailed);
        QVERIFY(refused.wait(kTryHangGuardMs));

        NetworkImageView preview(*m_loader, asset, ImageLoadOptions{.allowLocalSources = true});
        QSignalSpy known(&preview, &NetworkImageView::imageSizeKnown);
        QVERIFY(known.wait(kTryHangGuardMs));
        // Once cached, a view without the option still may not show it.
        NetworkImageView later(*m_loader, asset);
        QVERIFY(!later.imageSize());
        QSignalSpy laterRefused(&later, &NetworkImageView::loadFailed);
        QVERIFY(laterRefused.wait(kTryHangGuardMs));
    }

    void animationsPlayWhileShown()
    {
        NetworkImageView view(*m_loader, m_images.url(QStringLiteral("/anim.gif")));
        QSignalSpy known(&view, &NetworkImageView::imageSizeKnown);
        QVERIFY(known.wait(kTryHangGuardMs));
        QVERIFY(view.isAnimated());
        view.resize(120, 80);
        view.show();
        // Playback depends on the view being shown, so the frames are checked after the window is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* movie = view.findChild<QMovie*>();
        QVERIFY(movie);
        QTRY_VERIFY(movie->currentFrameNumber() > 1);
        view.hide();
        // Compared directly, without polling: hiding has to pause the movie at once.
        QCOMPARE(movie->state(), QMovie::Paused);
    }

    void manyPicturesFinishingTogetherCauseOneRelayout()
    {
        // Only "nothing else is loading" may set delivery off here.
        makeLoader(60'000);
        auto gate = std::make_shared<FakeAnswerGate>();
        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        QList<NetworkImageView*> views;
        for (int i = 0; i < 6; ++i) {
            // Size and name differ from view to view, which gives six addresses and so six
            // requests.
            const QUrl url = m_images.generatedUrl(QSize(100 + i, 50), QStringLiteral("png"),
                                                   QStringLiteral("p%1").arg(i));
            // Queued before the view exists, because a view made with the default loading mode
            // starts its load in the constructor.
            m_forum.server().queueResponses(
                "GET", url.host(), url.path(),
                FakeHttpResponse::bytes(fakeGeneratedImage(QSize(100 + i, 50)), "image/png")
                    .holdUntil(gate));
            views.append(new NetworkImageView(*m_loader, url));
            layout->addWidget(views.last());
        }
        layout->addStretch();
        column.resize(400, 600);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        // With six requests at the server and their answers held, the pictures can finish together
        // once the gate opens.
        QTRY_COMPARE(m_forum.server().requests().size(), 6);
        LayoutRequestCounter counter;
        column.installEventFilter(&counter);

        gate->release();
        QTRY_VERIFY(std::all_of(views.begin(), views.end(),
                                [](const NetworkImageView* view) { return view->imageSize(); }));
        QTRY_COMPARE(counter.count, 1);
        // One more turn of the event loop, so that a second layout request arriving late would
        // still be counted.
        QCoreApplication::processEvents();
        QCOMPARE(counter.count, 1);
        // The column is 400 wide but the last picture is 105 x 50, and pictures aren't enlarged,
        // so it keeps its own height.
        QCOMPARE(views.last()->height(), 50);
    }

    void viewDestroyedWhileLoadingIsForgotten()
    {
        const QUrl url = m_images.url(QStringLiteral("/stalled.png"));
        auto view = std::make_unique<NetworkImageView>(*m_loader, url);
        // Waits until the server has the request, so the view is destroyed in the middle of a load
        // and not before it began.
        QTRY_COMPARE(m_forum.server().findRequests(url.host(), url.path()).size(), 1);
        view.reset();

        m_images.stallGate->release();
        QTRY_COMPARE(m_loader->pendingLoadCount(), 0);
        // The picture still landed in the cache for the next view.
        QVERIFY(m_loader->cachedImage(url));
    }

    // Loaded when near, the view asks only once it comes within a screenful of the visible
    // part, at the size it is shown, lets go of the picture once two screenfuls away and takes
    // it back from memory.
    void loadsNearTheVisiblePartOnlyAndLetsGoWhenFar()
    {
        const QUrl url = m_images.generatedUrl(QSize(600, 400));
        QScrollArea area;
        area.resize(300, 200);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* above = new QWidget;
        // Puts the view's top at 1000 in a window 200 high: at scroll position 0 it lies 800, or
        // four screenfuls, below the visible part.
        above->setFixedHeight(1000);
        auto* view = new NetworkImageView(*m_loader, url, ImageLoadOptions{},
                                          NetworkImageView::Loading::WhenNear);
        view->setIntrinsicSize(QSizeF(600, 400));
        auto* below = new QWidget;
        below->setFixedHeight(1000);
        layout->addWidget(above);
        layout->addWidget(view);
        layout->addWidget(below);
        area.setWidgetResizable(true);
        area.setWidget(column);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QScrollBar* bar = area.verticalScrollBar();
        const auto requests = [this, &url] {
            return m_forum.server().findRequests(url.host(), url.path()).size();
        };

        // Four screenfuls below the top: nothing is asked.
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(requests(), 0);
        QVERIFY(!view->holdsImage());

        // The visible part now ends near 900, which leaves the view about 100 away, less than one
        // screenful of 200.
        bar->setValue(700);
        QTRY_VERIFY(view->holdsImage());
        QCOMPARE(requests(), 1);
        // Decoded for the width it is shown at, not at its own 600 x 400.
        const qint64 shownBytes = qint64(view->width() + 1) * (view->height() + 1) * 4 *
                                  qint64(std::ceil(view->devicePixelRatioF())) *
                                  qint64(std::ceil(view->devicePixelRatioF()));
        QVERIFY(view->width() < 600);
        QVERIFY2(m_loader->memoryCacheBytes() <= shownBytes,
                 qPrintable(QString::number(m_loader->memoryCacheBytes())));

        bar->setValue(0);
        QTRY_VERIFY(!view->holdsImage());
        // Its place stays as it was.
        QCOMPARE(view->imageSize(), std::optional<QSizeF>(QSizeF(600, 400)));
        bar->setValue(700);
        QTRY_VERIFY(view->holdsImage());
        // Still one request: the second time the picture came from the loader's memory and not
        // from the server.
        QCOMPARE(requests(), 1);
    }

    // A view loaded when near that sits in no scroll area loads once shown.
    void loadsWhenShownOutsideAScrollArea()
    {
        NetworkImageView view(*m_loader, m_images.generatedUrl(QSize(64, 48)), ImageLoadOptions{},
                              NetworkImageView::Loading::WhenNear);
        // Gives the hidden view a chance to start loading before checking that it has not.
        QCoreApplication::processEvents();
        QCOMPARE(m_loader->pendingLoadCount(), 0);
        view.show();
        QTRY_VERIFY(view.holdsImage());
        QCOMPARE(view.imageSize(), std::optional<QSizeF>(QSizeF(64, 48)));
    }
};

QTEST_MAIN(TestNetworkImageView)
#include "test_network_image_view.moc"
