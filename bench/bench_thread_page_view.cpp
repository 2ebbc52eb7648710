// The thread page as the reader sees it: page 1 of the demo's longest thread (main post,
// lighted replies, twenty floors with quotes and pictures from the fake forum) in a window
// 1280 pixels wide.
//
// - Showing the page: from the forum's answer to the ThreadPage laid out and painted with the
//   pictures in view in place, against Chromium (a QWebEnginePage offscreen) loading the same
//   posts in a plain page styled like the forum's web site, with its pictures from the fake
//   forum. The first load of each side is printed on its own (cold: the first thread the
//   process opens, to its first screenful painted, pictures may still arrive; before it the
//   post fonts are warmed as the program does while its home list is idle, unless
//   --no-warm-up), then the median of ten warm loads. Memory is the proportional set size (PSS) the
//   page adds, for Chromium with its helper processes.
// - Equal work: Pelorand builds the floors near the window only, Chromium lays out all of
//   them; the number each side laid out is printed, and a variant in which Pelorand builds
//   all twenty floors (scrolled to the end, every post body with all of its views, every text
//   laid out) stands against Chromium's full layout. Chromium's clock stops at the second
//   animation frame after the load, when what it laid out is painted.
// - Long floors: the same page with every floor ten times longer (10,000 characters), against
//   the page as it is; the time the service's worker takes to read each answer within the
//   opens is printed beside it (it counts in the wall clock, not in the UI thread's CPU time),
//   and the same read repeated on this thread, where its memory and caches are warm.
// - Scrolling: every wheel notch and every Page Down from the top to the bottom of the page,
//   each step timed with the events it causes, its layout and the paint of what changed; the
//   95th percentile of all steps.
// - Paging: from a jump to a page in the page cache until that page is painted.
// The fake forum serves the pictures from a thread of its own, so its work lands on neither
// side. Every figure is printed with the machine's load; the UI thread's CPU time is given
// beside the wall clock where it matters, as it suffers less from a loaded machine.
//
// Run a Release build: QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
//   QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu pelorand_thread_page_view_bench
// --pelorand-only leaves Chromium out, --cold-only stops after the cold first open, --long-only
// times the long floors and nothing else (all three for profiling).
#include "auth/web_login_profile.h"
#include "bench_measure.h"
#include "demo_threads.h"
#include "forum_thread.h"
#include "machine_load.h"
#include "network/app_http_client.h"
#include "pages/thread/thread_page.h"
#include "pages/thread/thread_page_body.h"
#include "services/media/image_loader.h"
#include "services/thread/thread_detail_service.h"
#include "support/fake_forum_fixture.h"
#include "utils/app_context.h"
#include "viewModels/thread/thread_detail_view_model.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/post/rich_text_block.h"
#include "widgets/thread/thread_post_body.h"

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kRuns = 10;
constexpr int kScrollPasses = 3;
constexpr int kPageChanges = 10;
constexpr qsizetype kLongFloorCharacters = 10'000;

// Reads the answers it holds instead of asking the forum, on a worker as the service reads what
// the forum sends; other pages come from the forum and the page cache as usual.
class HeldAnswerThreadDetailService final : public ThreadDetailService {
public:
    using ThreadDetailService::ThreadDetailService;

    // By thread id and page, "tid/page".
    QHash<QString, QString> heldAnswers;
    // How long each read of a held answer took on the worker, by thread id, in milliseconds.
    QHash<QString, std::vector<double>> workerReadMs;

    static QString key(const QString& tid, int page) { return tid + u'/' + QString::number(page); }

    QCoro::Task<Result<ThreadDetail>> getThreadDetail(QString tid, int page,
                                                      std::optional<AuthorIdentity> authorIdentity,
                                                      bool forceRefresh) override
    {
        if (const auto held = heldAnswers.constFind(key(tid, page));
            held != heldAnswers.cend() && !authorIdentity) {
            auto reading = QtConcurrent::run(&readingPool(), [html = *held, page] {
                QElapsedTimer clock;
                clock.start();
                Result<ThreadDetail> read = readThreadPage(html, page, nullptr);
                return std::pair{std::move(read), double(clock.nsecsElapsed()) / 1e6};
            });
            auto [read, ms] = co_await reading;
            workerReadMs[tid].push_back(ms);
            co_return std::move(read);
        }
        auto load = ThreadDetailService::getThreadDetail(std::move(tid), page,
                                                         std::move(authorIdentity), forceRefresh);
        co_return co_await std::move(load);
    }
};

struct Environment {
    // The demo threads and their pictures, served from a thread of their own.
    std::unique_ptr<ForumThread<int>> forum;
    ForumEndpoints endpoints;
    std::unique_ptr<AppHttpClient> client;
    std::unique_ptr<HeldAnswerThreadDetailService> service;
    std::unique_ptr<ImageLoader> images;
    AppContext context;
    std::unique_ptr<QWidget> window;
};

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QString timeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// One post in the web site's markup: author line, optional quote, body, action line.
QString webFloor(const FakeThreadAuthor& author, qint64 createdAtMs, const QString& label,
                 const QString& content, const FakeThreadReply* quoted, int lights)
{
    QString html = u"<article class=\"floor\"><header><img class=\"avatar\" width=\"40\" "
                   u"height=\"40\" src=\""_s +
                   escaped(author.avatar) + u"\" alt=\"\"><div><div class=\"name\">"_s +
                   escaped(author.name) + u"</div><div class=\"meta\">"_s + label + u" · "_s +
                   timeText(createdAtMs) + u"</div></div></header>"_s;
    if (quoted) {
        html += u"<blockquote class=\"quote\"><div class=\"name\">"_s +
                escaped(quoted->author.name) + u"</div>"_s + quoted->content + u"</blockquote>"_s;
    }
    html += u"<div class=\"content\">"_s + content + u"</div>"_s;
    if (lights >= 0) {
        html += u"<footer><span>亮了 "_s + QString::number(lights) +
                u"</span><span>回复</span><span>送礼</span><span>举报</span></footer>"_s;
    }
    return html + u"</article>"_s;
}

// Page 1 of the thread in a plain page styled like the forum's web site.
QString webPage(const FakeThread& thread)
{
    QHash<QString, const FakeThreadReply*> byPid;
    for (const FakeThreadReply& reply : thread.replies) {
        byPid.insert(reply.pid, &reply);
    }
    QString page = QStringLiteral(
        "<!doctype html><html><head><meta charset=\"utf-8\"><style>"
        "body{margin:0;background:#fbf8ff;color:#1b1b21;font:16px/1.6 'Noto Sans CJK SC',"
        "sans-serif}"
        ".title{position:sticky;top:0;background:#fbf8ff;border-bottom:1px solid #c6c5d0;"
        "padding:10px 16px 8px;font-weight:700;font-size:16px;z-index:1}"
        ".column{max-width:920px;margin:0 auto;padding:8px 16px 68px}"
        ".floor{background:#fff;border:1px solid #e3e1ec;border-radius:16px;padding:16px;"
        "margin:0 0 10px}"
        ".floor header{display:flex;gap:12px;align-items:center;margin-bottom:8px}"
        ".avatar{border-radius:50%;object-fit:cover}"
        ".name{font-weight:600;font-size:14px}.meta{color:#46464f;font-size:12px}"
        ".quote{margin:0 0 8px;padding:8px 12px;background:#f0eff7;border-radius:12px;"
        "font-size:14px}"
        ".content p{margin:.3em 0}.content img{max-width:100%;height:auto;border-radius:8px}"
        ".content blockquote{margin:.5em 0;padding-left:1em;border-left:3px solid #c7c5d0}"
        "footer{display:flex;gap:16px;color:#46464f;font-size:13px;margin-top:8px}"
        ".section{margin:12px 0;font-weight:700;text-align:center}"
        "</style></head><body><div class=\"title\">");
    page += escaped(thread.title) + u"</div><div class=\"column\">"_s;
    page += webFloor(thread.author, thread.createdAtMs, u"楼主"_s, thread.content, nullptr, -1);
    if (!thread.lightPids.isEmpty()) {
        page += u"<div class=\"section\">亮了的回复</div>"_s;
        for (const QString& pid : thread.lightPids) {
            if (const FakeThreadReply* reply = byPid.value(pid)) {
                page += webFloor(reply->author, reply->createdAtMs, u"亮了"_s, reply->content,
                                 byPid.value(reply->quotePid), reply->lights);
            }
        }
        page += u"<div class=\"section\">全部回复</div>"_s;
    }
    for (qsizetype i = 0; i < std::min<qsizetype>(20, thread.replies.size()); ++i) {
        const FakeThreadReply& reply = thread.replies[i];
        page += webFloor(reply.author, reply.createdAtMs, QString::number(i + 1) + u"楼"_s,
                         reply.content, byPid.value(reply.quotePid), reply.lights);
    }
    return page + u"</div></body></html>"_s;
}

// The thread with every floor's body lengthened to at least kLongFloorCharacters characters of
// plain paragraphs, under a thread id of its own.
FakeThread withLongFloors(const FakeThread& thread)
{
    static const QString sentence =
        u"这一段是为了测量长楼层而加上的正文，读者在帖子里常见这样一口气写完的长篇回复，"
        u"里面有观点、有经历，也有一些零碎的补充说明。"_s;
    FakeThread copy = thread;
    copy.tid = thread.tid + u"9"_s;
    for (FakeThreadReply& reply : copy.replies) {
        int paragraph = 0;
        while (reply.content.size() < kLongFloorCharacters) {
            reply.content += u"<p>"_s + QString::number(++paragraph) + u". "_s +
                             sentence.repeated(4) + u"</p>"_s;
        }
    }
    return copy;
}

// How many posts the web page lays out: every article in it.
qsizetype webPosts(const QString& html)
{
    return html.count(u"<article"_s);
}

// Lets the pictures asked for arrive (they come from the memory cache once warm).
void waitForPictures(ImageLoader& images)
{
    QElapsedTimer limit;
    limit.start();
    do {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    } while ((images.unfinishedLoadCount() > 0 || images.pendingLoadCount() > 0) &&
             limit.elapsed() < 10'000);
    QCoreApplication::processEvents();
}

bool pageLoaded(const ThreadPage& page, int number)
{
    const ThreadDetailViewModel& model = page.viewModel();
    return model.state() == ThreadDetailState::loaded && model.detail() &&
           model.detail()->page == number;
}

std::unique_ptr<ThreadPage> openPage(Environment& env, const QString& tid)
{
    auto page = std::make_unique<ThreadPage>(env.context, tid, 1, std::nullopt, std::nullopt,
                                             std::nullopt, env.window.get());
    page->setGeometry(env.window->rect());
    page->show();
    return page;
}

// What the page built by the end of an open: floor cards, post bodies with all of their views,
// text views laid out at their width.
struct Work {
    qsizetype floors = 0;
    qsizetype builtFloors = 0;
    qsizetype posts = 0;
    qsizetype builtPosts = 0;
    qsizetype texts = 0;
    qsizetype laidOutTexts = 0;

    bool complete() const
    {
        return builtFloors >= floors && builtPosts >= posts && laidOutTexts >= texts;
    }
    QString text() const
    {
        return u"%1 of %2 floors built, %3 of %4 post bodies with all their views, %5 of %6 text "
               u"blocks laid out"_s.arg(builtFloors)
                   .arg(floors)
                   .arg(builtPosts)
                   .arg(posts)
                   .arg(laidOutTexts)
                   .arg(texts);
    }
};

Work workOf(const ThreadPage& page)
{
    Work work;
    const auto* floors = page.findChild<LazyCardColumn*>(u"thread-page-floors"_s);
    work.floors = floors ? floors->count() : 0;
    work.builtFloors = floors ? floors->cards().size() : 0;
    for (const PelorandHtmlWidget* post : page.findChildren<PelorandHtmlWidget*>()) {
        ++work.posts;
        work.builtPosts += post->isBuilt() ? 1 : 0;
    }
    for (const RichTextBlock* text : page.findChildren<RichTextBlock*>()) {
        if (text->isVisibleTo(&page)) {
            ++work.texts;
            work.laidOutTexts += text->knowsHeightFor(text->width()) ? 1 : 0;
        }
    }
    return work;
}

struct Timed {
    double wallMs = 0;
    double cpuMs = 0;
    // What the page built by the end.
    Work work;
};

// What the page shows by the end of an open.
enum class Shown {
    // The first screenful painted; pictures may still arrive.
    firstScreenful,
    // The first screenful painted with its pictures in place.
    withPictures,
    // Scrolled page by page to the end, every floor built, and painted there.
    allFloors,
};

void finishFrame();

// Scrolls page by page to the end until every floor is built, every post body has all of its
// views and every text knows its height.
void buildAllFloors(ThreadPage& page)
{
    QScrollBar* bar = page.body()->scrollArea()->verticalScrollBar();
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 10'000) {
        const bool atEnd = bar->value() >= bar->maximum();
        if (atEnd && workOf(page).complete()) {
            break;
        }
        if (!atEnd) {
            bar->setValue(bar->value() + bar->pageStep());
        }
        finishFrame();
    }
}

// Reading a held answer, as the service does on a worker, here on this thread: the median of
// kRuns reads. It stands in the wall clock of an open, not in the UI thread's CPU time.
double readMs(const Environment& env, const QString& tid)
{
    const QString html = env.service->heldAnswers.value(HeldAnswerThreadDetailService::key(tid, 1));
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer clock;
        clock.start();
        const Result<ThreadDetail> read = ThreadDetailService::readThreadPage(html, 1, nullptr);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!read.isSuccess()) {
            std::fprintf(stderr, "the held answer of %s could not be read\n", qPrintable(tid));
        }
    }
    return benchMeasure::median(times);
}

// From the answer to the page painted as asked.
Timed timePelorand(Environment& env, const QString& tid, std::unique_ptr<ThreadPage>& keep,
                   Shown shown)
{
    keep.reset();
    benchMeasure::settle();
    const double cpuStart = threadCpuMs();
    QElapsedTimer clock;
    clock.start();
    keep = openPage(env, tid);
    // The answer is read on a worker: the loop sleeps until it comes, so that waiting for it
    // adds nothing to the UI thread's CPU time.
    benchMeasure::waitFor([&] { return pageLoaded(*keep, 1); }, 10'000,
                          QEventLoop::WaitForMoreEvents);
    if (shown == Shown::firstScreenful) {
        finishFrame();
    } else {
        if (shown == Shown::allFloors) {
            buildAllFloors(*keep);
        }
        waitForPictures(*env.images);
    }
    keep->repaint();
    const Timed timed{double(clock.nsecsElapsed()) / 1e6, threadCpuMs() - cpuStart, workOf(*keep)};
    if (!pageLoaded(*keep, 1)) {
        std::fprintf(stderr, "the page did not load\n");
    }
    return timed;
}

// The median of kRuns warm opens, wall clock and CPU time each.
Timed medianOpen(Environment& env, const QString& tid, std::unique_ptr<ThreadPage>& keep,
                 Shown shown)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    Work work;
    for (int i = 0; i < kRuns; ++i) {
        const Timed timed = timePelorand(env, tid, keep, shown);
        wall.push_back(timed.wallMs);
        cpu.push_back(timed.cpuMs);
        work = timed.work;
    }
    // The work of the last open: every open of a page does the same.
    return {benchMeasure::median(wall), benchMeasure::median(cpu), work};
}

qsizetype builtFloors(const ThreadPage& page)
{
    const auto* floors = page.findChild<LazyCardColumn*>(u"thread-page-floors"_s);
    return floors ? floors->cards().size() : 0;
}

// What one turn of the event loop does after an input event: posted events (layout and the
// cards' syncs), timers and zero-time calls, then the paint of what became dirty (offscreen,
// a window paints when its update request is handled).
void finishFrame()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// Steps from the top to the bottom, each a wheel notch or a Page Down with the work and the
// paint it causes.
std::vector<double> scrollSteps(ThreadPage& page, bool wheel)
{
    QScrollArea* area = page.body()->scrollArea();
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(0);
    benchMeasure::settle();
    page.repaint();
    std::vector<double> steps;
    for (int i = 0; i < 2000 && bar->value() < bar->maximum(); ++i) {
        QElapsedTimer clock;
        clock.start();
        if (wheel) {
            const QPointF at(area->viewport()->width() / 2.0, area->viewport()->height() / 2.0);
            QWheelEvent event(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(area->viewport(), &event);
        } else {
            QKeyEvent event(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QCoreApplication::sendEvent(page.body(), &event);
        }
        finishFrame();
        steps.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return steps;
}

// Waits out the scroll to the top that a page change starts.
void waitForScrollToTop(ThreadPage& page)
{
    QElapsedTimer limit;
    limit.start();
    while (page.body()->scrollArea()->verticalScrollBar()->value() > 0 && limit.elapsed() < 2000) {
        QCoreApplication::processEvents();
    }
    benchMeasure::settle();
}

bool waitForPage(ThreadPage& page, int number)
{
    QElapsedTimer limit;
    limit.start();
    while (!pageLoaded(page, number) && limit.elapsed() < 10'000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return pageLoaded(page, number);
}

struct Options {
    bool withChromium = true;
    // The program warms the post fonts while its home list is idle, before any thread opens.
    bool warmUp = true;
    bool coldOnly = false;
    bool longOnly = false;
};

struct Figures {
    bool warmedUp = false;
    Timed pelorandCold;
    Timed pelorandFirstScreenful;
    Timed pelorandAllFloors;
    Timed pelorandLongFloors;
    double readMs = 0;
    double longReadMs = 0;
    double workerReadMs = 0;
    double longWorkerReadMs = 0;
    qsizetype pelorandBuiltFloors = 0;
    qsizetype pelorandFloors = 0;
    qsizetype longFloorCharacters = 0;
    double pelorandMs = 0;
    Work pelorandWithPicturesWork;
    double pelorandPageMib = 0;
    double pelorandWithWarmUpMib = 0;
    double chromiumColdMs = 0;
    double chromiumMs = 0;
    double chromiumLongMs = 0;
    qsizetype chromiumPosts = 0;
    qsizetype chromiumLongPosts = 0;
    double chromiumMib = 0;
    std::vector<double> wheelSteps;
    std::vector<double> pageDownSteps;
    std::vector<double> pageChanges;
};

// Has the fake forum draw every picture of the thread once, so that the pictures it keeps are
// not counted as memory the page adds.
void warmForumPictures(const Environment& env, const FakeThread& thread)
{
    static const QRegularExpression source(u"src=\"(http[^\"]+)\""_s);
    QStringList urls;
    const auto collect = [&](const QString& html) {
        for (auto it = source.globalMatch(html); it.hasNext();) {
            urls.append(it.next().captured(1));
        }
    };
    collect(thread.content);
    urls.append(thread.author.avatar);
    for (const FakeThreadReply& reply : thread.replies) {
        collect(reply.content);
        urls.append(reply.author.avatar);
    }
    urls.removeDuplicates();
    QNetworkAccessManager network;
    network.setProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, env.endpoints.proxyHost, env.endpoints.proxyPort));
    int open = 0;
    for (const QString& url : std::as_const(urls)) {
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
        ++open;
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, &open] {
            --open;
            reply->deleteLater();
        });
    }
    QElapsedTimer limit;
    limit.start();
    while (open > 0 && limit.elapsed() < 10'000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// False when only the cold open was asked for.
bool measurePelorand(Environment& env, const FakeThread& thread, const FakeThread& longThread,
                     const Options& options, Figures& figures)
{
    env.service->heldAnswers.insert(HeldAnswerThreadDetailService::key(thread.tid, 1),
                                    ThreadPageBuilder(thread).pageHtml(1));
    env.service->heldAnswers.insert(HeldAnswerThreadDetailService::key(longThread.tid, 1),
                                    ThreadPageBuilder(longThread).pageHtml(1));
    warmForumPictures(env, thread);
    benchMeasure::settle();
    const qint64 processBefore = benchMeasure::treePssKib();
    std::unique_ptr<ThreadPage> page;
    if (options.warmUp) {
        warmThreadPostText(env.context, env.window.get());
        figures.warmedUp = true;
    }
    if (options.longOnly) {
        timePelorand(env, thread.tid, page, Shown::firstScreenful); // warm-up
        const Timed normal = medianOpen(env, thread.tid, page, Shown::firstScreenful);
        timePelorand(env, longThread.tid, page, Shown::firstScreenful);
        const Timed timed = medianOpen(env, longThread.tid, page, Shown::firstScreenful);
        std::printf("To the first screenful, median of %d: the page as it is %.2f ms (UI CPU %.2f "
                    "ms), floors ten times longer %.2f ms (UI CPU %.2f ms), %.2fx (CPU %.2fx); "
                    "reading the answer on the worker %.2f ms and %.2f ms; load %s\n",
                    kRuns, normal.wallMs, normal.cpuMs, timed.wallMs, timed.cpuMs,
                    timed.wallMs / normal.wallMs, timed.cpuMs / normal.cpuMs,
                    benchMeasure::median(env.service->workerReadMs.value(thread.tid)),
                    benchMeasure::median(env.service->workerReadMs.value(longThread.tid)),
                    machineLoad().constData());
        return false;
    }
    // The first thread the process opens; its pictures come from the forum afterwards.
    figures.pelorandCold = timePelorand(env, thread.tid, page, Shown::firstScreenful);
    figures.pelorandBuiltFloors = builtFloors(*page);
    if (options.coldOnly) {
        std::printf("Cold first open%s: %.2f ms (UI CPU %.2f ms), %lld floors laid out\n",
                    figures.warmedUp ? " after the post fonts were warmed" : "",
                    figures.pelorandCold.wallMs, figures.pelorandCold.cpuMs,
                    static_cast<long long>(figures.pelorandBuiltFloors));
        return false;
    }
    timePelorand(env, thread.tid, page, Shown::withPictures); // the pictures in the cache
    figures.pelorandFirstScreenful = medianOpen(env, thread.tid, page, Shown::firstScreenful);
    const Timed withPictures = medianOpen(env, thread.tid, page, Shown::withPictures);
    figures.pelorandMs = withPictures.wallMs;
    figures.pelorandWithPicturesWork = withPictures.work;
    figures.pelorandAllFloors = medianOpen(env, thread.tid, page, Shown::allFloors);
    timePelorand(env, longThread.tid, page, Shown::firstScreenful); // warm-up
    figures.pelorandLongFloors = medianOpen(env, longThread.tid, page, Shown::firstScreenful);
    figures.readMs = readMs(env, thread.tid);
    figures.longReadMs = readMs(env, longThread.tid);
    figures.workerReadMs = benchMeasure::median(env.service->workerReadMs.value(thread.tid));
    figures.longWorkerReadMs =
        benchMeasure::median(env.service->workerReadMs.value(longThread.tid));
    page.reset();
    benchMeasure::settle();
    const qint64 before = benchMeasure::treePssKib();
    timePelorand(env, thread.tid, page, Shown::withPictures);
    const qint64 after = benchMeasure::treePssKib();
    figures.pelorandPageMib = double(after - before) / 1024;
    figures.pelorandWithWarmUpMib = double(after - processBefore) / 1024;

    auto* floors = page->findChild<LazyCardColumn*>(u"thread-page-floors"_s);
    figures.pelorandFloors = floors ? floors->count() : 0;
    std::printf("  Pelorand page: %lld floors, %lld built in view, page %d px high\n",
                static_cast<long long>(figures.pelorandFloors),
                static_cast<long long>(floors ? floors->cards().size() : 0),
                page->body()->scrollArea()->widget()->height());

    for (int pass = 0; pass < kScrollPasses; ++pass) {
        const std::vector<double> wheel = scrollSteps(*page, true);
        figures.wheelSteps.insert(figures.wheelSteps.end(), wheel.begin(), wheel.end());
        const std::vector<double> pageDown = scrollSteps(*page, false);
        figures.pageDownSteps.insert(figures.pageDownSteps.end(), pageDown.begin(), pageDown.end());
    }

    // Page changes: pages 1 and 2 from the forum once, then back and forth from the cache.
    env.service->heldAnswers.clear();
    page.reset();
    benchMeasure::settle();
    page = openPage(env, thread.tid);
    if (!waitForPage(*page, 1)) {
        std::fprintf(stderr, "page 1 did not load from the forum\n");
        return true;
    }
    page->body()->jumpToPage(2);
    if (!waitForPage(*page, 2)) {
        std::fprintf(stderr, "page 2 did not load from the forum\n");
        return true;
    }
    waitForPictures(*env.images);
    for (int i = 0; i < kPageChanges; ++i) {
        const int target = i % 2 == 0 ? 1 : 2;
        QScrollBar* bar = page->body()->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        benchMeasure::settle();
        page->repaint();
        QElapsedTimer clock;
        clock.start();
        page->body()->jumpToPage(target);
        const bool shown = pageLoaded(*page, target);
        finishFrame();
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        if (!shown) {
            std::fprintf(stderr, "page %d was not shown from the cache\n", target);
        }
        figures.pageChanges.push_back(elapsed);
        waitForScrollToTop(*page);
        waitForPictures(*env.images);
    }
    page.reset();
    benchMeasure::settle();
    return true;
}

void measureChromium(Environment& env, const FakeThread& thread, const FakeThread& longThread,
                     Figures& figures)
{
    const qint64 before = benchMeasure::treePssKib();
    QWebEngineView view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.page()->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    view.resize(kWidth, kHeight);
    view.show();
    const QString html = webPage(thread);
    const QUrl base(u"http://bbs."_s + env.endpoints.forumDomain + u"/"_s);
    // The first page the engine loads: its renderer starts for it.
    figures.chromiumColdMs = benchMeasure::chromiumLoadMs(*view.page(), html, base);
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        times.push_back(benchMeasure::chromiumLoadMs(*view.page(), html, base));
    }
    benchMeasure::settle();
    figures.chromiumMs = benchMeasure::median(times);
    figures.chromiumMib = double(benchMeasure::treePssKib() - before) / 1024;
    figures.chromiumPosts = webPosts(html);
    const QString longHtml = webPage(longThread);
    benchMeasure::chromiumLoadMs(*view.page(), longHtml, base); // warm-up
    times.clear();
    for (int i = 0; i < kRuns; ++i) {
        times.push_back(benchMeasure::chromiumLoadMs(*view.page(), longHtml, base));
    }
    figures.chromiumLongMs = benchMeasure::median(times);
    figures.chromiumLongPosts = webPosts(longHtml);
    std::printf("  Chromium page: %lld bytes of HTML, %lld posts; with the long floors %lld bytes, "
                "%lld posts\n",
                static_cast<long long>(html.toUtf8().size()),
                static_cast<long long>(figures.chromiumPosts),
                static_cast<long long>(longHtml.toUtf8().size()),
                static_cast<long long>(figures.chromiumLongPosts));
}

void report(const Figures& figures, bool withChromium)
{
    const double wheel95 = benchMeasure::percentile(figures.wheelSteps, 0.95);
    const double pageDown95 = benchMeasure::percentile(figures.pageDownSteps, 0.95);
    std::vector<double> all = figures.wheelSteps;
    all.insert(all.end(), figures.pageDownSteps.begin(), figures.pageDownSteps.end());
    std::printf("Load average at the report: %s\n", machineLoad().constData());
    std::printf("Cold first open, to the first screenful painted (pictures may still arrive)%s:\n",
                figures.warmedUp ? ", post fonts warmed before as while the home list is idle"
                                 : ", nothing warmed");
    std::printf("  Pelorand %8.2f ms (UI CPU %.2f ms), %lld of %lld floors laid out; target < "
                "70 ms\n",
                figures.pelorandCold.wallMs, figures.pelorandCold.cpuMs,
                static_cast<long long>(figures.pelorandBuiltFloors),
                static_cast<long long>(figures.pelorandFloors));
    if (withChromium) {
        std::printf("  Chromium %8.2f ms (its first page, renderer started), to the second "
                    "animation frame after the load, all %lld posts laid out\n",
                    figures.chromiumColdMs, static_cast<long long>(figures.chromiumPosts));
    }
    std::printf("Later opens, median of %d, to the first screenful painted: %.2f ms (UI CPU "
                "%.2f ms); target < 15 ms; %s\n",
                kRuns, figures.pelorandFirstScreenful.wallMs, figures.pelorandFirstScreenful.cpuMs,
                qPrintable(figures.pelorandFirstScreenful.work.text()));
    const benchMeasure::SideWork chromium{
        u"the second animation frame after the load, every picture loaded"_s,
        u"all %1 posts laid out"_s.arg(figures.chromiumPosts)};
    std::printf("Thread page at %d px with the pictures in view, median of %d warm loads\n", kWidth,
                kRuns);
    const benchMeasure::SideWork pelorandWithPictures{
        u"the first screenful painted with its pictures in place"_s,
        figures.pelorandWithPicturesWork.text()};
    if (withChromium) {
        benchMeasure::printSideBySide(figures.pelorandMs, figures.pelorandPageMib,
                                      figures.pelorandWithWarmUpMib, pelorandWithPictures,
                                      figures.chromiumMs, figures.chromiumMib, chromium,
                                      figures.pelorandWithPicturesWork.complete());
    } else {
        std::printf("  Pelorand %8.2f ms   to %s; %s\n", figures.pelorandMs,
                    qPrintable(pelorandWithPictures.endPoint),
                    qPrintable(pelorandWithPictures.work));
    }
    const Work& allFloors = figures.pelorandAllFloors.work;
    std::printf("Equal work, every floor laid out, median of %d:\n"
                "  Pelorand %8.2f ms (UI CPU %.2f ms)   to the end of the page, scrolled there a "
                "screenful at a time, painted there with the pictures in view; %s\n",
                kRuns, figures.pelorandAllFloors.wallMs, figures.pelorandAllFloors.cpuMs,
                qPrintable(allFloors.text()));
    if (withChromium) {
        std::printf("  Chromium %8.2f ms   to %s; %s\n", figures.chromiumMs,
                    qPrintable(chromium.endPoint), qPrintable(chromium.work));
        if (allFloors.complete()) {
            std::printf("  Chromium / Pelorand, equal work: %.2fx\n",
                        figures.chromiumMs / figures.pelorandAllFloors.wallMs);
        } else {
            std::printf("  no ratio: Pelorand did not build everything\n");
        }
    }
    std::printf("Floors ten times longer (%lld characters each), to the first screenful, median "
                "of %d:\n  Pelorand %8.2f ms (UI CPU %.2f ms), %.2fx the page as it is (CPU "
                "%.2fx); target within 1.5x; %s\n",
                static_cast<long long>(kLongFloorCharacters), kRuns,
                figures.pelorandLongFloors.wallMs, figures.pelorandLongFloors.cpuMs,
                figures.pelorandLongFloors.wallMs / figures.pelorandFirstScreenful.wallMs,
                figures.pelorandLongFloors.cpuMs / figures.pelorandFirstScreenful.cpuMs,
                qPrintable(figures.pelorandLongFloors.work.text()));
    std::printf("  of which reading the answer on the worker, median within the opens: %.2f ms, "
                "against %.2f ms for the page as it is (read again and again here, median of %d: "
                "%.2f ms and %.2f ms)\n",
                figures.longWorkerReadMs, figures.workerReadMs, kRuns, figures.longReadMs,
                figures.readMs);
    if (withChromium) {
        std::printf("  Chromium %8.2f ms, %.2fx its page as it is; to the second animation frame "
                    "after the load, all %lld posts laid out\n",
                    figures.chromiumLongMs, figures.chromiumLongMs / figures.chromiumMs,
                    static_cast<long long>(figures.chromiumLongPosts));
    }
    std::printf("Scroll step with layout and paint: p95 %.2f ms, median %.2f ms (wheel p95 %.2f "
                "ms over %zu steps, Page Down p95 %.2f ms over %zu steps, slowest %.2f ms)\n",
                benchMeasure::percentile(all, 0.95), benchMeasure::median(all), wheel95,
                figures.wheelSteps.size(), pageDown95, figures.pageDownSteps.size(),
                all.empty() ? 0.0 : *std::max_element(all.begin(), all.end()));
    std::printf("Page change to cached page painted: median %.2f ms, slowest %.2f ms (%zu "
                "changes)\n",
                benchMeasure::median(figures.pageChanges),
                figures.pageChanges.empty()
                    ? 0.0
                    : *std::max_element(figures.pageChanges.begin(), figures.pageChanges.end()),
                figures.pageChanges.size());
}

} // namespace

int main(int argc, char* argv[])
{
    benchMeasure::prepareApplication();
    QApplication app(argc, argv);
    benchMeasure::styleApplication(app);
    const QStringList arguments = QCoreApplication::arguments();
    Options options;
    options.withChromium = !arguments.contains(u"--pelorand-only"_s);
    options.warmUp = !arguments.contains(u"--no-warm-up"_s);
    options.coldOnly = arguments.contains(u"--cold-only"_s);
    options.longOnly = arguments.contains(u"--long-only"_s);

    Environment env;
    env.forum = std::make_unique<ForumThread<int>>(
        [](FakeForumServer& server, const ForumEndpoints& endpoints) {
            registerDemoThreads(server, endpoints.forumDomain);
            return 0;
        });
    if (!env.forum->listening()) {
        std::fprintf(stderr, "the fake forum did not start\n");
        return 1;
    }
    env.endpoints = env.forum->endpoints();
    std::printf("Load average at the start: %s\n", machineLoad().constData());
    env.client = std::make_unique<AppHttpClient>(
        env.endpoints, std::vector<std::shared_ptr<RequestInterceptor>>());
    env.service = std::make_unique<HeldAnswerThreadDetailService>(*env.client);
    env.images = std::make_unique<ImageLoader>(env.endpoints);
    env.context.provideValue<AppHttpClient>(env.client.get(), u"AppHttpClient"_s);
    env.context.provideValue<ThreadDetailService>(env.service.get(), u"ThreadDetailService"_s);
    env.context.provideValue<ImageLoader>(env.images.get(), u"ImageLoader"_s);
    env.window = std::make_unique<QWidget>();
    env.window->resize(kWidth, kHeight);
    env.window->show();

    const QList<FakeThread>& threads = demoThreads(env.endpoints.forumDomain);
    const FakeThread& longest = *std::max_element(threads.begin(), threads.end(),
                                                  [](const FakeThread& a, const FakeThread& b) {
                                                      return a.replies.size() < b.replies.size();
                                                  });
    const FakeThread longFloors = withLongFloors(longest);
    Figures figures;
    if (!measurePelorand(env, longest, longFloors, options, figures)) {
        env.window.reset();
        return 0;
    }
    if (options.withChromium) {
        // The web engine reads its switches once, when it starts: its pictures come from the
        // fake forum too.
        const QString proxy = WebLoginProfile::proxySwitches(env.endpoints);
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + ' ' + proxy.toLatin1();
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
        measureChromium(env, longest, longFloors, figures);
    }
    report(figures, options.withChromium);
    env.window.reset();
    return 0;
}
