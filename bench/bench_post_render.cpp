// The cost of showing the posts of one thread page: the main post and twenty reply floors of
// the demo's largest thread (with the replies they quote), from HTML text to laid-out views
// at 920 pixels, in Pelorand's renderer and in Chromium (a QWebEnginePage with the same
// content). A second page is the demo's richest post with its replies, and a third twenty
// floors of real size, from 1 KB to 40 KB of the demo's posts each. Both are measured warm: the
// first load in the process is not counted; the median of ten loads is. Images are not fetched by
// either, so both time the HTML alone. Both sides show the page in a view of 920 by 800 pixels
// and run their clocks to the same end: every post laid out and the screenful painted.
// Pelorand's stops once every post has all of its views (a long post gets them a share per
// event loop turn) and every text knows its height, out of sight too (the columns are asked to
// lay out ahead now rather than after the reader's pause); Chromium's at the second animation
// frame after the load. Resident memory is the proportional set size (PSS)
// of this process and, for Chromium, of its helper processes, before and after; Pelorand's is
// taken with every view built.
//
// Run a Release build: QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
//   QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu pelorand_post_render_bench
#include "bench_measure.h"
#include "demo_threads.h"
#include "machine_load.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/post/post_block_column.h"
#include "widgets/post/rich_text_block.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWidth = 920;
constexpr int kDefaultRuns = 10;
constexpr int kFloorsPerPage = 20;
// The screenful each side paints at the end of a load.
constexpr int kScreenHeight = 800;

struct Body {
    QString html;
    QString heroTagNamespace;
    bool quote = false;
};

// Page 1 of a demo thread: the main post, then each floor's quoted reply and the floor's own
// body.
std::vector<Body> threadPageBodies(const FakeThread& thread)
{
    QHash<QString, const FakeThreadReply*> byPid;
    for (const FakeThreadReply& reply : thread.replies) {
        byPid.insert(reply.pid, &reply);
    }
    std::vector<Body> bodies;
    bodies.push_back(Body{thread.content, u"thread-main:"_s + thread.tid});
    for (qsizetype i = 0; i < std::min<qsizetype>(kFloorsPerPage, thread.replies.size()); ++i) {
        const FakeThreadReply& reply = thread.replies[i];
        const QString ns = u"thread-reply:"_s + reply.pid;
        if (const FakeThreadReply* quoted = byPid.value(reply.quotePid)) {
            bodies.push_back(Body{quoted->content, ns + u":quote"_s, true});
        }
        bodies.push_back(Body{reply.content, ns});
    }
    return bodies;
}

// Twenty floors of the sizes real posts have, from 1 KB to 40 KB of HTML, each made of whole
// demo posts (the stress threads left out) taken in turn.
std::vector<Body> realSizeBodies(const QList<FakeThread>& threads)
{
    QStringList posts;
    for (const FakeThread& thread : threads) {
        if (thread.title.startsWith(u"【压力测试】"_s)) {
            continue;
        }
        posts.append(thread.content);
        for (const FakeThreadReply& reply : thread.replies) {
            posts.append(reply.content);
        }
    }
    std::vector<Body> bodies;
    qsizetype next = 0;
    for (int i = 0; i < kFloorsPerPage; ++i) {
        const qsizetype target = 1024 + qsizetype(i) * (39 * 1024) / (kFloorsPerPage - 1);
        QString html;
        while (html.toUtf8().size() < target && !posts.isEmpty()) {
            html += posts[next++ % posts.size()];
        }
        bodies.push_back(Body{html, u"thread-reply:real"_s + QString::number(i)});
    }
    return bodies;
}

QString chromiumPage(const std::vector<Body>& bodies)
{
    QString page = QStringLiteral(
        "<!doctype html><html><head><meta charset=\"utf-8\"><style>"
        "body{margin:0;width:920px;font-family:'Noto Sans CJK SC',sans-serif;font-size:16px;"
        "line-height:1.6;color:#1b1b1f}"
        ".floor{padding:12px 0;border-bottom:1px solid #ddd}"
        ".quote{margin:0 0 8px;padding:8px 12px;background:#f0eff7;border-radius:8px}"
        "p{margin:.3em 0}img{max-width:100%;height:auto}"
        "blockquote{margin:.5em 0;padding-left:1em;border-left:3px solid #c7c5d0}"
        "</style></head><body>");
    for (const Body& body : bodies) {
        page += body.quote ? u"<div class=\"quote\">"_s : u"<div class=\"floor\">"_s;
        page += body.html + u"</div>"_s;
    }
    return page + u"</body></html>"_s;
}

// The posts of a built page, each a column of views.
QList<PelorandHtmlWidget*> postsOf(const QWidget& page)
{
    return page.findChildren<PelorandHtmlWidget*>();
}

// Every post has all of its views (a long one gets them a share per event loop turn) and every
// text view knows its height at its width (text past a turn's layout budget waits for a later
// turn).
bool everyViewLaidOut(const QWidget& page)
{
    for (const PelorandHtmlWidget* post : postsOf(page)) {
        if (!post->isBuilt()) {
            return false;
        }
    }
    for (const RichTextBlock* text : page.findChildren<RichTextBlock*>()) {
        if (text->isVisibleTo(&page) && !text->knowsHeightFor(text->width())) {
            return false;
        }
    }
    return true;
}

// Asks every column of the page to lay its text out now, out of sight too, as Chromium lays the
// whole page out: the column's pause for the reader does not count as work.
void layOutAheadNow(const QWidget& window)
{
    for (PostBlockColumn* column : window.findChildren<PostBlockColumn*>()) {
        column->layOutAheadNow();
    }
}

// Builds every body into a page in a scroll area, in a window of Chromium's view's size, runs
// the event loop until every post has all of its views laid out at the width and paints the
// screenful (as Chromium paints its view); the window stays until the next one. False when the
// posts did not get there within a minute.
bool buildPelorandPage(const std::vector<Body>& bodies, std::unique_ptr<QScrollArea>& window)
{
    window = std::make_unique<QScrollArea>();
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->setFrameShape(QFrame::NoFrame);
    // The page is as wide as Chromium's body; nothing is scrolled.
    window->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    window->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    window->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const TextStyle style = PelorandThemeContext::textStyle(page, TextRole::bodyLarge);
    for (const Body& body : bodies) {
        layout->addWidget(new PelorandHtmlWidget(body.html, style, body.heroTagNamespace));
    }
    window->setWidget(page);
    window->resize(kWidth, kScreenHeight);
    window->show();
    const bool done = benchMeasure::waitFor(
        [&] {
            layOutAheadNow(*window);
            if (!everyViewLaidOut(*window)) {
                return false;
            }
            // The page takes the height the posts finally hold.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return everyViewLaidOut(*window);
        },
        60'000);
    QImage screenful(kWidth, kScreenHeight, QImage::Format_ARGB32_Premultiplied);
    window->render(&screenful);
    return done;
}

double timePelorand(const std::vector<Body>& bodies, std::unique_ptr<QScrollArea>& keep)
{
    keep.reset();
    benchMeasure::settle();
    QElapsedTimer clock;
    clock.start();
    if (!buildPelorandPage(bodies, keep)) {
        std::fprintf(stderr, "the posts were not all built within a minute\n");
        return std::nan("");
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

double timeChromium(QWebEngineView& view, const QString& html)
{
    return benchMeasure::chromiumLoadMs(*view.page(), html,
                                        QUrl(QStringLiteral("http://bbs.vizu.test/")));
}

struct Figures {
    double pelorandMs = 0;
    double chromiumMs = 0;
    double pelorandPageMib = 0;
    double pelorandWithWarmUpMib = 0;
    double chromiumMib = 0;
    // What Pelorand built by the end of a load.
    qsizetype posts = 0;
    qsizetype builtPosts = 0;
    qsizetype blocks = 0;
    qsizetype textBlocks = 0;
    qsizetype laidOutTextBlocks = 0;
    qsizetype pictures = 0;
    int pageHeight = 0;
};

// Pelorand first, before the web engine starts. Memory: what one page adds once every post has
// all of its views and the screenful is painted (the window is a screenful tall, as Chromium's
// view), and what the process grew by from before the first build (fonts loaded, caches
// filled).
void measurePelorand(const std::vector<Body>& bodies, int runs, Figures& figures)
{
    benchMeasure::settle();
    const qint64 processBefore = benchMeasure::treePssKib();
    std::unique_ptr<QScrollArea> page;
    timePelorand(bodies, page); // warm-up
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        times.push_back(timePelorand(bodies, page));
    }
    page.reset();
    benchMeasure::settle();
    const qint64 before = benchMeasure::treePssKib();
    buildPelorandPage(bodies, page);
    const qint64 after = benchMeasure::treePssKib();
    const QList<PelorandHtmlWidget*> posts = postsOf(*page);
    figures.posts = posts.size();
    for (const PelorandHtmlWidget* post : posts) {
        figures.builtPosts += post->isBuilt() ? 1 : 0;
        figures.blocks += post->count();
    }
    const QList<RichTextBlock*> texts = page->findChildren<RichTextBlock*>();
    for (const RichTextBlock* text : texts) {
        // Those in a closed fold wait until it opens, on both sides.
        if (text->isVisibleTo(page.get())) {
            ++figures.textBlocks;
            figures.laidOutTextBlocks += text->knowsHeightFor(text->width()) ? 1 : 0;
        }
    }
    // Painted by their columns, those of folds included.
    for (const PostBlockColumn* column : page->findChildren<PostBlockColumn*>()) {
        figures.pictures += column->pictures().size();
    }
    figures.pageHeight = page->widget()->height();
    page.reset();
    benchMeasure::settle();
    figures.pelorandMs = benchMeasure::median(times);
    figures.pelorandPageMib = double(after - before) / 1024;
    figures.pelorandWithWarmUpMib = double(after - processBefore) / 1024;
}

void measureChromium(QWebEngineView& view, const std::vector<Body>& bodies, int runs,
                     qint64 engineBefore, Figures& figures)
{
    const QString html = chromiumPage(bodies);
    timeChromium(view, html); // warm-up
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        times.push_back(timeChromium(view, html));
    }
    benchMeasure::settle();
    figures.chromiumMs = benchMeasure::median(times);
    figures.chromiumMib = double(benchMeasure::treePssKib() - engineBefore) / 1024;
}

void report(const char* name, const std::vector<Body>& bodies, const Figures& figures)
{
    qsizetype bytes = 0;
    for (const Body& body : bodies) {
        bytes += body.html.toUtf8().size();
    }
    std::printf("%s: %zu post bodies, %lld bytes of HTML, %d px wide, median of %d warm loads; "
                "load average %s\n",
                name, bodies.size(), static_cast<long long>(bytes), kWidth, kDefaultRuns,
                machineLoad().constData());
    const benchMeasure::SideWork pelorand{
        QStringLiteral("every post built with all its views, every text laid out at its width "
                       "(out of sight too), the %1x%2 window painted")
            .arg(kWidth)
            .arg(kScreenHeight),
        QStringLiteral("%1 of %2 posts built, %3 blocks (%4 pictures), %5 of %6 text blocks laid "
                       "out, page %7 px high")
            .arg(figures.builtPosts)
            .arg(figures.posts)
            .arg(figures.blocks)
            .arg(figures.pictures)
            .arg(figures.laidOutTextBlocks)
            .arg(figures.textBlocks)
            .arg(figures.pageHeight)};
    const benchMeasure::SideWork chromium{
        QStringLiteral("the second animation frame after the load, the %1x%2 view painted")
            .arg(kWidth)
            .arg(kScreenHeight),
        QStringLiteral("all %1 posts laid out").arg(bodies.size())};
    benchMeasure::printSideBySide(
        figures.pelorandMs, figures.pelorandPageMib, figures.pelorandWithWarmUpMib, pelorand,
        figures.chromiumMs, figures.chromiumMib, chromium,
        figures.builtPosts == figures.posts && figures.laidOutTextBlocks == figures.textBlocks);
}

} // namespace

int main(int argc, char* argv[])
{
    benchMeasure::prepareApplication();
    QApplication app(argc, argv);
    benchMeasure::styleApplication(app);
    // "--pelorand-only N": only Pelorand, N runs (for profiling).
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype only = arguments.indexOf(QStringLiteral("--pelorand-only"));
    const int runs = only >= 0 ? std::max(1, arguments.value(only + 1).toInt()) : kDefaultRuns;

    // The 20-floor page of the thread with the most replies, and the page of the demo post
    // that uses every element.
    const QList<FakeThread>& threads = demoThreads(QStringLiteral("vizu.test"));
    const FakeThread& longest = *std::max_element(threads.begin(), threads.end(),
                                                  [](const FakeThread& a, const FakeThread& b) {
                                                      return a.replies.size() < b.replies.size();
                                                  });
    // The stress threads ("【压力测试】") are made to be slow; they are not what readers meet.
    const auto bySize = [](const FakeThread& a, const FakeThread& b) {
        const auto size = [](const FakeThread& t) {
            return t.title.startsWith(QStringLiteral("【压力测试】")) ? 0 : t.content.size();
        };
        return size(a) < size(b);
    };
    const FakeThread& richest = *std::max_element(threads.begin(), threads.end(), bySize);
    const std::vector<Body> threadPage = threadPageBodies(longest);
    const std::vector<Body> showcasePage = threadPageBodies(richest);
    const std::vector<Body> realSizePage = realSizeBodies(threads);

    Figures threadFigures;
    Figures showcaseFigures;
    Figures realSizeFigures;
    measurePelorand(threadPage, runs, threadFigures);
    measurePelorand(showcasePage, runs, showcaseFigures);
    measurePelorand(realSizePage, runs, realSizeFigures);
    if (only >= 0) {
        std::printf("Pelorand: thread page %.2f ms, showcase page %.2f ms, real-size page %.2f ms "
                    "(median of %d)\n",
                    threadFigures.pelorandMs, showcaseFigures.pelorandMs,
                    realSizeFigures.pelorandMs, runs);
        return 0;
    }

    const qint64 engineBefore = benchMeasure::treePssKib();
    QWebEngineView view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.page()->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    view.resize(kWidth, kScreenHeight);
    view.show();
    measureChromium(view, threadPage, runs, engineBefore, threadFigures);
    measureChromium(view, showcasePage, runs, engineBefore, showcaseFigures);
    measureChromium(view, realSizePage, runs, engineBefore, realSizeFigures);

    report("Thread page", threadPage, threadFigures);
    report("Showcase page", showcasePage, showcaseFigures);
    report("Real-size page (1-40 KB a floor, pictures off on both sides)", realSizePage,
           realSizeFigures);
    return 0;
}
