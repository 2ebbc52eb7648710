// The thread composer's page on the generated benchmark document, at 1280 pixels, beside
// Chromium (QtWebEngine, offscreen) holding the document's forum web-editor HTML in a plain
// contenteditable page. The document is first published as a thread to the loopback fake forum,
// which then serves from a thread of its own (its answers count in the opening's wall time and
// in the process's CPU time, not in the UI thread's; the web engine's requests go there too);
// then:
// - opening "/compose/thread/edit/<tid>" over the program's route table: the edit page fetched
//   from the fake forum, the thread restored, the editor loaded with every card built, the
//   whole page laid out (median of warm runs, the first not counted); Chromium: the page loaded
//   and laid out;
// - 500 keystrokes on the full page, 100 at each of five places, each with the toolbar's state
//   refresh and every other listener of the document; Chromium: insertText and a forced layout
//   per key, timed inside the page;
// - the submit build of the document (no uploads: the cache dropped, then the post HTML built
//   with the dice rolled and the media addresses written in).
//
// Run a Release build: pelorand_composer_page_bench [runs, default 10] [--pelorand-only]
// (--pelorand-only leaves Chromium out, for profiling the page)
#include "auth/web_login_profile.h"
#include "bench_measure.h"
#include "composer_document_generator.h"
#include "composer_keystrokes.h"
#include "pages/composer/create_thread_page.h"
#include "pages/composer/rich_text_mode_section.h"
#include "services/composer/dice_roll_delta_post_processor.h"
#include "services/composer/html_export_service.h"
#include "services/composer/image_source_delta_post_processor.h"
#include "services/composer/thread_publish_service.h"
#include "stopwatch.h"
#include "support/fake_composer_routes.h"
#include "support/task_runner.h"
#include "support/ui/app_router_harness.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/rich_text_composer_controller.h"
#include "viewModels/composer/thread_compose_view_model.h"
#include "widgets/composer/composer_text_edit.h"
#include "widgets/composer/embeds/embed_host.h"
#include "widgets/composer/quill_composer_editor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLayout>
#include <QScrollArea>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPageWidth = 1280;
constexpr int kPageHeight = 900;
constexpr int kSubmitVoteId = 7880021;

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The CPU time of every thread of the process: the page is read and restored on a worker.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The document as the composer sends it, kept by the fake forum as a thread of the signed-in
// user; its tid, or nothing when the forum refused it.
QString publishBenchThread(AppRouterHarness& app, const FakeComposerState& forum,
                           const QuillDelta& document)
{
    const CompositePreSendDeltaPostProcessor processors(
        {std::make_shared<DiceRollDeltaPostProcessor>(),
         std::make_shared<ImageSourceDeltaPostProcessor>()});
    const QuillDelta processed = processors.process(document, ComposerDeltaPostProcessContext());
    RichTextThreadDraft draft;
    draft.title = u"基准测试的帖子"_s;
    draft.deltaJson = processed;
    draft.bodyHtml =
        HtmlExportService().buildNormalizedRichTextDocument(processed, kSubmitVoteId).toHtml();
    draft.voteDraft = ThreadVoteDraft{};
    draft.voteId = kSubmitVoteId;
    VizuThreadPublishService threads(*app.httpClient, *app.session);
    QElapsedTimer timer;
    timer.start();
    try {
        const ComposerSubmissionReceipt receipt =
            runTask(threads.publishRichTextThread(draft, {}), 30'000);
        std::printf("  published to the loopback fake forum in %.1f ms: %s\n", elapsedMs(timer),
                    qPrintable(receipt.message));
    } catch (const ThreadPublishException& error) {
        std::fprintf(stderr, "publishing failed: %s\n", qPrintable(error.message()));
        return {};
    }
    return forum.threadOrder.isEmpty() ? QString() : forum.threadOrder.front();
}

// Serves a fake forum from a thread of its own while it lives, then hands the server back to
// the UI thread, where the process lets it go at its exit.
class ForumServingThread {
public:
    explicit ForumServingThread(FakeForumServer& server)
        : m_server(server)
    {
        m_thread.start();
        server.moveToThread(&m_thread);
    }

    ~ForumServingThread()
    {
        QThread* home = QCoreApplication::instance()->thread();
        QMetaObject::invokeMethod(
            &m_server, [this, home] { m_server.moveToThread(home); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    ForumServingThread(const ForumServingThread&) = delete;
    ForumServingThread& operator=(const ForumServingThread&) = delete;

private:
    FakeForumServer& m_server;
    QThread m_thread;
};

// Leaves the composer page, if one is shown, and lets it go.
void closeComposer(AppRouterHarness& app)
{
    if (app.router->canPop()) {
        app.router->pop();
    }
    benchMeasure::settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    benchMeasure::settle();
}

bool restored(const ThreadComposeViewModel& model)
{
    return !model.isRestoring() &&
           (model.restoreError() || model.composer().controller().length() > 1);
}

// Opens the location and waits until the thread is restored, the editor shows it with every
// card built and the whole page is laid out; none when it did not open or restore.
// Milliseconds from the open to each stage: the thread restored into the composer (the page
// fetched and read, the editor's document filled), every card built, the page laid out.
struct OpenStages {
    double restoredMs = 0;
    double cardsMs = 0;
    double laidOutMs = 0;
};

CreateThreadPage* openComposer(AppRouterHarness& app, const QString& location, OpenStages& stages)
{
    QElapsedTimer clock;
    clock.start();
    app.router->open(location);
    auto* page = app.shownWidget<CreateThreadPage>(u"create-thread-page"_s);
    if (!page) {
        return nullptr;
    }
    // Sleeping between events: the UI thread's CPU time is the page's, not a waiting loop's.
    const ThreadComposeViewModel& model = page->viewModel();
    if (!benchMeasure::waitFor([&model] { return restored(model); }, 30'000,
                               QEventLoop::WaitForMoreEvents) ||
        model.restoreError()) {
        return nullptr;
    }
    stages.restoredMs = elapsedMs(clock);
    ComposerTextEdit& edit = *page->richTextSection()->editor()->textEdit();
    composerKeystrokes::settleEditor(edit);
    stages.cardsMs = elapsedMs(clock);
    // The edit grows to its document, the form's column around it, then the page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    page->layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    stages.laidOutMs = elapsedMs(clock);
    return page;
}

void printTarget(const char* what, double value, double target)
{
    std::printf("  %s: %.2f ms (target < %.0f ms: %s)\n", what, value, target,
                value < target ? "met" : "missed");
}

} // namespace

int main(int argc, char* argv[])
{
    benchMeasure::prepareApplication();
    QApplication app(argc, argv);
    benchMeasure::styleApplication(app);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    const bool withChromium = !app.arguments().contains(u"--pelorand-only"_s);
    const QuillDelta document = generateBenchmarkComposerDocument();
    double load[3] = {};
    if (getloadavg(load, 3) < 0) {
        load[0] = load[1] = load[2] = -1;
    }
    std::printf("thread composer page at %d px, %d warm runs; machine load %.2f %.2f %.2f\n",
                kPageWidth, runs, load[0], load[1], load[2]);

    // --- Pelorand -----------------------------------------------------------------------------
    auto harness = std::make_unique<AppRouterHarness>(QSize(kPageWidth, kPageHeight), true);
    const auto forum = registerFakeComposerRoutes(harness->forum, harness->endpoints.forumDomain);
    harness->signIn();
    const QString tid = publishBenchThread(*harness, *forum, document);
    if (tid.isEmpty()) {
        std::fprintf(stderr, "the fake forum did not keep the thread\n");
        return 1;
    }
    const QString location = u"/compose/thread/edit/"_s + tid;
    // From here on only the server's thread touches the forum and what it keeps.
    std::unique_ptr<ForumServingThread> serving =
        std::make_unique<ForumServingThread>(harness->forum);

    std::vector<double> opens;
    Timing openTimes;
    std::vector<double> openProcessCpu;
    std::vector<double> restoredStages;
    std::vector<double> cardStages;
    CreateThreadPage* page = nullptr;
    for (int i = 0; i <= runs; ++i) {
        closeComposer(*harness);
        QElapsedTimer timer;
        timer.start();
        const Stopwatch stopwatch;
        const double processCpu = processCpuMs();
        OpenStages stages;
        page = openComposer(*harness, location, stages);
        const double ms = elapsedMs(timer);
        Timing timing;
        stopwatch.stopInto(timing);
        if (!page) {
            std::fprintf(stderr, "the edit page did not open and restore\n");
            return 1;
        }
        if (i > 0) {
            opens.push_back(ms);
            openTimes.cpuMs.push_back(timing.cpuMs.front());
            openProcessCpu.push_back(processCpuMs() - processCpu);
            restoredStages.push_back(stages.restoredMs);
            cardStages.push_back(stages.cardsMs);
        }
    }
    const double pelorandOpen = benchMeasure::median(opens);
    ComposerTextEdit& edit = *page->richTextSection()->editor()->textEdit();
    ComposerDocumentController& controller = page->viewModel().composer().controller();
    auto* form = page->findChild<QScrollArea*>(u"create_thread_form"_s);
    std::printf("  restored: %lld characters, %zu embeds, %lld cards; editor %d px wide, form %d "
                "px high\n",
                static_cast<long long>(controller.length()), controller.embeds().size(),
                static_cast<long long>(edit.embedHost()->views().size()), edit.width(),
                form && form->widget() ? form->widget()->height() : -1);

    // Keystrokes on the full page: the edit focused, as when the user types.
    edit.setFocus();
    benchMeasure::settle();
    const std::vector<double> keys = composerKeystrokes::typeAtEveryPlace(controller, edit);

    // The submit build of the restored document, without uploads.
    RichTextComposerController& composer = page->viewModel().composer();
    const std::optional<qint64> voteId = page->viewModel().createdVoteId();
    std::vector<double> builds;
    qsizetype bodySize = 0;
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        composer.resetSubmitBuildCache();
        bodySize = composer.buildSubmitExportedContent(voteId).bodyHtml.value_or(QString()).size();
        if (i > 0) {
            builds.push_back(elapsedMs(timer));
        }
    }
    const int editWidth = edit.width();
    const ForumEndpoints endpoints = harness->endpoints;
    closeComposer(*harness);
    harness.reset();
    benchMeasure::settle();

    // --- Chromium -----------------------------------------------------------------------------
    // The web engine reads its switches once, when it starts: what the page asks for goes to
    // the fake forum too, as the program's own requests do.
    std::vector<double> chromiumLoads;
    std::vector<double> chromiumKeys;
    QWebEngineProfile* profile = nullptr;
    QWebEnginePage* webPage = nullptr;
    if (withChromium) {
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + ' ' +
                                 WebLoginProfile::proxySwitches(endpoints).toLatin1();
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
        const QString html = composerKeystrokes::contentEditablePage(document, editWidth);
        profile = new QWebEngineProfile(&app);
        webPage = new QWebEnginePage(profile, &app);
        const QUrl base(u"http://www.vizu.test/"_s);
        for (int i = 0; i <= runs; ++i) {
            const double ms = benchMeasure::chromiumLoadMs(*webPage, html, base);
            if (i > 0) {
                chromiumLoads.push_back(ms);
            }
        }
        benchMeasure::settle();
        chromiumKeys = composerKeystrokes::chromiumTypeAtEveryPlace(*webPage);
    }
    const double chromiumOpen = chromiumLoads.empty() ? 0 : benchMeasure::median(chromiumLoads);

    // --- Side by side -------------------------------------------------------------------------
    std::printf("  opening: Pelorand median %.2f ms, Chromium median %.2f ms, Chromium / Pelorand "
                "%.2fx (targets: < 150 ms and faster than Chromium: %s)\n",
                pelorandOpen, chromiumOpen, chromiumOpen / pelorandOpen,
                pelorandOpen < 150 && pelorandOpen < chromiumOpen ? "met" : "missed");
    std::printf("  Pelorand's opening by stage (medians from the open): restored into the "
                "composer %.2f ms, cards built %.2f ms, page laid out %.2f ms\n",
                benchMeasure::median(restoredStages), benchMeasure::median(cardStages),
                pelorandOpen);
    std::printf("  Pelorand's opening in CPU time (medians): UI thread %.2f ms, every thread of "
                "the process %.2f ms (the loopback fake forum's answers on its own thread "
                "included)\n",
                benchMeasure::median(openTimes.cpuMs), benchMeasure::median(openProcessCpu));
    composerKeystrokes::printKeys("Pelorand", keys);
    composerKeystrokes::printKeys("Chromium", chromiumKeys);
    if (!keys.empty()) {
        printTarget("keystroke 95th percentile on the page", benchMeasure::percentile(keys, 0.95),
                    16);
    }
    std::printf("  submit build: %lld characters of post HTML\n", static_cast<long long>(bodySize));
    printTarget("submit build median", benchMeasure::median(builds), 30);
    delete webPage;
    delete profile;
    serving.reset();
    return 0;
}
