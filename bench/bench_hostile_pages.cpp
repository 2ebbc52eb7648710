// The demo forum's three hostile threads opened in the running program, as a reader would:
// - a 5 MB article answered by one unbroken word of a million letters;
// - replies holding a dice with 100,000 results, details nested 10,000 deep, a card with a
//   5,000-character title, tables nested 100,000 deep and 300,000 stray paragraph ends;
// - a main post of 500 pictures, very tall, very wide and with absurd declared sizes.
// For each: how late a back key pressed 150 ms after the opening takes effect, then, opened
// again, the time until the page shows, the longest stall of the UI thread's event loop while
// it opens and while it is scrolled through to its end, the UI thread's CPU time, the peak of
// the memory the program adds, and what it still holds once the page is closed.
// With --reading N, a long reading instead: N thread opens, one after another, of the demo
// threads with pictures (or the threads named after it), each read to its end and left, with
// the program's memory before the first and after each going back: resident, anonymous, the
// allocator's bytes in use and kept free, the decoded pictures the image loader keeps, and the
// widgets and the window's objects alive, then the same once freed memory has been trimmed.
// The demo forum runs as a child process (the pictures it draws are not ours). Run a Release
// build offscreen (QT_QPA_PLATFORM=offscreen pelorand_hostile_pages_bench) or in a real
// window; with PELORAND_BENCH_TRACE set it also prints each UI event over a millisecond and
// each stall.
#include "app/app_services.h"
#include "app/launch_app.h"
#include "app/pelorand_app.h"
#include "bench_trace.h"
#include "machine_load.h"
#include "network/forum_endpoints.h"
#include "platform/in_memory_secure_store.h"
#include "resident_memory.h"
#include "router/router.h"
#include "services/media/image_loader.h"
#include "theme/system_color_scheme.h"
#include "ui_stall_watch.h"
#include "userdata/settings_preferences_store.h"
#include "widgets/post/pelorand_html_widget.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDevice>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

struct HostileCase {
    const char* tid;
    const char* name;
};

constexpr HostileCase kCases[] = {
    {"62810010", "5 MB article, 1,000,000-letter word"},
    {"62810011", "dice, nested details, long card title"},
    {"62810021", "500 pictures, absurd sizes"},
};

// The demo threads with pictures in their posts: the guide, the dice, the gallery, the
// newcomer's question, the showcase and the composer's post, then the home list's own.
constexpr const char* kPictureThreads[] = {
    "62810001", "62810003", "62810004", "62810005", "62810007", "62810009",
    "62820001", "62820004", "62820005", "62820007", "62820008", "62820010",
    "62820013", "62820016", "62820019", "62820022", "62820023", "62820025",
};

double elapsedMs(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// Times every event the loop hands out at the top level and keeps the longest, so that a stall
// can be put down to the event that made it.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    struct Longest {
        double ms = 0;
        QByteArray what;
    };

    void restart()
    {
        m_longest = {};
        m_longestCpu = {};
    }
    // By the wall clock, and by the UI thread's CPU time (which a loaded machine leaves alone).
    Longest longest() const { return m_longest; }
    Longest longestCpu() const { return m_longestCpu; }

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Only the UI thread's own loop; workers deliver their events here too.
        if (m_depth > 0 || QThread::currentThread() != thread()) {
            return QApplication::notify(receiver, event);
        }
        ++m_depth;
        const int type = event->type();
        // Read before the event: it may delete its receiver.
        const char* className = receiver->metaObject()->className();
        const QString objectName = receiver->objectName();
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuMs();
        const bool result = QApplication::notify(receiver, event);
        const double cpu = threadCpuMs() - cpuStart;
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        --m_depth;
        const auto what = [&]() -> QByteArray {
            // A deferred delete took its receiver with it.
            return QByteArray("event ") + QByteArray::number(type) + " to " +
                   (type == QEvent::DeferredDelete
                        ? QByteArray("an object it deleted")
                        : QByteArray(className) + " \"" + objectName.toUtf8() + "\"");
        };
        if (benchTraceOn() && ms > 1.0) {
            std::fprintf(stderr, "%9.1f  %6.2f ms %s\n", benchTraceClockMs(), ms,
                         what().constData());
        }
        if (ms > m_longest.ms) {
            m_longest = {ms, what()};
        }
        if (cpu > m_longestCpu.ms) {
            m_longestCpu = {cpu, what()};
        }
        return result;
    }

private:
    int m_depth = 0;
    Longest m_longest;
    Longest m_longestCpu;
};

bool onThread(const PelorandApp& window)
{
    return window.router().currentLocation().startsWith(u"/thread/"_s);
}

// Runs the event loop for the given time, sleeping while it has nothing to do.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Milliseconds from a back key pressed 150 ms after the thread was opened until the thread page
// has gone: the key is posted from another thread at that moment, so it waits for whatever the
// UI thread is doing then.
double backLatencyMs(PelorandApp& window, const char* tid)
{
    QElapsedTimer clock;
    std::atomic<qint64> pressedNs{-1};
    clock.start();
    window.router().open(u"/thread/"_s + QLatin1String(tid));
    // The key events made on the other thread look up the keyboard device, which has to exist
    // already: made there, it could not take the application as its parent.
    QInputDevice::primaryKeyboard();
    std::thread presser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        pressedNs = clock.nsecsElapsed();
        QCoreApplication::postEvent(
            window.windowHandle(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QCoreApplication::postEvent(
            window.windowHandle(),
            new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    });
    while ((pressedNs.load() < 0 || onThread(window)) && clock.elapsed() < 300'000) {
        runFor(1);
    }
    const double latency = double(clock.nsecsElapsed() - pressedNs.load()) / 1e6;
    presser.join();
    if (onThread(window)) {
        window.router().pop();
    }
    runFor(1000);
    return latency;
}

QAbstractScrollArea* threadScroll(const PelorandApp& window)
{
    return window.findChild<QAbstractScrollArea*>(u"thread-page-scroll"_s);
}

struct OpenFigures {
    double shownMs = -1;
    double openStallMs = 0;
    double scrollStallMs = 0;
    double scrollSteps = 0;
    double cpuMs = 0;
    double peakAddedMib = 0;
    double heldAfterMib = 0;
    double heldAfterTrimMib = 0;
    TimedApplication::Longest openLongest;
    TimedApplication::Longest openLongestCpu;
    TimedApplication::Longest scrollLongest;
    TimedApplication::Longest scrollLongestCpu;
};

OpenFigures openAndScroll(PelorandApp& window, const char* tid, qint64 homeKib)
{
    OpenFigures figures;
    PeakMemoryWatch peak;
    UiStallWatch stalls;
    const double cpuStart = threadCpuMs();
    QElapsedTimer clock;
    auto* timed = static_cast<TimedApplication*>(qApp);
    clock.start();
    stalls.start();
    timed->restart();
    window.router().open(u"/thread/"_s + QLatin1String(tid));
    QAbstractScrollArea* scroll = nullptr;
    while (clock.elapsed() < 60'000) {
        scroll = threadScroll(window);
        if (scroll && scroll->isVisible()) {
            break;
        }
        runFor(1);
    }
    figures.shownMs = scroll && scroll->isVisible() ? elapsedMs(clock) : -1;
    if (figures.shownMs < 0) {
        std::fprintf(stderr, "not shown; location %s\n",
                     qPrintable(window.router().currentLocation()));
    }
    runFor(3000);
    figures.openStallMs = stalls.stop();
    figures.openLongest = timed->longest();
    figures.openLongestCpu = timed->longestCpu();
    if (scroll) {
        // Page by page to the end, a step every 30 ms, as a reader holding Page Down would.
        stalls.start();
        timed->restart();
        QScrollBar* bar = scroll->verticalScrollBar();
        int steps = 0;
        while (bar->value() < bar->maximum() && steps < 2000) {
            bar->setValue(bar->value() + bar->pageStep());
            runFor(30);
            ++steps;
        }
        runFor(2000);
        figures.scrollStallMs = stalls.stop();
        figures.scrollLongest = timed->longest();
        figures.scrollLongestCpu = timed->longestCpu();
        figures.scrollSteps = steps;
    }
    figures.cpuMs = threadCpuMs() - cpuStart;
    figures.peakAddedMib = double(peak.stop() - homeKib) / 1024.0;
    window.router().pop();
    runFor(3000);
    figures.heldAfterMib = double(anonymousResidentKib() - homeKib) / 1024.0;
    malloc_trim(0);
    figures.heldAfterTrimMib = double(anonymousResidentKib() - homeKib) / 1024.0;
    return figures;
}

struct MemoryFigures {
    qint64 residentKib = 0;
    qint64 anonymousKib = 0;
    // The allocator's bytes handed out from its heaps, in blocks with a mapping of their own, and
    // those it keeps free, over all its heaps.
    qint64 heapInUseKib = 0;
    qint64 ownMappingsKib = 0;
    qint64 heapFreeKib = 0;
    qint64 pictureBytes = 0;
    qsizetype widgets = 0;
    qsizetype windowObjects = 0;
};

MemoryFigures memoryNow(const PelorandApp& window, const ImageLoader& images)
{
    const struct mallinfo2 heap = mallinfo2();
    MemoryFigures figures;
    figures.residentKib = residentKib();
    figures.anonymousKib = anonymousResidentKib();
    figures.heapInUseKib = qint64(heap.uordblks / 1024);
    figures.ownMappingsKib = qint64(heap.hblkhd / 1024);
    figures.heapFreeKib = qint64(heap.fordblks / 1024);
    figures.pictureBytes = images.memoryCacheBytes();
    figures.widgets = QApplication::allWidgets().size();
    figures.windowObjects = window.findChildren<QObject*>().size();
    return figures;
}

double mib(qint64 kib)
{
    return double(kib) / 1024.0;
}

void printMemoryRow(const char* open, const char* tid, const MemoryFigures& now,
                    const MemoryFigures& trimmed)
{
    std::printf("%-5s %-9s %7.1f %7.1f %9.1f %8.1f %9.1f %8.1f %7lld %7lld | %7.1f %7.1f %9.1f\n",
                open, tid, mib(now.residentKib), mib(now.anonymousKib), mib(now.heapInUseKib),
                mib(now.ownMappingsKib), mib(now.heapFreeKib), double(now.pictureBytes) / 1048576.0,
                static_cast<long long>(now.widgets), static_cast<long long>(now.windowObjects),
                mib(trimmed.residentKib), mib(trimmed.anonymousKib), mib(trimmed.heapFreeKib));
    std::fflush(stdout);
}

bool imagesSettled(const ImageLoader& images)
{
    return images.unfinishedLoadCount() == 0 && images.queuedLoadCount() == 0;
}

// Whether the thread page shows, every post view of it is built and its pictures have come.
bool threadRead(const PelorandApp& window, const ImageLoader& images)
{
    const QAbstractScrollArea* scroll = threadScroll(window);
    const auto* page = window.findChild<QWidget*>(u"thread-page"_s);
    if (!scroll || !scroll->isVisible() || !page) {
        return false;
    }
    const auto bodies = page->findChildren<PelorandHtmlWidget*>();
    return !bodies.isEmpty() &&
           std::all_of(bodies.begin(), bodies.end(),
                       [](const PelorandHtmlWidget* body) { return body->isBuilt(); }) &&
           imagesSettled(images);
}

// Runs the event loop until the condition holds, for a minute at most.
template <typename Condition>
bool runUntil(Condition condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 60'000) {
            return false;
        }
        runFor(5);
    }
    return true;
}

// Opens the thread, pages through it to its end with its pictures loaded at each screenful, as
// a reader would, and goes back to the home list.
bool readThreadAndGoBack(PelorandApp& window, const ImageLoader& images, const QByteArray& tid)
{
    window.router().open(u"/thread/"_s + QLatin1String(tid));
    if (!runUntil([&] { return threadRead(window, images); })) {
        std::fprintf(stderr, "thread %s was not shown; location %s\n", tid.constData(),
                     qPrintable(window.router().currentLocation()));
    } else if (QAbstractScrollArea* scroll = threadScroll(window)) {
        QScrollBar* bar = scroll->verticalScrollBar();
        for (int steps = 0; bar->value() < bar->maximum() && steps < 200; ++steps) {
            bar->setValue(bar->value() + bar->pageStep());
            runFor(30);
            runUntil([&] { return imagesSettled(images); });
        }
    }
    runFor(500);
    window.router().pop();
    return runUntil([&] { return !onThread(window); });
}

// The least-squares growth per open of the figures after each going back.
double growthPerOpen(const std::vector<qint64>& kib)
{
    const double n = double(kib.size());
    if (n < 2) {
        return 0;
    }
    double sumX = 0;
    double sumY = 0;
    double sumXY = 0;
    double sumXX = 0;
    for (std::size_t i = 0; i < kib.size(); ++i) {
        const double x = double(i);
        const double y = mib(kib[i]);
        sumX += x;
        sumY += y;
        sumXY += x * y;
        sumXX += x * x;
    }
    return (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
}

void longReading(PelorandApp& window, const ImageLoader& images, QList<QByteArray> tids, int opens)
{
    if (tids.isEmpty()) {
        for (const char* tid : kPictureThreads) {
            tids.append(tid);
        }
    }
    std::printf("Long reading: %d opens over %lld threads, each read to its end and left; "
                "Release, window 1280 x 900; load average: %s\n",
                opens, static_cast<long long>(tids.size()), machineLoad().constData());
    std::printf("Each row 3 s after going back (the loader's own hand-back of freed memory has "
                "run), then after malloc_trim; MiB.\n");
    std::printf("%-5s %-9s %7s %7s %9s %8s %9s %8s %7s %7s | %7s %7s %9s\n", "open", "thread",
                "RSS", "anon", "heap used", "own maps", "heap free", "pictures", "widgets",
                "objects", "trimmed", "anon", "heap free");
    const auto settle = [&] {
        runUntil([&] { return imagesSettled(images); });
        runFor(3000);
        const MemoryFigures now = memoryNow(window, images);
        malloc_trim(0);
        return std::pair{now, memoryNow(window, images)};
    };
    const auto [homeNow, homeTrimmed] = settle();
    printMemoryRow("home", "", homeNow, homeTrimmed);
    std::vector<qint64> resident{homeNow.residentKib};
    std::vector<qint64> trimmedResident{homeTrimmed.residentKib};
    for (int open = 0; open < opens; ++open) {
        const QByteArray& tid = tids[open % tids.size()];
        readThreadAndGoBack(window, images, tid);
        const auto [now, trimmed] = settle();
        printMemoryRow(QByteArray::number(open + 1).constData(), tid.constData(), now, trimmed);
        resident.push_back(now.residentKib);
        trimmedResident.push_back(trimmed.residentKib);
    }
    // The first open makes what the program keeps from then on (code and font pages read for the
    // first time, the worker threads, the page transitions' pictures): the later ones apart.
    qint64 laterLargestStepKib = 0;
    for (std::size_t i = 2; i < resident.size(); ++i) {
        laterLargestStepKib = std::max(laterLargestStepKib, resident[i] - resident[i - 1]);
    }
    std::printf(
        "RSS before the first open %.1f MiB, after the last going back %.1f MiB (%+.1f, "
        "trimmed %+.1f); the first open added %+.1f MiB, of the later ones the most one "
        "added %+.1f MiB; growth per open %+.2f MiB (trimmed %+.2f)",
        mib(resident.front()), mib(resident.back()), mib(resident.back() - resident.front()),
        mib(trimmedResident.back() - trimmedResident.front()), mib(resident[1] - resident[0]),
        mib(laterLargestStepKib), growthPerOpen(resident), growthPerOpen(trimmedResident));
    // Once every thread was read once, the same pages again: what still grows is held per open.
    const std::size_t firstPass = std::size_t(tids.size());
    if (resident.size() > firstPass + 2) {
        const std::vector<qint64> later(resident.begin() + qsizetype(firstPass), resident.end());
        std::printf(", %+.3f MiB once every thread was read once (opens %zu to %d)",
                    growthPerOpen(later), firstPass, opens);
    }
    std::printf(".\n");
    std::printf("Target: after each going back within 5 MB of before the open; no steady growth. "
                "Load average now: %s\n",
                machineLoad().constData());
}

} // namespace

int main(int argc, char* argv[])
{
    TimedApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return 1;
    }
    QProcess forum;
    forum.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString portFile = dir.filePath(u"port"_s);
    forum.start(QStringLiteral(PELORAND_FAKE_FORUM_PROGRAM), {u"--port-file"_s, portFile});
    if (!forum.waitForStarted(10'000)) {
        std::fprintf(stderr, "the demo forum did not start\n");
        return 1;
    }
    QElapsedTimer wait;
    wait.start();
    while (!QFile::exists(portFile) || QFile(portFile).size() == 0) {
        if (wait.elapsed() > 20'000) {
            std::fprintf(stderr, "the demo forum gave no port\n");
            return 1;
        }
        QThread::msleep(20);
    }
    QFile portText(portFile);
    portText.open(QIODevice::ReadOnly);
    const int port = portText.readAll().trimmed().toInt();

    LaunchOptions options;
    options.endpoints =
        ForumEndpoints::forDomain(u"http"_s, u"vizu.test"_s, QUrl(u"http://api.pelorand.test"_s));
    options.endpoints.proxyHost = u"127.0.0.1"_s;
    options.endpoints.proxyPort = quint16(port);
    options.preferences = std::make_shared<SettingsPreferencesStore>(dir.filePath(u"prefs.ini"_s));
    options.secureStore = std::make_shared<InMemorySecureStore>();
    options.databasePath = dir.filePath(u"pelorand_local.sqlite"_s);
    options.imageCacheDirectory = dir.filePath(u"images"_s);
    options.consentOverride = []() -> QCoro::Task<std::optional<bool>> { co_return false; };
    options.systemColorScheme = std::make_shared<ManualColorScheme>();

    std::unique_ptr<LaunchedApp> launched = QCoro::waitFor(launchApp(std::move(options)));
    PelorandApp& window = *launched->window;
    window.resize(1280, 900);
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    // Let the home screen load its threads and pictures.
    runFor(3000);
    const auto finish = [&] {
        launched.reset();
        forum.kill();
        forum.waitForFinished();
        return 0;
    };

    const QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == u"--reading"_s) {
        const int opens = std::max(1, arguments.value(1).toInt());
        QList<QByteArray> tids;
        for (const QString& argument : arguments.mid(2)) {
            tids.append(argument.toLatin1());
        }
        longReading(window, *launched->services->imageLoader, tids, opens);
        return finish();
    }

    std::printf("Hostile threads, Release, window 1280 x 900; load average: %s\n",
                machineLoad().constData());
    std::printf("%-40s %9s %9s %11s %12s %9s %10s %10s %10s\n", "thread", "back ms", "shown ms",
                "open stall", "scroll stall", "UI CPU", "peak +MiB", "after +MiB", "trimmed");
    // The hostile threads, or the threads named on the command line (an ordinary demo thread
    // shows what any thread costs).
    QList<QByteArray> tids;
    QStringList names;
    for (const QString& argument : arguments) {
        tids.append(argument.toLatin1());
        names.append(u"thread "_s + argument);
    }
    if (tids.isEmpty()) {
        for (const HostileCase& hostile : kCases) {
            tids.append(hostile.tid);
            names.append(QString::fromUtf8(hostile.name));
        }
    }
    for (qsizetype i = 0; i < tids.size(); ++i) {
        for (const HostileCase& hostile : kCases) {
            if (tids[i] == hostile.tid) {
                names[i] = QString::fromUtf8(hostile.name);
            }
        }
        const char* tid = tids[i].constData();
        const double back = backLatencyMs(window, tid);
        malloc_trim(0);
        runFor(500);
        const qint64 homeKib = anonymousResidentKib();
        const OpenFigures figures = openAndScroll(window, tid, homeKib);
        std::printf("%-40s %9.1f %9.1f %11.1f %12.1f %9.0f %10.1f %10.1f %10.1f  (%g steps)\n",
                    qPrintable(names[i]), back, figures.shownMs, figures.openStallMs,
                    figures.scrollStallMs, figures.cpuMs, figures.peakAddedMib,
                    figures.heldAfterMib, figures.heldAfterTrimMib, figures.scrollSteps);
        std::printf("  longest event while opening: %.1f ms, %s; by CPU time %.1f ms, %s\n"
                    "  longest event while scrolling: %.1f ms, %s; by CPU time %.1f ms, %s\n",
                    figures.openLongest.ms, figures.openLongest.what.constData(),
                    figures.openLongestCpu.ms, figures.openLongestCpu.what.constData(),
                    figures.scrollLongest.ms, figures.scrollLongest.what.constData(),
                    figures.scrollLongestCpu.ms, figures.scrollLongestCpu.what.constData());
        std::fflush(stdout);
    }
    std::printf("Targets: back within 100 ms; no stall over 50 ms; after leaving the picture "
                "thread, within 50 MiB of the home list. Load average now: %s\n",
                machineLoad().constData());
    return finish();
}
