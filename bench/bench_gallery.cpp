// Opening the photo gallery on a 6000 x 4000 JPEG served by the fake forum: the time until the
// first picture is drawn, until the whole picture is there, and the longest time the UI thread
// was busy at once from the opening until the whole picture has been drawn and settled. The
// fake forum runs on a thread of its own, so serving the picture costs the UI thread nothing.
// Run a Release build: pelorand_gallery_bench (offscreen unless QT_QPA_PLATFORM says
// otherwise).
#include "bench_application.h"
#include "forum_thread.h"
#include "machine_load.h"
#include "pages/media/photo_gallery_page.h"
#include "services/media/image_loader.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_forum_server.h"
#include "support/fake_image_routes.h"
#include "ui_stall_watch.h"
#include "utils/app_context.h"
#include "widgets/media/zoomable_image_view.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRuns = 5;
const QSize kPictureSize(6000, 4000);
const QSize kWindowSize(1280, 800);
// After the whole picture has come, the smaller copies are made; watched this long too.
constexpr int kSettleMs = 500;

struct Run {
    double firstPictureMs = -1;
    double wholePictureMs = -1;
    double longestStallMs = -1;
    // The most CPU time the UI thread spent in one such gap: what a busy machine does not add.
    double longestStallCpuMs = -1;
};

// Opens a gallery page on the address in a window and waits until its picture is whole.
Run openGallery(ImageLoader& loader, const QUrl& url)
{
    AppContext context;
    context.provideValue<ImageLoader>(&loader, QStringLiteral("ImageLoader"));
    QWidget window;
    window.resize(kWindowSize);
    window.show();
    QCoreApplication::processEvents();

    PhotoGalleryRouteData data;
    data.imageUrls = {url.toString()};
    Run run;
    UiStallWatch stalls;
    QElapsedTimer clock;
    QEventLoop loop;
    stalls.start();
    clock.start();
    auto* page = new PhotoGalleryPage(context, data, &window);
    page->resize(window.size());
    page->show();
    auto* view = page->findChild<ZoomableImageView*>(QStringLiteral("photo-gallery-image-0"));
    QObject::connect(view, &ZoomableImageView::pictureShown, view,
                     [&run, &clock] { run.firstPictureMs = double(clock.nsecsElapsed()) / 1e6; });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (run.wholePictureMs < 0 && view->hasWholePicture()) {
            run.wholePictureMs = double(clock.nsecsElapsed()) / 1e6;
            view->update();
            QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
        }
        if (view->isBroken()) {
            loop.quit();
        }
    });
    poll.start(1);
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    loop.exec();
    run.longestStallMs = stalls.stop();
    run.longestStallCpuMs = stalls.longestCpuMs();
    delete page;
    return run;
}

// A target of 0 means none.
void report(const char* name, std::vector<double> values, double target = 0)
{
    std::sort(values.begin(), values.end());
    std::printf("%-36s median %7.1f ms  max %7.1f ms", name, values[values.size() / 2],
                values.back());
    if (target > 0) {
        std::printf("  (target < %.0f ms)", target);
    }
    std::printf("\n");
}

} // namespace

int main()
{
    ensureBenchApplication();
    // The fake forum's picture routes, on a thread of their own.
    ForumThread<FakeImageRoutes> forum([](FakeForumServer& server, const ForumEndpoints&) {
        return registerFakeImageRoutes(server, QStringLiteral("vizu.test"));
    });
    if (!forum.listening()) {
        std::fprintf(stderr, "the fake forum did not start\n");
        return 1;
    }
    const ForumEndpoints endpoints = forum.endpoints();
    const FakeImageRoutes& routes = forum.routes();

    // Warms up the forum's picture (made once), the JPEG reader and the workers.
    {
        ImageLoader loader(endpoints);
        const Run warm =
            openGallery(loader, routes.generatedUrl(kPictureSize, QStringLiteral("jpg"),
                                                    QStringLiteral("warm")));
        if (warm.wholePictureMs < 0) {
            std::fprintf(stderr, "the picture did not load\n");
            return 1;
        }
    }

    std::vector<double> first;
    std::vector<double> whole;
    std::vector<double> stalls;
    std::vector<double> cachedFirst;
    std::vector<double> cachedStalls;
    std::vector<double> stallsCpu;
    std::vector<double> cachedStallsCpu;
    for (int i = 0; i < kRuns; ++i) {
        // A new loader and a new address each time: nothing is cached in memory or on disk.
        ImageLoader loader(endpoints);
        const QUrl url = routes.generatedUrl(kPictureSize, QStringLiteral("jpg"),
                                             QStringLiteral("run%1").arg(i));
        const Run cold = openGallery(loader, url);
        first.push_back(cold.firstPictureMs);
        whole.push_back(cold.wholePictureMs);
        stalls.push_back(cold.longestStallMs);
        stallsCpu.push_back(cold.longestStallCpuMs);
        // Opened again, as from a post that already shows the picture.
        const Run cached = openGallery(loader, url);
        cachedFirst.push_back(cached.firstPictureMs);
        cachedStalls.push_back(cached.longestStallMs);
        cachedStallsCpu.push_back(cached.longestStallCpuMs);
    }
    std::printf("Gallery on a %dx%d JPEG in a %dx%d window, %d runs\n", kPictureSize.width(),
                kPictureSize.height(), kWindowSize.width(), kWindowSize.height(), kRuns);
    report("first picture (downloaded)", first, 150);
    report("whole picture (downloaded)", whole);
    report("longest UI stall (downloaded)", stalls, 16);
    report("longest UI CPU gap (downloaded)", stallsCpu, 16);
    report("first picture (already decoded)", cachedFirst, 150);
    report("longest UI stall (already decoded)", cachedStalls, 16);
    report("longest UI CPU gap (already decoded)", cachedStallsCpu, 16);
    std::printf("load average: %s\n", machineLoad().constData());
    return 0;
}
