// The emotion picker over a catalogue of 30 categories of 60 pictures each, the pictures on the
// fake forum's picture host (served from a thread of its own), in a 1280 x 860 window with the
// composer's toolbar:
// - from a click on the emotion button to the sheet's first frame (the first open fetches the
//   shown category's pictures, the later ones find them in memory);
// - a category switch (a click on a chip until the frame with the new grid is painted);
// - a scroll step of the grid (40 px, laid out and its frame painted);
// A frame repaints the part of the window the change touches, with whatever shows through it
// (the sheet for a switch, the grid for a scroll step); with --whole-window, the whole window.
// - PNG decodes on the UI thread (every PNG decode of the process is counted by thread: see
//   png_create_read_struct below);
// - after a restart (a new picture cache over the same folder, nothing in memory), the requests
//   the forum sees for the pictures in view.
// Beside it, Chromium (a QWebEnginePage offscreen) showing a page with the same grid of 160 px
// picture tiles from the same host: its load with every picture, and its first contentful
// paint by the page's own clock.
// Run a Release build:
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
//   QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu pelorand_emotion_picker_bench [--pelorand-only]
//   [--whole-window]
#include "auth/web_login_profile.h"
#include "bench_measure.h"
#include "forum_thread.h"
#include "services/composer/composer_emotion_cache_manager.h"
#include "support/fake_emotion_routes.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_forum_server.h"
#include "support/task_runner.h"
#include "support/thread_cpu_time.h"
#include "userdata/favorite_emotion_store.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/composer_emotion_catalog_controller.h"
#include "viewModels/composer/composer_emotion_picker_view_model.h"
#include "widgets/common/sheet_host.h"
#include "widgets/composer/emotions/composer_emotion_picker_sheet.h"
#include "widgets/composer/emotions/emotion_grid.h"
#include "widgets/composer/emotions/emotion_grid_tile.h"
#include "widgets/composer/emotions/emotion_image.h"
#include "widgets/composer/toolbar/quill_composer_toolbar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <time.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using benchMeasure::waitFor;

constexpr int kCategories = 30;
constexpr int kEmotionsPerCategory = 60;
constexpr int kOpenRuns = 10;
constexpr int kScrollStep = 40;
const QSize kWindowSize(1280, 860);

std::atomic<Qt::HANDLE> g_uiThread{nullptr};
std::atomic<int> g_pngDecodes{0};
std::atomic<int> g_pngDecodesOnUiThread{0};

} // namespace

// Qt reads PNG through the system's libpng, and every read starts with this call. The
// benchmark's own definition comes first in the symbol lookup: it counts the call by thread
// and hands it on to libpng's.
extern "C" void* png_create_read_struct(const char* version, void* errorPointer, void* onError,
                                        void* onWarning)
{
    using Create = void* (*)(const char*, void*, void*, void*);
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "png_create_read_struct"));
    ++g_pngDecodes;
    if (QThread::currentThreadId() == g_uiThread.load()) {
        ++g_pngDecodesOnUiThread;
    }
    return next ? next(version, errorPointer, onError, onWarning) : nullptr;
}

namespace {

using EmotionForum = ForumThread<FakeEmotionRoutes>;

// Requests for emotion pictures the forum has answered so far.
int pictureRequests(EmotionForum& forum)
{
    int count = 0;
    forum.withServer([&count](FakeForumServer& server) {
        for (const FakeHttpRequest& request : server.requests()) {
            count += request.path.startsWith(u"/emotion/"_s) ? 1 : 0;
        }
    });
    return count;
}

QString pictureName(int category, int index)
{
    return u"c%1-%2.png"_s.arg(category).arg(index);
}

QByteArray benchCatalog(const FakeEmotionRoutes& routes)
{
    QStringList categories;
    for (int c = 0; c < kCategories; ++c) {
        QStringList emotions;
        for (int i = 0; i < kEmotionsPerCategory; ++i) {
            emotions.append(
                u"{\"id\":\"%1-%2\",\"title\":\"表情%2\",\"url\":\"%3\"}"_s.arg(c).arg(i).arg(
                    routes.pictureUrl(pictureName(c, i)).toString()));
        }
        categories.append(u"{\"category\":\"分类%1\",\"emotions\":[%2]}"_s.arg(c).arg(
            emotions.join(QLatin1Char(','))));
    }
    return (u"{\"categories\":["_s + categories.join(QLatin1Char(',')) + u"]}"_s).toUtf8();
}

double elapsedMs(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// With --whole-window every measured frame repaints the whole window; by default it repaints
// the part of the window the change touches (the sheet for a category switch, the grid for a
// scroll step), with whatever shows through it.
bool g_wholeWindow = false;

void paintFrame(QWidget* window, QWidget* changed)
{
    (g_wholeWindow ? window : changed)->repaint();
}

// The composer's toolbar in a window, over a catalogue controller with its own picture cache
// in `cacheFolder`; destroyed, it is like the program after it quit.
struct PickerWindow {
    std::unique_ptr<ComposerEmotionCacheManager> cache;
    std::unique_ptr<ComposerEmotionCatalogController> catalog;
    ComposerDocumentController document;
    std::unique_ptr<QWidget> window;
    QuillComposerToolbar* toolbar = nullptr;

    PickerWindow(const ForumEndpoints& endpoints, const QString& cacheFolder,
                 const QString& dataFolder, const QByteArray& catalogText)
        : cache(std::make_unique<ComposerEmotionCacheManager>(endpoints, cacheFolder))
        , catalog(std::make_unique<ComposerEmotionCatalogController>(
              [catalogText](QString) -> QCoro::Task<QByteArray> { co_return catalogText; },
              ComposerEmotionCatalogController::TextLoader(),
              std::make_shared<FavoriteEmotionStore>([dataFolder] { return dataFolder; }), nullptr,
              cache.get()))
        , window(std::make_unique<QWidget>())
    {
        auto* column = new QVBoxLayout(window.get());
        toolbar = new QuillComposerToolbar(&document, {[] {}, [] {}, {}, [] {}, {}, {}}, nullptr,
                                           catalog.get(), window.get());
        column->addWidget(toolbar);
        column->addStretch(1);
        window->resize(kWindowSize);
        window->show();
    }

    ~PickerWindow()
    {
        window.reset();
        catalog.reset();
        cache.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QAbstractButton* emotionButton() const
    {
        return toolbar->findChild<QAbstractButton*>(u"composer-toolbar-emotion-button"_s);
    }
    ComposerEmotionPickerSheet* sheet() const
    {
        return window->findChild<ComposerEmotionPickerSheet*>(u"composer-emotion-picker-sheet"_s);
    }
    SheetHost* host() const
    {
        return window->findChild<SheetHost*>(u"composer-emotion-picker-host"_s);
    }

    // The tiles of the shown grid that lie in its view.
    QList<EmotionGridTile*> visibleTiles() const
    {
        QList<EmotionGridTile*> visible;
        ComposerEmotionPickerSheet* picker = sheet();
        EmotionGrid* grid = picker ? picker->grid() : nullptr;
        if (!grid) {
            return visible;
        }
        // Tiles whose picture lies at least partly inside the grid's view.
        const QRect view = grid->viewport()->rect();
        for (EmotionGridTile* tile : grid->tiles()) {
            const QWidget* picture = tile->picture();
            const QRect at(picture->mapTo(grid->viewport(), QPoint()), picture->size());
            if (tile->isVisible() && view.intersects(at)) {
                visible.append(tile);
            }
        }
        return visible;
    }
    bool visiblePicturesShown() const
    {
        const QList<EmotionGridTile*> tiles = visibleTiles();
        return !tiles.isEmpty() && std::all_of(tiles.begin(), tiles.end(), [](auto* tile) {
            return tile->picture()->state() == EmotionImage::State::Shown;
        });
    }

    // Opens the picker and answers the milliseconds to its first frame, or -1.
    double open()
    {
        window->repaint();
        QElapsedTimer clock;
        clock.start();
        emotionButton()->click();
        if (!waitFor([this] { return sheet() && sheet()->isVisible() && sheet()->grid(); })) {
            return -1;
        }
        window->repaint();
        return elapsedMs(clock);
    }

    void close()
    {
        if (SheetHost* sheetHost = host()) {
            sheetHost->closeWith(QVariant());
        }
        waitFor([this] { return !host(); });
    }
};

void printFigure(const char* name, std::vector<double> values, double target, const char* unit,
                 double share = 0.5)
{
    const double value = benchMeasure::percentile(values, share);
    std::printf("  %-46s %8.2f %s (median %.2f, max %.2f, %zu runs)  target < %.0f %s: %s\n", name,
                value, unit, benchMeasure::median(values), benchMeasure::percentile(values, 1.0),
                values.size(), target, unit, value < target ? "met" : "MISSED");
}

struct ChromiumFigures {
    double coldLoadMs = -1;
    double warmLoadMs = -1;
    double firstPaintMs = -1;
};

QString chromiumGridPage(const FakeEmotionRoutes& routes)
{
    QString tiles;
    for (int i = 0; i < kEmotionsPerCategory; ++i) {
        tiles +=
            u"<div class=\"t\"><img src=\"%1\" width=\"160\" height=\"160\" alt=\"\"></div>"_s.arg(
                routes.pictureUrl(pictureName(0, i)).toString());
    }
    return u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
           "body{margin:0;font-family:sans-serif;background:#fff}"
           "h1{font-size:16px;margin:16px 20px}"
           ".g{display:grid;grid-template-columns:repeat(auto-fill,160px);gap:12px;"
           "padding:0 20px;height:430px;overflow-y:auto}"
           ".t{width:160px;height:160px;border-radius:16px;background:#eee;overflow:hidden}"
           ".t img{width:160px;height:160px;object-fit:contain}"
           "</style></head><body><h1>选择表情</h1><div class=\"g\">"_s +
           tiles + u"</div></body></html>"_s;
}

ChromiumFigures measureChromium(const EmotionForum& forum)
{
    ChromiumFigures figures;
    QWebEngineView view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.page()->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    view.resize(kWindowSize);
    view.show();
    const QString html = chromiumGridPage(forum.routes());
    const QUrl base(u"http://bbs."_s + forum.endpoints().forumDomain + u"/"_s);
    figures.coldLoadMs = benchMeasure::chromiumLoadMs(*view.page(), html, base);
    std::vector<double> loads;
    std::vector<double> paints;
    for (int i = 0; i < 5; ++i) {
        loads.push_back(benchMeasure::chromiumLoadMs(*view.page(), html, base));
        QEventLoop loop;
        double paint = -1;
        view.page()->runJavaScript(
            u"(function(){const e=performance.getEntriesByName('first-contentful-paint');"
            "return e.length?e[0].startTime:-1;})()"_s,
            [&](const QVariant& value) {
                paint = value.toDouble();
                loop.quit();
            });
        QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
        loop.exec();
        if (paint >= 0) {
            paints.push_back(paint);
        }
    }
    figures.warmLoadMs = benchMeasure::median(loads);
    figures.firstPaintMs = paints.empty() ? -1 : benchMeasure::median(paints);
    return figures;
}

} // namespace

int main(int argc, char* argv[])
{
    benchMeasure::prepareApplication();
    QApplication app(argc, argv);
    benchMeasure::styleApplication(app);
    SheetHost::setAnimationsEnabled(false);
    g_uiThread = QThread::currentThreadId();
    const bool pelorandOnly = QCoreApplication::arguments().contains(u"--pelorand-only"_s);
    g_wholeWindow = QCoreApplication::arguments().contains(u"--whole-window"_s);

    // The fake forum's emotion routes, on a thread of their own, so that drawing the pictures it
    // serves costs the UI thread nothing.
    EmotionForum forum(registerFakeEmotionRoutes);
    if (!forum.listening()) {
        std::fprintf(stderr, "the fake forum did not start\n");
        return 1;
    }
    QTemporaryDir root;
    const QString cacheFolder = root.filePath(u"emotion_images"_s);
    const QString dataFolder = root.filePath(u"data"_s);
    const QByteArray catalogText = benchCatalog(forum.routes());

    std::vector<double> opens;
    std::vector<double> switches;
    std::vector<double> scrolls;
    std::vector<double> switchesCpu;
    std::vector<double> scrollsCpu;
    double coldOpen = -1;
    int visibleCount = 0;
    g_pngDecodes = 0;
    g_pngDecodesOnUiThread = 0;
    {
        PickerWindow picker(forum.endpoints(), cacheFolder, dataFolder, catalogText);
        // The catalogue is read before the first open, as the program does at start.
        runTask(picker.catalog->ensureInitialized());
        for (int run = 0; run <= kOpenRuns; ++run) {
            const double ms = picker.open();
            if (ms < 0) {
                std::fprintf(stderr, "the picker did not open\n");
                return 1;
            }
            if (run == 0) {
                coldOpen = ms;
            } else {
                opens.push_back(ms);
            }
            if (!waitFor([&] { return picker.visiblePicturesShown(); })) {
                int shown = 0;
                int fallback = 0;
                const QList<EmotionGridTile*> tiles = picker.visibleTiles();
                for (EmotionGridTile* tile : tiles) {
                    shown += tile->picture()->state() == EmotionImage::State::Shown ? 1 : 0;
                    fallback += tile->picture()->state() == EmotionImage::State::Fallback ? 1 : 0;
                }
                std::fprintf(stderr,
                             "the pictures in view did not show: %d shown, %d failed of %lld\n",
                             shown, fallback, static_cast<long long>(tiles.size()));
                return 1;
            }
            visibleCount = int(picker.visibleTiles().size());
            if (run < kOpenRuns) {
                picker.close();
            }
        }

        // Category switches: every category once, then back to the first.
        for (int category = 2; category <= kCategories + 1; ++category) {
            const int index = category > kCategories ? 1 : category;
            auto* chip = picker.sheet()->findChild<QAbstractButton*>(
                u"composer-emotion-category-%1"_s.arg(index));
            if (!chip) {
                std::fprintf(stderr, "no chip for category %d\n", index);
                return 1;
            }
            picker.window->repaint();
            QElapsedTimer clock;
            clock.start();
            const double cpuStart = threadCpuMs();
            chip->click();
            if (!waitFor([&] {
                    return picker.sheet()->grid() && picker.sheet()->grid()->objectName() ==
                                                         u"composer-emotion-grid-%1"_s.arg(index);
                })) {
                std::fprintf(stderr, "category %d did not show\n", index);
                return 1;
            }
            paintFrame(picker.window.get(), picker.sheet());
            switches.push_back(elapsedMs(clock));
            switchesCpu.push_back(threadCpuMs() - cpuStart);
            waitFor([&] { return picker.visiblePicturesShown(); });
        }

        // Scroll steps down the grid and back up, pictures loading as they come into view.
        QScrollBar* bar = picker.sheet()->grid()->verticalScrollBar();
        for (int pass = 0; pass < 4; ++pass) {
            const int direction = pass % 2 == 0 ? 1 : -1;
            while (direction > 0 ? bar->value() < bar->maximum() : bar->value() > 0) {
                QElapsedTimer clock;
                clock.start();
                const double cpuStart = threadCpuMs();
                bar->setValue(bar->value() + direction * kScrollStep);
                paintFrame(picker.window.get(), picker.sheet()->grid());
                scrolls.push_back(elapsedMs(clock));
                scrollsCpu.push_back(threadCpuMs() - cpuStart);
                QCoreApplication::processEvents();
            }
            waitFor([&] { return picker.visiblePicturesShown(); });
        }
        picker.close();
    }
    const int decodes = g_pngDecodes;
    const int uiDecodes = g_pngDecodesOnUiThread;

    // A restart: a new cache over the same folder, the picker opened once more.
    int restartRequests = -1;
    double restartOpen = -1;
    {
        const int before = pictureRequests(forum);
        PickerWindow picker(forum.endpoints(), cacheFolder, dataFolder, catalogText);
        runTask(picker.catalog->ensureInitialized());
        restartOpen = picker.open();
        if (restartOpen < 0 || !waitFor([&] { return picker.visiblePicturesShown(); })) {
            std::fprintf(stderr, "the picker did not show its pictures after the restart\n");
            return 1;
        }
        restartRequests = pictureRequests(forum) - before;
        picker.close();
    }

    ChromiumFigures chromium;
    if (!pelorandOnly) {
        // The web engine reads its switches once, when it starts: its pictures come from the
        // fake forum too.
        const QString proxy = WebLoginProfile::proxySwitches(forum.endpoints());
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + ' ' + proxy.toLatin1();
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
        chromium = measureChromium(forum);
    }

    std::printf("Emotion picker: %d categories of %d pictures at %dx%d, %d tiles in view, %s\n",
                kCategories, kEmotionsPerCategory, kWindowSize.width(), kWindowSize.height(),
                visibleCount,
                g_wholeWindow ? "each frame the whole window" : "each frame the part changed");
    std::printf("  %-46s %8.2f ms\n", "first open (pictures from the forum)", coldOpen);
    printFigure("emotion button to first frame, median", opens, 100, "ms");
    printFigure("category switch to its frame, median", switches, 16, "ms");
    printFigure("  the same, UI thread's CPU time", switchesCpu, 16, "ms");
    printFigure("grid scroll step (40 px), 95th percentile", scrolls, 8, "ms", 0.95);
    printFigure("  the same, UI thread's CPU time", scrollsCpu, 8, "ms", 0.95);
    std::printf("  %-46s %8d of %d PNG decodes  target 0: %s\n", "PNG decodes on the UI thread",
                uiDecodes, decodes, decodes > 0 && uiDecodes == 0 ? "met" : "MISSED");
    std::printf("  %-46s %8.2f ms\n", "after a restart: button to first frame", restartOpen);
    std::printf("  %-46s %8d  target 0: %s\n", "after a restart: requests for pictures in view",
                restartRequests, restartRequests == 0 ? "met" : "MISSED");
    if (!pelorandOnly) {
        std::printf("Chromium, a page with the same grid of %d tiles of 160 px:\n",
                    kEmotionsPerCategory);
        std::printf("  %-46s %8.2f ms\n", "first load with every picture", chromium.coldLoadMs);
        std::printf("  %-46s %8.2f ms\n", "load with every picture, median of 5",
                    chromium.warmLoadMs);
        std::printf("  %-46s %8.2f ms\n", "first contentful paint (page clock), median",
                    chromium.firstPaintMs);
        const double pelorand = benchMeasure::median(opens);
        std::printf("  Pelorand's first frame (%.2f ms) against Chromium's first paint (%.2f "
                    "ms): %s\n",
                    pelorand, chromium.firstPaintMs,
                    chromium.firstPaintMs > pelorand ? "faster" : "NOT faster");
    }
    return 0;
}
