// The composer's heavier moments on the UI thread:
// - uploading a generated video (300 MB unless the first argument gives the MiB) through the
//   fake forum's video road: the memory this process adds at its peak (the fake forum runs in a
//   child process, so the bytes it receives and keeps do not count), the longest stall of the
//   UI thread's event loop, the hashing rate (file size over the time from the start until the
//   credentials request, the channel configuration being read beforehand) and the total time;
// - the reply sheet, opened from a floor's reply chip on the thread page (over the program's
//   routes and the fake forum) until its first frame is painted, the floor's text being 2,000
//   characters long;
// - a step of a drag-resize over the sheet's handle: one mouse move, laid out and painted;
// - the edit sheet of a collapsible note whose body holds 2,000 characters and ten embeds,
//   from "编辑" to its first frame.
//
// Run a Release build (offscreen unless QT_QPA_PLATFORM says otherwise):
//   pelorand_composer_video_bench [video MiB, default 300] [runs, default 10]
//       [only one part: upload, sheet or details]
#include "auth/auth_session_manager.h"
#include "bench_measure.h"
#include "models/composer/composer_attachment.h"
#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/pelorand_dice_embed_data.h"
#include "models/composer/pelorand_image_placeholder_embed_data.h"
#include "models/composer/quill_embed_keys.h"
#include "network/app_http_client.h"
#include "network/auth_interceptor.h"
#include "pages/composer/reply_composer_sheet.h"
#include "pages/thread/thread_page.h"
#include "platform/in_memory_secure_store.h"
#include "resident_memory.h"
#include "services/composer/video_upload_config_service.h"
#include "services/composer/vizu_thread_video_upload_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_forum_server.h"
#include "support/fake_http_connection.h"
#include "support/fake_session_routes.h"
#include "support/fake_video_upload_routes.h"
#include "support/login_session_fixture.h"
#include "support/signed_in_forum.h"
#include "support/task_runner.h"
#include "support/ui/app_router_harness.h"
#include "support/ui/composer_router_app.h"
#include "ui_stall_watch.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/thread/thread_detail_view_model.h"
#include "widgets/composer/details/details_edit_sheet_content.h"
#include "widgets/composer/details/details_embed_card.h"
#include "widgets/composer/reply/reply_composer_drag_handle.h"
#include "widgets/composer/toolbar/quill_composer_toolbar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using benchMeasure::waitFor;

// The bench starts itself again with this first argument, and main then runs only the fake forum
// instead of measuring.
const char* const kServeFlag = "--serve-video-forum";
// Sets the length of both the floor's text and the note's body. The note divides it into ten
// pieces of 200, so a value that isn't a multiple of ten would leave the body short of it.
constexpr int kContextCharacters = 2000;

// Works from nanoseconds so that fractions survive: 1,500,000 ns gives 1.5 ms.
// QElapsedTimer::elapsed() returns whole milliseconds, too coarse for a drag step held to a target
// of 8 ms.
double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The comparison is only printed text, so the caller works out whether the target was met and
// passes it in. A missed target changes the printed word and not the exit code.
void printFigure(const char* what, double value, const char* unit, const char* comparison,
                 double target, bool met)
{
    std::printf("  %-48s %9.2f %-5s (target %s %.0f %s: %s)\n", what, value, unit, comparison,
                target, unit, met ? "met" : "missed");
}

// The bound is strict: a value equal to the target counts as missed.
void printBelow(const char* what, double value, const char* unit, double target)
{
    printFigure(what, value, unit, "<", target, value < target);
}

// Takes its own copy, so sorting leaves the caller's samples in the order they were measured. The
// vector must not be empty, because back() is read as the maximum; main keeps runs at 1 or more,
// so a part that succeeded has samples.
void printTimes(const char* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("  %-48s median %.2f ms, p95 %.2f ms, max %.2f ms (%zu)\n", what,
                benchMeasure::median(values), benchMeasure::percentile(values, 0.95), values.back(),
                values.size());
}

// Lets posted events run and the layouts they ask for, then paints what they left to update,
// as the window's next frame does.
void paintFrame()
{
    // Handling the first round's events can post further layout requests and updates, and the
    // second turn delivers those. Layout requests go first in each turn so that painting sees the
    // new geometry.
    for (int turn = 0; turn < 2; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents();
    }
}

// --- The video upload --------------------------------------------------------------------------

// The fake forum's video road, served by the child process until its input closes.
int serveVideoForum(int argc, char* argv[])
{
    // The child needs sockets and an event loop but no widgets, so a core application is enough.
    QCoreApplication app(argc, argv);
    FakeForumServer server;
    // Allows request bodies up to 4 GiB. The qint64 on the first factor makes the whole product
    // 64-bit; 4,294,967,296 does not fit in an int.
    server.setProperty(kFakeForumMaxRequestBodyProperty, qint64(4) * 1024 * 1024 * 1024);
    if (!server.listen()) {
        return 1;
    }
    const ForumEndpoints endpoints = FakeForumFixture::endpointsFor(server);
    FakeSessionRoutes::install(server, endpoints);
    // The routes hold their state weakly: it lives as long as this.
    const auto videos = registerFakeVideoUploadRoutes(server, endpoints);
    // The parent holds the other end of standard input. When it closes that end, or exits for
    // whatever reason, read returns 0 and the loop quits, so the server does not outlive the
    // bench. A byte that does arrive is read and ignored.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) {
            app.quit();
        }
    });
    // The parent waits for this line to learn the port, so it comes after listen() and after the
    // routes are registered. Standard output is a pipe here and therefore buffered; without the
    // flush the parent would wait until its timeout.
    std::printf("%d\n", int(server.port()));
    std::fflush(stdout);
    return app.exec();
}

// Notes when the first credentials request goes out: hashing has ended then.
class CredentialsRequestClock final : public RequestInterceptor {
public:
    // Borrowed from the current upload run, whose timer is a local of the loop body. It is set
    // before the upload and cleared after it; while it is null, requests pass without being noted.
    QElapsedTimer* clock = nullptr;
    // Milliseconds on the run's clock, or -1 while no credentials request has been seen. Each run
    // sets it back to -1.
    double sentMs = -1;

    QCoro::Task<> onRequest(HttpRequest& request) override
    {
        // The sentMs test keeps the first request's time if a later one has the same path ending,
        // since only the first marks the end of hashing.
        if (clock && sentMs < 0 && request.url.path().endsWith(u"/credentials"_s)) {
            sentMs = elapsedMs(*clock);
        }
        co_return;
    }
};

// A video file of that many MiB, made of a repeated pattern that starts with the seed, so that
// each seed has its own hash.
bool writeVideo(const QString& path, int mib, int seed)
{
    // Writes the same 1 MiB block over and over, so making the file needs little memory whatever
    // its size. Returns false if opening, writing or flushing fails.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i) {
        // With seed 1 the bytes start 1, 132, 7: the third is 2 * 131 + 1 = 263, cut to its low
        // eight bits. This pattern alone would be the same for seeds 256 apart.
        block[i] = char((i * 131 + seed) & 0xff);
    }
    // Writes the seed as four digits, "0001" for seed 1, over the first four bytes. Replacing four
    // bytes with four keeps the block at exactly 1 MiB, so the file has the size that the hashing
    // rate is computed from.
    block.replace(0, 4, QByteArray::number(seed).rightJustified(4, '0'));
    for (int i = 0; i < mib; ++i) {
        if (file.write(block) != block.size()) {
            return false;
        }
    }
    // Pushes out what QFile still buffers, so that a full disk is reported here and not lost when
    // the file closes.
    return file.flush();
}

// The figures of one upload run. main merges the runs field by field, so the worst figures it
// prints may come from different runs.
struct UploadFigures {
    double addedMib = 0;
    double stallMs = 0;
    double hashMibPerS = 0;
    double totalMs = 0;
};

// Starts the child forum, uploads one fresh file per run and appends one entry per finished run.
// Returns 0 only when every run succeeded; after a failure it returns 1 and main stops. On such an
// early return the QProcess destructor kills the child.
int benchUpload(const char* program, int mib, int runs, std::vector<UploadFigures>& figures)
{
    QProcess child;
    // Standard output stays piped because the port is read from it, while the child's error
    // messages go straight to this process's standard error.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(program), {QString::fromLatin1(kServeFlag)});
    // The child prints nothing before its port, so output being ready means that the server is
    // already listening.
    if (!child.waitForStarted(10'000) || !child.waitForReadyRead(10'000)) {
        std::fprintf(stderr, "the fake forum did not start\n");
        return 1;
    }
    const int port = child.readLine().trimmed().toInt();
    ForumEndpoints endpoints =
        ForumEndpoints::forDomain(u"http"_s, u"vizu.test"_s, QUrl(u"http://api.pelorand.test"_s));
    // The two .test hosts are never looked up: requests go to the child's port on this machine as
    // their HTTP proxy.
    endpoints.proxyHost = u"127.0.0.1"_s;
    endpoints.proxyPort = quint16(port);

    // Declared outside the block below, so the directory is deleted only after the client and the
    // upload service that read from it are gone.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return 1;
    }
    {
        // The objects in this block refer to one another and are destroyed in reverse order:
        // upload service, configuration service, client, login. The block ends before the child is
        // told to stop, so the server is still there while they shut down.
        LoginSessionFixture login(endpoints);
        login.signIn(SignedInForum::loginCookie);
        auto requestClock = std::make_shared<CredentialsRequestClock>();
        // The clock is shared with the client, so this function can reset it between runs while
        // the client keeps calling it.
        AppHttpClient client(
            endpoints,
            {std::make_shared<AuthInterceptor>(endpoints, &login.session), requestClock});
        VideoUploadConfigService configs(
            client, [] { return std::chrono::hours(72); }, std::make_shared<InMemorySecureStore>());
        VizuThreadVideoUploadService uploads(login.session, client, configs, nullptr);
        try {
            // Done once before any run, so that no run's time includes this request.
            runTask(configs.getConfig(), 30'000);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "the video channel was not read: %s\n", error.what());
            return 1;
        }
        for (int run = 0; run < runs; ++run) {
            const QString path = dir.filePath(u"video-%1.mp4"_s.arg(run));
            if (!writeVideo(path, mib, run)) {
                std::fprintf(stderr, "the video file was not written\n");
                return 1;
            }
            ComposerAttachment attachment;
            attachment.id = u"video-attachment-%1"_s.arg(run);
            attachment.type = ComposerAttachmentType::video;
            attachment.uploadState = ComposerUploadState::uploading;
            attachment.label = u"视频"_s;
            attachment.localPath = path;

            // Work left over from writing the file or from the previous run is finished first;
            // otherwise it would count in this run's memory and stalls.
            benchMeasure::settle();
            // The baseline is taken per run, so memory kept from earlier runs is not charged to
            // this one.
            const qint64 baseKib = anonymousResidentKib();
            PeakMemoryWatch memory;
            UiStallWatch stalls;
            QElapsedTimer clock;
            requestClock->clock = &clock;
            requestClock->sentMs = -1;
            stalls.start();
            clock.start();
            ComposerAttachment uploaded;
            try {
                uploaded = runTask(uploads.uploadVideo(attachment), 600'000);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "the upload failed: %s\n", error.what());
                return 1;
            }
            UploadFigures figure;
            // The total is read before the two watches are stopped, so stopping them adds nothing
            // to it.
            figure.totalMs = elapsedMs(clock);
            figure.stallMs = stalls.stop();
            // Both readings are in KiB; dividing by 1024 gives MiB.
            figure.addedMib = double(memory.stop() - baseKib) / 1024.0;
            // For 300 MiB with the credentials request sent at 600 ms, this is 300 / 0.6 = 500
            // MiB/s. If no such request was seen the rate is 0, which main reports as a missed
            // target.
            figure.hashMibPerS =
                requestClock->sentMs > 0 ? mib / (requestClock->sentMs / 1000.0) : 0;
            // The timer it points to ends with this pass of the loop.
            requestClock->clock = nullptr;
            // An upload can return without throwing and still not be complete, so its state and
            // address are checked before its figures are counted.
            if (uploaded.uploadState != ComposerUploadState::uploaded ||
                !uploaded.remoteUrl.value_or(QString()).contains(u"/bbs/video/"_s)) {
                std::fprintf(stderr, "the upload ended without the video's address\n");
                return 1;
            }
            figures.push_back(figure);
            // Keeps at most one video on disk at a time, which matters at 300 MiB each.
            QFile::remove(path);
        }
        FakeForumFixture::endRequests(client);
    }
    // Ends the child's standard input, which makes its notifier quit the event loop. The kill
    // below is for a child that has not ended within ten seconds.
    child.closeWriteChannel();
    if (!child.waitForFinished(10'000)) {
        child.kill();
        child.waitForFinished();
    }
    return 0;
}

// --- The reply sheet ---------------------------------------------------------------------------

struct ReplySheetBench : ComposerRouterApp {
    // The thread to open, and below it the floor whose reply chip is clicked. Both come from the
    // fake forum, so the thread has to be kept there before its page is opened.
    QString tid;
    QString pid;

    ReplySheetBench()
        : ComposerRouterApp(QSize(1280, 900))
    {
        // Sentences are added until the length is reached or passed, and the excess is cut, so the
        // text has exactly kContextCharacters characters before the paragraph tags go round it.
        QString text;
        for (int i = 0; text.size() < kContextCharacters; ++i) {
            text += u"这是一段很长的回复，用来看回复框里的上下文预览。第%1句。"_s.arg(i);
        }
        text.truncate(kContextCharacters);
        tid = keepThreadWithAReply(u"<p>"_s + text + u"</p>"_s);
        pid = forum->replies.last().pid;
    }
    // Pages are closed while the base class's members, which they run on, still exist.
    ~ReplySheetBench() { app.closePages(); }

    ReplyComposerSheet* sheet() const
    {
        return app.shownWidget<ReplyComposerSheet>(u"reply-composer-sheet"_s);
    }
};

// Opens, drags and closes the sheet runs + 1 times. The first round warms up caches and is not
// recorded, so ten runs give 10 first frames and 400 resize steps.
int benchReplySheet(int runs, std::vector<double>& firstFrames, std::vector<double>& resizeSteps,
                    qsizetype& previewSize)
{
    ReplySheetBench bench;
    bench.app.router->open(u"/thread/"_s + bench.tid);
    auto* page = bench.app.shownWidget<ThreadPage>(u"thread-page"_s);
    if (!page ||
        !waitFor([page] { return page->viewModel().state() == ThreadDetailState::loaded; })) {
        std::fprintf(stderr, "the thread page did not load\n");
        return 1;
    }
    const QString chipName = u"reply-reply-chip-"_s + bench.pid;
    QAbstractButton* chip = nullptr;
    if (!waitFor([&] { return (chip = bench.app.shownWidget<QAbstractButton>(chipName)); })) {
        std::fprintf(stderr, "the floor has no reply chip\n");
        return 1;
    }
    for (int run = 0; run <= runs; ++run) {
        // Looked up again each round, because the page may have replaced its widgets since the
        // last one and the old pointer would then dangle.
        if (!(chip = bench.app.shownWidget<QAbstractButton>(chipName))) {
            std::fprintf(stderr, "the floor's reply chip went away\n");
            return 1;
        }
        // Clears pending layout and paint work, so that the clock covers only what the click
        // causes.
        paintFrame();
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(chip, Qt::LeftButton);
        ReplyComposerSheet* sheet = nullptr;
        if (!waitFor([&] { return (sheet = bench.sheet()); })) {
            std::fprintf(stderr, "the reply sheet did not open\n");
            return 1;
        }
        paintFrame();
        if (run > 0) {
            firstFrames.push_back(elapsedMs(clock));
        }
        // Read after the time is taken. main prints it beside the results, which shows how much
        // context the sheet really held; a sheet without a preview gives 0.
        previewSize = sheet->contextPreview().value_or(QString()).size();
        // Let the sheet finish sliding in before it is dragged.
        QTest::qWait(ReplyComposerSheet::kAnimationMs + 150);

        ReplyComposerDragHandle* handle = sheet->dragHandle();
        const QPoint start = handle->rect().center();
        // The press, the moves and the release form one drag. The offset goes from -8 at step 1 to
        // -160 at step 20, then -152 at step 21 and 0 at step 40, so the release happens at the
        // starting point.
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 40; ++step) {
            // Up to 160 px above, then back down.
            const int dy = step <= 20 ? -8 * step : -8 * (40 - step);
            QElapsedTimer stepClock;
            stepClock.start();
            QTest::mouseMove(handle, start + QPoint(0, dy));
            paintFrame();
            if (run > 0) {
                resizeSteps.push_back(elapsedMs(stepClock));
            }
        }
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start);
        sheet->requestClose();
        // The next round must not start while this sheet is shown: its wait would find the old
        // sheet at once and record a time that is far too short.
        if (!waitFor([&] { return !bench.sheet(); })) {
            std::fprintf(stderr, "the reply sheet did not close\n");
            return 1;
        }
        benchMeasure::settle();
    }
    return 0;
}

// --- The details edit sheet --------------------------------------------------------------------

// 2,000 characters of text over lines, with ten embeds between them: dice, dividers, pictures
// and a nested note.
PelorandDetailsEmbedData noteWithALongBody(const QString& picturePath)
{
    namespace keys = quill_embed_keys;
    PelorandDetailsEmbedData data;
    data.summary = u"展开看细节"_s;
    QuillDelta body;
    const QString line = u"折叠说明里的一行字，写得长一些，看编辑框打开得快不快。"_s;
    // Each turn adds 199 characters and a line break, then an embed on its own line. The cases
    // give three dice (0, 4, 8), three dividers (1, 5, 9), two pictures (2, 6) and two nested
    // notes (3, 7).
    for (int i = 0; i < 10; ++i) {
        QString text;
        while (text.size() < kContextCharacters / 10 - 1) {
            text += line;
        }
        text.truncate(kContextCharacters / 10 - 1);
        body.append(QuillOp::text(text + u"\n"_s));
        switch (i % 4) {
        case 0:
            body.append(QuillOp::embed(QString(keys::kDice),
                                       json::toStd(PelorandDiceEmbedData(2, 6).toJsonString())));
            break;
        case 1:
            body.append(QuillOp::embed(QString(keys::kDivider), "hr"));
            break;
        case 2: {
            PelorandImagePlaceholderEmbedData picture;
            picture.attachmentId = u"picture-%1"_s.arg(i);
            picture.sourceUrl = QUrl::fromLocalFile(picturePath).toString();
            body.append(QuillOp::embed(QString(keys::kImagePlaceholder),
                                       json::toStd(picture.toJsonString())));
            break;
        }
        default: {
            PelorandDetailsEmbedData inner;
            inner.summary = u"里层"_s;
            body.append(QuillOp::embed(QString(keys::kDetails), json::toStd(inner.toJsonString())));
            break;
        }
        }
        body.append(QuillOp::text(u"\n"_s));
    }
    data.bodyDeltaJson = body;
    return data;
}

// Like the reply sheet's part, makes one unrecorded warm-up round and then the counted ones. The
// body's length and embed count are read back from the open editor, so they describe what it
// loaded and not what was meant.
int benchDetailsSheet(int runs, std::vector<double>& opens, qsizetype& bodyLength,
                      std::size_t& bodyEmbeds)
{
    QTemporaryDir dir;
    const QString picturePath = dir.filePath(u"note-picture.png"_s);
    // The note's picture embeds point to this file by its local address, so it is saved before the
    // card is built. The directory is declared before the window and so is removed after it.
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    if (!dir.isValid() || !picture.save(picturePath)) {
        return 1;
    }
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* card = new DetailsEmbedCard(noteWithALongBody(picturePath), false, {}, &window);
    column->addWidget(card);
    column->addStretch(1);
    window.resize(1280, 800);
    window.show();
    benchMeasure::settle();
    // The button is found once and used for every round, since the card stays in the window
    // throughout.
    auto* edit = window.findChild<QPushButton*>(u"details-embed-edit-button"_s);
    if (!edit) {
        return 1;
    }
    for (int run = 0; run <= runs; ++run) {
        paintFrame();
        QElapsedTimer clock;
        clock.start();
        edit->click();
        DetailsEditSheetContent* content = nullptr;
        if (!waitFor([&] {
                return (content =
                            window.findChild<DetailsEditSheetContent*>(u"details-editor-sheet"_s));
            })) {
            std::fprintf(stderr, "the edit sheet did not open\n");
            return 1;
        }
        // The sheet can be found before it has been painted; this call brings its first frame
        // inside the measured time.
        paintFrame();
        if (run > 0) {
            opens.push_back(elapsedMs(clock));
        }
        bodyLength = content->body().length();
        bodyEmbeds = content->body().embeds().size();
        // Closes the sheet from the keyboard. The wait below makes sure the next round finds a new
        // sheet and not this one.
        QTest::keyClick(content, Qt::Key_Escape);
        if (!waitFor([&] {
                return !window.findChild<DetailsEditSheetContent*>(u"details-editor-sheet"_s);
            })) {
            std::fprintf(stderr, "the edit sheet did not close\n");
            return 1;
        }
        benchMeasure::settle();
        // No exec() loop runs here, and Qt then leaves deleteLater() requests pending unless their
        // event type is asked for explicitly. Without this, closed sheets' objects could pile up
        // from round to round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Checked before anything else because a process may have only one application object, and the
    // child creates a QCoreApplication of its own.
    if (argc > 1 && qstrcmp(argv[1], kServeFlag) == 0) {
        return serveVideoForum(argc, argv);
    }
    benchMeasure::prepareApplication();
    QApplication app(argc, argv);
    benchMeasure::styleApplication(app);
    // toInt() gives 0 for text that is not a number, and max raises that to 1, so both counts are
    // always at least 1.
    const int mib = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 300;
    const int runs = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 10;
    const QString only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    // Without a third argument every part runs. A name that matches no part runs none of them.
    const auto wanted = [&only](const char* section) {
        return only.isEmpty() || only == QLatin1String(section);
    };
    double load[3] = {};
    // When the load cannot be read, -1 is printed in its place, which no real load can be.
    if (getloadavg(load, 3) < 0) {
        load[0] = load[1] = load[2] = -1;
    }
    std::printf("composer videos, reply sheet and notes; %d runs; machine load %.2f %.2f %.2f\n",
                runs, load[0], load[1], load[2]);

    if (wanted("upload")) {
        std::vector<UploadFigures> uploads;
        // Uploads are slow, so they get a fifth of the runs, between one and three: 10 runs give
        // 2, 4 give 1 and 20 give 3. The same executable is started as the server.
        if (benchUpload(argv[0], mib, std::clamp(runs / 5, 1, 3), uploads) != 0) {
            return 1;
        }
        std::printf("video upload of %d MiB through the fake forum (%zu runs; worst run):\n", mib,
                    uploads.size());
        // There is at least one entry here, as benchUpload succeeded with one run or more.
        UploadFigures worst = uploads.front();
        for (const UploadFigures& run : uploads) {
            worst.addedMib = std::max(worst.addedMib, run.addedMib);
            worst.stallMs = std::max(worst.stallMs, run.stallMs);
            // For a rate the worst value is the smallest, unlike the other three figures.
            worst.hashMibPerS = std::min(worst.hashMibPerS, run.hashMibPerS);
            worst.totalMs = std::max(worst.totalMs, run.totalMs);
        }
        printBelow("peak memory added", worst.addedMib, "MiB", 32);
        printBelow("longest UI stall", worst.stallMs, "ms", 16);
        printFigure("hashing rate", worst.hashMibPerS, "MiB/s", ">=", 300,
                    worst.hashMibPerS >= 300);
        // The total is printed for information and has no target.
        std::printf("  %-48s %9.2f s\n", "total time", worst.totalMs / 1000.0);
    }

    if (wanted("sheet")) {
        std::vector<double> firstFrames;
        std::vector<double> resizeSteps;
        qsizetype previewSize = 0;
        if (benchReplySheet(runs, firstFrames, resizeSteps, previewSize) != 0) {
            return 1;
        }
        std::printf("reply sheet over the thread page at 1280 x 900, context of %lld characters:\n",
                    static_cast<long long>(previewSize));
        printTimes("reply chip to the sheet's first frame", firstFrames);
        printBelow("first frame, median", benchMeasure::median(firstFrames), "ms", 100);
        printTimes("drag-resize step (mouse move, layout, paint)", resizeSteps);
        // Judged by the 95th percentile, not the median, because a few slow steps are enough to
        // make a drag look jerky.
        printBelow("resize step, 95th percentile", benchMeasure::percentile(resizeSteps, 0.95),
                   "ms", 8);
    }

    if (wanted("details")) {
        std::vector<double> detailsOpens;
        qsizetype bodyLength = 0;
        std::size_t bodyEmbeds = 0;
        if (benchDetailsSheet(runs, detailsOpens, bodyLength, bodyEmbeds) != 0) {
            return 1;
        }
        std::printf("note's edit sheet at 1280 x 800, body of %lld characters with %zu embeds:\n",
                    static_cast<long long>(bodyLength), bodyEmbeds);
        printTimes("\"编辑\" to the sheet's first frame", detailsOpens);
        printBelow("edit sheet opening, median", benchMeasure::median(detailsOpens), "ms", 60);
    }
    // uptime writes to the same standard output from another process. Flushing first keeps its
    // line after the results when the output goes to a file or a pipe.
    std::fflush(stdout);
    // Shows the load again at the end, to compare with the first line: a machine that became busy
    // meanwhile makes the times less reliable.
    if (std::system("uptime") != 0) {
        std::printf("(uptime did not run)\n");
    }
    return 0;
}
