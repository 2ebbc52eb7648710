/*
 * Runs an ImageLoader against a fake forum server with canned picture routes, and checks what
 * callers receive, what stays in memory or on disk, and how many requests were made. The server is
 * started once. Before each test it is reset, gets its routes again and is paired with a new
 * temporary cache directory, so that tests share no downloads. Most tests build a loader from
 * options(), start loads by coroutine or by callback, and then compare results with the server's
 * request log. A few call the decoding functions directly with bytes. Held answers are opened
 * through gates, and time that matters for retries moves through a manual clock.
 */
#include "services/media/image_loader.h"
#include "support/fake_answer_gate.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_image_routes.h"
#include "support/manual_clock.h"
#include "support/task_runner.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <limits>
#include <memory>
#include <vector>

// Makes the enum known to Qt's meta type system, so that badAnswersGiveABrokenPicture_data() can
// use it as a column and QFETCH can read it back. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ImageLoadFailure)

namespace {

// The bytes a 100 x 100 picture takes in memory once decoded.
constexpr qint64 kSmallPictureBytes = 100 * 100 * 4;

// Lets a test start an awaited load and go on without blocking, which runTask() would not allow. A
// QCoro task starts running at once, so the load is under way when this returns. The task is taken
// by value and lives in the coroutine, but out is a plain pointer and has to stay valid until the
// result is written. An empty optional means that no result has come yet.
QCoro::Task<> awaitInto(QCoro::Task<ImageLoadResult> task, std::optional<ImageLoadResult>* out)
{
    *out = co_await std::move(task);
}

} // namespace

// QTest runs each private slot as a test, apart from initTestCase(), init(), cleanup() and the
// _data() slots, which fill the table for the slot of the same name. Loaders are locals of the
// tests and are therefore gone before the next init() replaces the cache directory.
class TestImageLoader final : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object. It supplies the endpoints given to each loader and the
    // server whose request log the tests read.
    FakeForumFixture m_forum;
    // Replaced in init(), so a URL or gate taken from it belongs to the running test only.
    FakeImageRoutes m_images;
    // A pointer because each test needs a new directory: assigning a new one in init() deletes the
    // old one with its files.
    std::unique_ptr<QTemporaryDir> m_cacheDir;
    // Loaders get its address, so it must outlive them. It is not set back between tests, which is
    // harmless while tests depend on how far it moves and not on its reading.
    ManualClock m_clock;

    // Gives defaults apart from the directory and the clock, for tests to adjust before
    // makeLoader(). Two loaders built from it in one test share a disk cache but not a memory
    // cache, which the preview test uses.
    ImageLoaderOptions options()
    {
        ImageLoaderOptions o;
        o.diskCacheDirectory = m_cacheDir->path();
        o.clock = &m_clock;
        return o;
    }

    std::unique_ptr<ImageLoader> makeLoader(ImageLoaderOptions o)
    {
        return std::make_unique<ImageLoader>(m_forum.endpoints(), std::move(o));
    }

    // Counts by host and path and leaves the query out. Addresses that differ only in their query
    // are counted together, so the test of loads in flight reads the query values itself.
    qsizetype requestCount(const QUrl& url) const
    {
        return m_forum.server().findRequests(url.host(), url.path()).size();
    }

private Q_SLOTS:
    // QVERIFY in initTestCase() stops the whole run on failure, so no test goes on without a
    // server.
    void initTestCase() { QVERIFY(m_forum.start()); }

    // The reset comes before the routes are registered, so the routes are in place on the server
    // the test will use, and the request log starts empty for the counts that follow.
    void init()
    {
        m_forum.reset();
        m_images = registerFakeImageRoutes(m_forum.server(), QStringLiteral("vizu.test"));
        m_cacheDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_cacheDir->isValid());
    }

    void cleanup()
    {
        // Lets nothing of a held answer reach the next test.
        m_images.stallGate->release();
    }

    // The callback load is still open when the awaited load of the same address begins, so the two
    // overlap. Comparing the image pointers, and not pixels, shows that both callers got one
    // decoded object.
    void loadsOfOneAddressShareOneRequestAndOneDecode()
    {
        auto loader = makeLoader(options());
        const QUrl url = m_images.generatedUrl(QSize(320, 200));
        ImageLoadResult first;
        QObject receiver;
        loader->load(url, &receiver, [&first](const ImageLoadResult& result) { first = result; });
        const ImageLoadResult second = runTask(loader->load(url));

        // The callback may run later than the awaited result, so the test lets the event loop turn
        // until it has.
        QTRY_VERIFY(first.image);
        QCOMPARE(second.image, first.image);
        QCOMPARE(first.image->logicalSize, QSizeF(320, 200));
        QCOMPARE(requestCount(url), 1);
        // Later loads come from memory.
        QCOMPARE(runTask(loader->load(url)).image, first.image);
        QCOMPARE(loader->cachedImage(url), first.image);
        QCOMPARE(requestCount(url), 1);
    }

    void memoryCacheStaysWithinItsBoundAndDiskKeepsTheRest()
    {
        ImageLoaderOptions o = options();
        // Room for two and a half pictures: 40000 * 5 / 2 = 100000 bytes. Two take 80000 and fit,
        // while a third would make 120000 and forces one out. The half keeps the test off the
        // exact edge of the bound.
        o.memoryCacheBytes = kSmallPictureBytes * 5 / 2;
        auto loader = makeLoader(o);
        QList<QUrl> urls;
        for (const char16_t* name : {u"a", u"b", u"c"}) {
            urls.append(m_images.generatedUrl(QSize(100, 100), QStringLiteral("png"),
                                              QString::fromUtf16(name)));
            // The result is a temporary and is gone at the end of the statement. That matters
            // here: a picture somebody holds would stay in the cache even beyond the bound, as the
            // next test shows.
            QVERIFY(!runTask(loader->load(urls.last())).isBroken());
            QVERIFY(loader->memoryCacheBytes() <= o.memoryCacheBytes);
        }
        QCOMPARE(loader->memoryCacheBytes(), 2 * kSmallPictureBytes);
        // The first picture loaded is the one dropped. The third has just come in and must be
        // there.
        QVERIFY(!loader->cachedImage(urls[0]));
        QVERIFY(loader->cachedImage(urls[2]));

        // The dropped picture comes back from disk, without a request.
        const ImageLoadResult again = runTask(loader->load(urls[0]));
        QVERIFY(!again.isBroken());
        QCOMPARE(requestCount(urls[0]), 1);
        // A picture larger than the whole memory cache is shown but not kept.
        const QUrl large = m_images.generatedUrl(QSize(200, 200));
        // 200 * 200 * 4 = 160000 bytes, more than the bound of 100000. Caching it would either
        // break the bound or empty the cache for nothing.
        QVERIFY(!runTask(loader->load(large)).isBroken());
        QVERIFY(!loader->cachedImage(large));
        QVERIFY(loader->memoryCacheBytes() <= o.memoryCacheBytes);
    }

    void memoryCacheCountsWhatViewsHoldAndTrimsTheRest()
    {
        ImageLoaderOptions o = options();
        o.memoryCacheBytes = kSmallPictureBytes * 5 / 2;
        auto loader = makeLoader(o);
        // Stands in for views: as long as a result is in here, its picture is in use and may not
        // be dropped.
        std::vector<ImageLoadResult> held;
        QList<QUrl> urls;
        for (const char16_t* name : {u"a", u"b", u"c"}) {
            urls.append(m_images.generatedUrl(QSize(100, 100), QStringLiteral("png"),
                                              QString::fromUtf16(name)));
            held.push_back(runTask(loader->load(urls.last())));
            QVERIFY(!held.back().isBroken());
        }
        // Pictures that are shown stay counted and cached, even beyond the bound.
        QCOMPARE(loader->memoryCacheBytes(), 3 * kSmallPictureBytes);
        for (const QUrl& url : urls) {
            QVERIFY(loader->cachedImage(url));
        }
        // Let go of, the oldest is the first to go once the cache is over its bound.
        held.erase(held.begin());
        // The limit is the same as before. The call is there to make the cache apply it again,
        // since letting go of a result does not by itself drop anything here. At 120000 bytes
        // against 100000, dropping the one free picture brings it to 80000 and the other two stay.
        loader->setMemoryCacheLimit(o.memoryCacheBytes);
        QVERIFY(!loader->cachedImage(urls[0]));
        QCOMPARE(loader->memoryCacheBytes(), 2 * kSmallPictureBytes);

        // A trim drops every picture nobody holds, whatever the bound. The decoding worker may
        // let go of its copy of the last picture a moment after handing it over.
        held.pop_back();
        // The comma expression trims again on each try, then reads the size. Trimming once before
        // the wait could come too early, while the worker still holds its copy, and the size would
        // then never fall. Of the two pictures left, one is still held, so 40000 bytes remain.
        QTRY_COMPARE((loader->trimMemoryCache(), loader->memoryCacheBytes()), kSmallPictureBytes);
        QCOMPARE(loader->cachedImage(urls[1]), held.front().image);
        QVERIFY(!loader->cachedImage(urls[2]));
    }

    // Trims close together (pages closing as others open) hand freed memory back once, a
    // moment after the last of them, off the loader's thread.
    void trimsHandFreedMemoryBackOnceAfterTheLast()
    {
        ImageLoaderOptions o = options();
        o.releaseFreedMemoryDelayMs = 300;
        // The counter and the flag are shared with the callback, which runs on another thread and
        // may be kept by the loader or by a task beyond this function's locals. Both are atomic
        // because two threads touch them.
        auto releases = std::make_shared<std::atomic_int>(0);
        auto onUiThread = std::make_shared<std::atomic_bool>(false);
        QThread* const ui = QThread::currentThread();
        o.releaseFreedMemory = [releases, onUiThread, ui] {
            // Once set, the flag stays set, so a single release on the wrong thread is not hidden
            // by later ones. It is written before the counter goes up, so a test that has seen the
            // count can rely on the flag.
            onUiThread->store(onUiThread->load() || QThread::currentThread() == ui);
            ++*releases;
        };
        auto loader = makeLoader(o);
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        for (int i = 0; i < 3; ++i) {
            loader->trimMemoryCache();
            // Gives a release that was wrongly started at once the chance to show up before the
            // check for zero below.
            QCoreApplication::processEvents();
        }
        // On a machine too slow to trim three times within the delay, the first release may
        // come between them.
        const bool together = sinceFirst.elapsed() < o.releaseFreedMemoryDelayMs;
        if (together) {
            QCOMPARE(releases->load(), 0);
        }
        // Waits for at least one and not for exactly one, because a slow machine may see more. The
        // exact count is checked below, and only when the trims were close together.
        QTRY_VERIFY(releases->load() >= 1);
        // Lets work still running in the global pool finish, so that a second release already
        // started there is counted before the final comparison.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10'000));
        QCoreApplication::processEvents();
        if (together) {
            QCOMPARE(releases->load(), 1);
        }
        QVERIFY(!onUiThread->load());
    }

    // The expected limit is six screenfuls of four-byte pixels, measured in device pixels and kept
    // between 32 MiB and 128 MiB. For 1280 x 860 that is 26419200 bytes, below the floor of
    // 33554432. At ratio 2 both sides double, the result is four times as large, 105676800, and it
    // stands as it is.
    void memoryCacheIsSizedToTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<qint64>("bytes");
        const qint64 mib = 1024 * 1024;
        QTest::newRow("small window: the floor") << QSize(1280, 860) << 1.0 << 32 * mib;
        QTest::newRow("full HD: six screenfuls")
            << QSize(1920, 1080) << 1.0 << qint64(6) * 1920 * 1080 * 4;
        QTest::newRow("high density counts")
            << QSize(1280, 860) << 2.0 << qint64(6) * 2560 * 1720 * 4;
        // 7680 x 4320 device pixels would ask for 796262400 bytes, so the ceiling of 134217728
        // applies.
        QTest::newRow("4K at twice: the ceiling") << QSize(3840, 2160) << 2.0 << 128 * mib;
        QTest::newRow("no window") << QSize(0, 0) << 1.0 << 32 * mib;
        // NaN compares false with everything, so a plain range check can let it through into the
        // product. The expected bytes are those of ratio 1.
        QTest::newRow("no usable ratio")
            << QSize(1920, 1080) << std::numeric_limits<double>::quiet_NaN()
            << qint64(6) * 1920 * 1080 * 4;
    }

    void memoryCacheIsSizedToTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(double, ratio);
        QFETCH(qint64, bytes);
        QCOMPARE(ImageLoader::memoryCacheLimitForWindow(window, ratio), bytes);
    }

    // The picture is scaled by the smaller of the two side ratios, so that both sides fit. For 800
    // x 6000 in 100 x 200 that is 200 / 6000, which gives a width of 26.67, rounded to 27. For
    // 4000 x 200 in 1000 x 2000 it is 1 / 4, which gives 1000 x 50. A ratio above 1 is not used.
    void picturesAreDecodedToFitTheAskedSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("fit");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("tall") << QSize(800, 6000) << QSize(100, 200) << QSize(27, 200);
        QTest::newRow("wide") << QSize(4000, 200) << QSize(1000, 2000) << QSize(1000, 50);
        QTest::newRow("never enlarged") << QSize(320, 240) << QSize(1000, 1000) << QSize(320, 240);
    }

    void picturesAreDecodedToFitTheAskedSize()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, fit);
        QFETCH(QSize, pixels);
        auto loader = makeLoader(options());
        const QUrl url = m_images.generatedUrl(size);
        // The first option says whether local sources are allowed, the second is the size to fit.
        const ImageLoadResult fitted = runTask(loader->load(url, ImageLoadOptions{false, fit}));
        QVERIFY(!fitted.isBroken());
        QCOMPARE(fitted.image->image.size(), pixels);
        // The logical size is the picture's own, whatever was decoded, so a layout does not depend
        // on the size asked for.
        QCOMPARE(fitted.image->logicalSize, QSizeF(size));
        // The fitted size is part of what identifies a picture in memory, so a lookup has to pass
        // the same options as the load.
        QCOMPARE(loader->cachedImage(url, ImageLoadOptions{false, fit}), fitted.image);

        // The whole picture is another picture in memory, from the same download.
        QVERIFY(!loader->cachedImage(url));
        const ImageLoadResult whole = runTask(loader->load(url));
        QCOMPARE(whole.image->image.size(), size);
        // The second decode works from bytes already downloaded, so the log still shows one
        // request.
        QCOMPARE(requestCount(url), 1);
    }

    void loadsInFlightAreBoundedAndUnwantedOnesDropped()
    {
        ImageLoaderOptions o = options();
        o.maxLoadsInFlight = 2;
        auto loader = makeLoader(o);
        // The addresses share a held route and differ only in n. That makes them separate loads,
        // which do not join one request, and lets the log show which ones were sent.
        const auto stalled = [this](int n) {
            QUrl url = m_images.url(QStringLiteral("/stalled.png"));
            url.setQuery(QStringLiteral("n=%1").arg(n));
            return url;
        };
        QObject keeper;
        // A separate receiver that can be destroyed on its own while its load is still waiting in
        // the queue.
        auto gone = std::make_unique<QObject>();
        int delivered = 0;
        const auto count = [&delivered](const ImageLoadResult& result) {
            // In a lambda, QVERIFY returns from the lambda alone. A broken result is therefore
            // reported and not counted, and the wait for four deliveries fails as well.
            QVERIFY(!result.isBroken());
            ++delivered;
        };
        for (int n : {1, 2, 3, 4}) {
            loader->load(stalled(n), &keeper, count);
        }
        loader->load(stalled(5), gone.get(), count);
        loader->load(stalled(6), &keeper, count);
        // Two of the six are sent and stay open because their answers are held. The other four
        // wait in the queue.
        QTRY_COMPARE(m_forum.server().findRequests(m_images.host).size(), 2);
        QCOMPARE(loader->unfinishedLoadCount(), 2);
        QCOMPARE(loader->queuedLoadCount(), 4);
        // One whose asker has gone, one withdrawn: neither is ever requested.
        gone.reset();
        loader->withdraw(stalled(6), &keeper);
        // Of the queued loads 3, 4, 5 and 6, only the withdrawn one leaves the count at once. The
        // load whose receiver was destroyed is still counted, and the request log below shows that
        // it was never sent.
        QCOMPARE(loader->queuedLoadCount(), 3);

        m_images.stallGate->release();
        QTRY_COMPARE(delivered, 4);
        // Also covers the load without a receiver: it must leave the queue even though nothing is
        // delivered for it.
        QTRY_COMPARE(loader->pendingLoadCount(), 0);
        const QList<FakeHttpRequest> requests = m_forum.server().findRequests(m_images.host);
        QCOMPARE(requests.size(), 4);
        for (const FakeHttpRequest& request : requests) {
            QVERIFY(request.queryValue(QStringLiteral("n")).toInt() <= 4);
        }
    }

    // Pairs each kind of bad answer with the failure reported for it. TooLarge appears twice
    // because there are two limits, one on the declared picture size and one on the bytes of the
    // body. The rows for other failures use a generous body limit, so that it is not what stops
    // them.
    void badAnswersGiveABrokenPicture_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("maxBodyBytes");
        QTest::addColumn<ImageLoadFailure>("failure");
        const qint64 plenty = 32 * 1024 * 1024;
        // The huge header names its size, so it is refused before any pixel is decoded.
        QTest::newRow("huge declared size") << "/huge.png" << plenty << ImageLoadFailure::TooLarge;
        QTest::newRow("no picture") << "/broken.png" << plenty << ImageLoadFailure::Undecodable;
        QTest::newRow("404") << "/missing.png" << plenty << ImageLoadFailure::HttpStatus;
        QTest::newRow("cut short") << "/cut.png" << plenty << ImageLoadFailure::Network;
        // The generated 640 x 480 picture is a good one. It fails because its body is longer than
        // the 1000 bytes allowed.
        QTest::newRow("too many bytes")
            << "/gen/png/w_640_h_480" << qint64(1000) << ImageLoadFailure::TooLarge;
    }

    void badAnswersGiveABrokenPicture()
    {
        QFETCH(QString, path);
        QFETCH(qint64, maxBodyBytes);
        QFETCH(ImageLoadFailure, failure);
        ImageLoaderOptions o = options();
        o.maxBodyBytes = maxBodyBytes;
        auto loader = makeLoader(o);
        const ImageLoadResult result = runTask(loader->load(m_images.url(path)));
        QVERIFY(result.isBroken());
        QCOMPARE(result.failure, failure);
    }

    // A failure is kept for failureRetryMs, and loads within that time are answered from it
    // without a request. The second load here therefore adds none, and the third is sent again
    // once the time has passed.
    void failuresAreRememberedForAWhile()
    {
        auto loader = makeLoader(options());
        const QUrl url = m_images.url(QStringLiteral("/missing.png"));
        QVERIFY(runTask(loader->load(url)).isBroken());
        QVERIFY(runTask(loader->load(url)).isBroken());
        QCOMPARE(requestCount(url), 1);

        // One millisecond past the limit, so the test does not depend on whether the limit itself
        // still counts. The value comes from default options because options() leaves that field
        // alone.
        m_clock.advanceMs(ImageLoaderOptions().failureRetryMs + 1);
        QVERIFY(runTask(loader->load(url)).isBroken());
        QCOMPARE(requestCount(url), 2);
    }

    void imageRequestsCarryNoCookie()
    {
        // A forum host: the forum's own client would send the login here.
        auto loader = makeLoader(options());
        const QUrl url = m_images.url(QStringLiteral("/vector.svg"));
        // Checks the premise first. On a host that is not the forum's, missing login headers would
        // prove nothing.
        QVERIFY(m_forum.endpoints().isForumHost(url.host()));
        QVERIFY(!runTask(loader->load(url)).isBroken());
        const auto request = m_forum.server().lastRequest(url.host(), url.path());
        QVERIFY(request);
        QVERIFY(!request->hasHeader("cookie"));
        QVERIFY(!request->hasHeader("authorization"));
    }

    // Gives the logical size, in which a view lays the picture out, apart from the pixels actually
    // held. They differ for the vector picture: 240 x 120 logical, drawn as 480 x 240.
    void kindsOfPictures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSizeF>("logicalSize");
        QTest::addColumn<QSize>("pixelSize");
        QTest::addColumn<bool>("animated");
        QTest::newRow("jpeg") << "/gen/jpg/w_300_h_200" << QSizeF(300, 200) << QSize(300, 200)
                              << false;
        QTest::newRow("animated gif") << "/anim.gif" << QSizeF(120, 80) << QSize(120, 80) << true;
        // Drawn at twice its size, for sharp edges on dense screens.
        QTest::newRow("svg") << "/vector.svg" << QSizeF(240, 120) << QSize(480, 240) << false;
    }

    void kindsOfPictures()
    {
        QFETCH(QString, path);
        QFETCH(QSizeF, logicalSize);
        QFETCH(QSize, pixelSize);
        QFETCH(bool, animated);
        auto loader = makeLoader(options());
        const ImageLoadResult result = runTask(loader->load(m_images.url(path)));
        QVERIFY(!result.isBroken());
        QCOMPARE(result.image->logicalSize, logicalSize);
        QCOMPARE(result.image->image.size(), pixelSize);
        // The pixel ratio set on the image must match the two sizes: 480 x 240 at ratio 2 gives
        // 240 x 120. Without it a painter would draw the vector picture at double size.
        QCOMPARE(result.image->image.deviceIndependentSize(), logicalSize);
        QCOMPARE(result.image->isAnimated(), animated);
        if (animated) {
            // An animated picture keeps its encoded bytes beside the first image, since a player
            // needs them for the later frames. Reading all six frames back shows that the bytes
            // are complete.
            QCOMPARE(result.image->animationFormat, QByteArray("gif"));
            // QBuffer takes a pointer to a byte array it could change, so it gets a local copy,
            // declared first to outlive the buffer and the reader.
            QByteArray data = result.image->animationData;
            QBuffer buffer(&data);
            QImageReader reader(&buffer, result.image->animationFormat);
            QCOMPARE(reader.imageCount(), 6);
        }
    }

    void hugePictureIsDecodedScaledDown()
    {
        ImageLoaderOptions o = options();
        // Allows 7500 pixels. The picture has 400 * 300 = 120000, sixteen times as many, so each
        // side has to shrink by the square root of 16, that is by 4, to 100 x 75.
        o.decodeLimits.maxDecodedPixels = 100 * 75;
        auto loader = makeLoader(o);
        const ImageLoadResult result =
            runTask(loader->load(m_images.generatedUrl(QSize(400, 300))));
        QVERIFY(!result.isBroken());
        QCOMPARE(result.image->image.size(), QSize(100, 75));
        // The size a view reserves stays the picture's own.
        QCOMPARE(result.image->logicalSize, QSizeF(400, 300));
    }

    void decodedPicturesStayWithinTheLimits()
    {
        // A GIF whose screen is 65535 pixels wide around a one-pixel frame: scaling it to the
        // longest side allowed is not honoured by the reader.
        const QByteArray wideGif = QByteArray::fromHex(
            "474946383961ffff010080000000000000ffffff21f90401000000002c000000000100010000020144"
            "003b");
        const ImageLoadResult result = decodeImageBytes(wideGif, ImageDecodeLimits());
        // Two outcomes are accepted: the bytes are refused, or the picture comes out no wider than
        // the limit. What may not happen is a picture that ignores the limit because the reader
        // did.
        if (!result.isBroken()) {
            QVERIFY(result.image->image.width() <= ImageDecodeLimits().maxDecodedSide);
        }
    }

    void fewBytesDeclaringAHugeCanvasAreRefused()
    {
        // A GIF of 40 bytes with a 16000 x 1000 screen: the reader reports a smaller size, and
        // drawing the screen took a second.
        const QByteArray screen = QByteArray::fromHex(
            "474946383961803ee80380ff00000000fff7ff21f90401000000002c0001000000002c320000023b");
        QCOMPARE(decodeImageBytes(screen, ImageDecodeLimits()).failure, ImageLoadFailure::TooLarge);
        // 29 bytes with a screen of no width and 7424 high around a frame ending at 514: the
        // reader paints 514 x 7424 before it finds nothing to decode.
        const QByteArray noWidth =
            QByteArray::fromHex("4749463839610000001d8800000000000000002c00010000020144003b");
        QCOMPARE(decodeImageBytes(noWidth, ImageDecodeLimits()).failure,
                 ImageLoadFailure::TooLarge);

        // An empty vector picture of 555 x 5555 is drawn at about two million pixels, not at
        // twice its size (12 million).
        const ImageLoadResult tall = decodeImageBytes(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"555\" height=\"5555\"/>",
            ImageDecodeLimits());
        QVERIFY(!tall.isBroken());
        QCOMPARE(tall.image->logicalSize, QSizeF(555, 5555));
        // One factor is widened before the multiplication, so the product is computed in 64 bits.
        // To stay below two million pixels, 555 x 5555 (about 3.08 million) has to be drawn at
        // roughly 0.8 of its size.
        QVERIFY(qint64(tall.image->image.width()) * tall.image->image.height() <= 2'000'000);

        // A real picture of the same size brings its bytes and decodes.
        QImage noise(2500, 2000, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x) {
                // Multiplication binds tighter than ^, so two products are mixed. The arithmetic
                // is unsigned, where overflow wraps in a defined way, and the result is the same
                // on each run.
                line[x] = quint32(x * 2654435761u ^ y * 40503u);
            }
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(noise.save(&buffer, "PNG"));
        const ImageLoadResult decoded = decodeImageBytes(png, ImageDecodeLimits());
        QVERIFY(!decoded.isBroken());
        QCOMPARE(decoded.image->image.size(), QSize(2500, 2000));
    }

    // A preview uses a JPEG's cheap reductions by 2, 4 or 8 and takes the strongest one whose
    // longer side still reaches minSide. For 2000 x 1000 and 900, a half gives 1000 and fits,
    // while a quarter gives 500 and does not. For 1000 x 500 and 600, even a half is too small, so
    // there is no preview. An invalid QSize marks the rows where none is expected.
    void previewsOfLargeJpegs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("minSide");
        QTest::addColumn<QSize>("previewSize");
        QTest::newRow("an eighth")
            << QSize(2000, 1000) << QByteArray("JPG") << 250 << QSize(250, 125);
        QTest::newRow("a half") << QSize(2000, 1000) << QByteArray("JPG") << 900
                                << QSize(1000, 500);
        // A quarter of 2001 x 999 is 500.25 x 249.75, and the fractions are cut off: 500 x 249.
        QTest::newRow("odd sides round down")
            << QSize(2001, 999) << QByteArray("JPG") << 500 << QSize(500, 249);
        QTest::newRow("too small to gain")
            << QSize(1000, 500) << QByteArray("JPG") << 600 << QSize();
        QTest::newRow("png decodes whole anyway")
            << QSize(2000, 1000) << QByteArray("PNG") << 250 << QSize();
    }

    void previewsOfLargeJpegs()
    {
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        QFETCH(int, minSide);
        QFETCH(QSize, previewSize);
        const auto preview =
            decodeImagePreview(fakeGeneratedImage(size, format.constData()), minSide, {});
        QCOMPARE(preview.has_value(), previewSize.isValid());
        if (preview) {
            QCOMPARE(preview->image->image.size(), previewSize);
            // The preview reports the full picture's logical size, so a view does not change its
            // layout when the whole picture replaces it.
            QCOMPARE(preview->image->logicalSize, QSizeF(size));
        }
        // Bytes that are no picture give an empty result and not a broken one.
        QVERIFY(!decodeImagePreview("not a picture", 100, {}));
    }

    void previewOfALargeJpegComesBeforeTheWholePicture()
    {
        auto loader = makeLoader(options());
        const QUrl url = m_images.generatedUrl(QSize(3200, 2400), QStringLiteral("jpg"));
        // Both callbacks append to one list, so positions in it show the order of arrival: preview
        // first, whole picture second.
        QList<ImageLoadResult> heard;
        QObject receiver;
        const auto hear = [&heard](const ImageLoadResult& result) { heard.append(result); };
        loader->load(url, &receiver, hear);
        loader->preview(url, 400, &receiver, hear);
        // Decoding 3200 x 2400 can outlast the usual five seconds on a slow machine, hence the
        // longer wait.
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 2, 20'000);
        QCOMPARE(heard.at(0).image->image.size(), QSize(400, 300));
        QCOMPARE(heard.at(0).image->logicalSize, QSizeF(3200, 2400));
        QCOMPARE(heard.at(1).image->image.size(), QSize(3200, 2400));
        QCOMPARE(requestCount(url), 1);

        // From the disk cache as well; once in memory there is nothing to preview.
        auto again = makeLoader(options());
        heard.clear();
        again->load(url, &receiver, hear);
        again->preview(url, 400, &receiver, hear);
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 2, 20'000);
        QCOMPARE(heard.at(0).image->image.size(), QSize(400, 300));
        QCOMPARE(requestCount(url), 1);
        heard.clear();
        again->load(url, &receiver, hear);
        again->preview(url, 400, &receiver, hear);
        // The whole picture is in memory now, so load() delivers it and preview() has nothing to
        // add.
        QTRY_COMPARE(heard.size(), 1);
        QCOMPARE(heard.at(0).image->image.size(), QSize(3200, 2400));
    }

    // Covers both ways a data address can carry its content, base64 and percent encoding. A
    // default QSizeF counts as empty and marks the row that must fail.
    void dataUrisDecodeWithoutNetwork_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QSizeF>("logicalSize");
        QTest::newRow("base64 png")
            << QStringLiteral("data:image/png;base64,") +
                   QString::fromLatin1(fakeGeneratedImage(QSize(30, 20)).toBase64())
            << QSizeF(30, 20);
        QTest::newRow("percent-encoded svg")
            << QStringLiteral("data:image/svg+xml;utf8,") +
                   QString::fromLatin1(fakeSvgImage().toPercentEncoding())
            << QSizeF(240, 120);
        QTest::newRow("not a picture")
            << QStringLiteral("data:image/png;base64,bm90IGEgcGljdHVyZQ==") << QSizeF();
    }

    void dataUrisDecodeWithoutNetwork()
    {
        QFETCH(QString, uri);
        QFETCH(QSizeF, logicalSize);
        auto loader = makeLoader(options());
        const ImageLoadResult result = runTask(loader->load(QUrl(uri)));
        if (logicalSize.isEmpty()) {
            QCOMPARE(result.failure, ImageLoadFailure::Undecodable);
        } else {
            QVERIFY(!result.isBroken());
            QCOMPARE(result.image->logicalSize, logicalSize);
        }
        // The log is read without a host filter, so a request to any host the server answers for
        // would show here.
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    // Lists which addresses may be loaded, with and without local sources. Allowing local sources
    // opens file and asset addresses and nothing else: the rows for scripts, FTP, relative paths
    // and local network hosts pass true and are still refused.
    void sources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("allowLocal");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://pic.vizu.test/a.png" << false << true;
        QTest::newRow("http") << "http://pic.vizu.test/a.png" << false << true;
        QTest::newRow("data image") << "data:image/gif;base64,R0lG" << false << true;
        // The data scheme is not enough by itself, the media type has to be an image.
        QTest::newRow("data html") << "data:text/html;base64,PGI+" << false << false;
        QTest::newRow("file") << "file:///etc/hosts" << false << false;
        QTest::newRow("file allowed") << "file:///tmp/a.png" << true << true;
        QTest::newRow("asset") << "asset:assets/emotions/smile.png" << false << false;
        QTest::newRow("asset allowed") << "asset:assets/emotions/smile.png" << true << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << true << false;
        QTest::newRow("ftp") << "ftp://pic.vizu.test/a.png" << true << false;
        QTest::newRow("no host") << "http:///a.png" << false << false;
        QTest::newRow("relative") << "/a.png" << true << false;
        QTest::newRow("loopback") << "http://127.0.0.1:1/a.png" << true << false;
        QTest::newRow("metadata address") << "http://169.254.169.254/latest/a.png" << true << false;
        // A host written as one number: 127 * 16777216 + 1 is the loopback address. A check on the
        // text of the host alone would miss it.
        QTest::newRow("decimal loopback") << "http://2130706433/a.png" << true << false;
        // The IPv4 address inside the IPv6 form is the one that has to be judged.
        QTest::newRow("private, mapped in IPv6")
            << "https://[::ffff:10.0.0.1]/a.png" << true << false;
        QTest::newRow("localhost") << "http://localhost:8080/a.png" << true << false;
    }

    void sources()
    {
        QFETCH(QString, source);
        QFETCH(bool, allowLocal);
        QFETCH(bool, allowed);
        QCOMPARE(ImageLoader::isAllowedSource(QUrl(source), {allowLocal}), allowed);
        // Checks that load() applies the same rule as isAllowedSource(): a refused source gives
        // NotAllowed before any request is sent.
        if (!allowed) {
            auto loader = makeLoader(options());
            QCOMPARE(runTask(loader->load(QUrl(source), {allowLocal})).failure,
                     ImageLoadFailure::NotAllowed);
            QVERIFY(m_forum.server().requests().isEmpty());
        }
    }

    void redirectsIntoTheLocalNetworkAreRefused_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("loads");
        QTest::newRow("loopback") << "http://127.0.0.1:1/a.png" << false;
        QTest::newRow("metadata address") << "http://169.254.169.254/a.png" << false;
        QTest::newRow("localhost") << "http://localhost/a.png" << false;
        QTest::newRow("another public host") << "http://pic.vizu.test/gen/png/w_20_h_10" << true;
    }

    void redirectsIntoTheLocalNetworkAreRefused()
    {
        QFETCH(QString, location);
        QFETCH(bool, loads);
        const QUrl url = m_images.url(QStringLiteral("/moved.png"));
        // Replaces the answer for one path, so the first request is allowed and the decision falls
        // on the address it redirects to.
        m_forum.server().setResponse("GET", url.host(), url.path(),
                                     FakeHttpResponse::redirect(location.toUtf8()));
        auto loader = makeLoader(options());
        const ImageLoadResult result = runTask(loader->load(url));
        QCOMPARE(result.isBroken(), !loads);
        const QUrl target(location);
        // The server records requests by host. For a refused redirect the log must be empty for
        // the target, which shows that the address was judged before it was contacted and not
        // after.
        QCOMPARE(m_forum.server().findRequests(target.host()).isEmpty(), !loads);
        if (!loads) {
            // The failure is Network and not NotAllowed, because the address the caller asked for
            // was itself allowed.
            QCOMPARE(result.failure, ImageLoadFailure::Network);
        }
    }

    void localSourcesLoadWhenAllowed()
    {
        auto loader = makeLoader(options());
        const QString path = m_cacheDir->filePath(QStringLiteral("local.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fakeGeneratedImage(QSize(12, 10)));
        // Closing writes the buffered bytes out. Without it the loader could read a file that is
        // still short.
        file.close();

        const ImageLoadResult local =
            runTask(loader->load(QUrl::fromLocalFile(path), {.allowLocalSources = true}));
        QVERIFY(!local.isBroken());
        QCOMPARE(local.image->logicalSize, QSizeF(12, 10));
        const ImageLoadResult asset = runTask(loader->load(
            QUrl(QStringLiteral("asset:assets/emotions/smile.png")), {.allowLocalSources = true}));
        QVERIFY(!asset.isBroken());
        // Not a regular file: nothing waits on a device.
        QCOMPARE(runTask(loader->load(QUrl::fromLocalFile(QStringLiteral("/dev/zero")),
                                      {.allowLocalSources = true}))
                     .failure,
                 ImageLoadFailure::Undecodable);
    }

    void resultsFinishingTogetherArriveTogether()
    {
        ImageLoaderOptions o = options();
        // Only "nothing else is loading" may set delivery off here.
        o.deliveryBatchMs = 60'000;
        auto loader = makeLoader(o);
        const auto early = std::make_shared<FakeAnswerGate>();
        const auto late = std::make_shared<FakeAnswerGate>();
        QList<QUrl> urls;
        for (const char16_t* name : {u"a", u"b", u"c"}) {
            urls.append(m_images.generatedUrl(QSize(40, 30), QStringLiteral("png"),
                                              QString::fromUtf16(name)));
            m_forum.server().queueResponses(
                "GET", urls.last().host(), urls.last().path(),
                FakeHttpResponse::bytes(fakeGeneratedImage(QSize(40, 30)), "image/png")
                    .holdUntil(urls.size() < 3 ? early : late));
        }
        int delivered = 0;
        QObject receiver;
        for (const QUrl& url : urls) {
            loader->load(url, &receiver, [&delivered](const ImageLoadResult& result) {
                QVERIFY(!result.isBroken());
                ++delivered;
            });
        }
        // All three requests have to be out before a gate opens. With one still unsent, the later
        // counts would not show two finished loads waiting for the third.
        QTRY_COMPARE(m_forum.server().requests().size(), 3);
        early->release();
        QTRY_COMPARE(loader->unfinishedLoadCount(), 1);
        // Finished, but held back while another is still coming.
        QCOMPARE(delivered, 0);
        // Unfinished loads are those still being fetched or decoded, here one. Pending loads also
        // include finished ones not yet delivered, so the count is still three.
        QCOMPARE(loader->pendingLoadCount(), 3);

        late->release();
        QTRY_COMPARE(delivered, 3);
        QCOMPARE(loader->pendingLoadCount(), 0);
    }

    void loaderDestroyedWithLoadsUnderWayCancelsThem()
    {
        auto loader = makeLoader(options());
        const QUrl stalled = m_images.url(QStringLiteral("/stalled.png"));
        std::optional<ImageLoadResult> heard;
        QObject receiver;
        // One address is loaded by callback and by coroutine, so that both ways of asking are seen
        // to end. They share one request, and with the generated picture the server sees two.
        loader->load(stalled, &receiver, [&heard](const ImageLoadResult& r) { heard = r; });
        std::optional<ImageLoadResult> awaited;
        auto waiting = awaitInto(loader->load(stalled), &awaited);
        // A decode on a worker is under way too.
        loader->load(m_images.generatedUrl(QSize(800, 600)), nullptr, [](const auto&) {});
        QTRY_COMPARE(m_forum.server().findRequests(m_images.host).size(), 2);

        // The loader goes while the gate is still closed, so no answer can have ended these loads.
        // Both callers must hear Cancelled: a coroutine left without a result would stay suspended
        // for good.
        loader.reset();
        QTRY_VERIFY(heard && awaited);
        QCOMPARE(heard->failure, ImageLoadFailure::Cancelled);
        QCOMPARE(awaited->failure, ImageLoadFailure::Cancelled);
        // Opened only after the results are in. The server can then finish its held answer, and
        // the wait shows that no connection stays open.
        m_images.stallGate->release();
        QTRY_COMPARE(m_forum.server().openConnectionCount(), 0);
    }
};

// Runs with a QCoreApplication and no GUI application, so the code under test has to work with
// QImage and cannot rely on QPixmap or a screen.
QTEST_GUILESS_MAIN(TestImageLoader)
#include "test_image_loader.moc"
