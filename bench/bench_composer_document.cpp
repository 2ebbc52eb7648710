// The composer's export: the generated benchmark document through the pre-send processors and
// the delta to post HTML conversion; its normalized body as forum web-editor HTML (thread and
// reply settings) and as JSON v3; the thread edit restore from its post HTML and from its
// web-editor HTML, with the round trip of the post HTML, and from its JSON v3 document; the
// normalizer over 1 MB and 2 MB of forum web-editor HTML; the normalizer over each hostile input
// of its tests; publishing the document to the fake forum with a stored request token; and the
// memory a 20 MB picture's upload adds. Medians of warm runs (the first run of each is not
// counted). The fake forum runs as a child process (this program started with --serve), so its
// work and the bytes it keeps count neither as the client's time nor as its memory.
//
// Run a Release build: pelorand_composer_document_bench [runs, default 20]
#include "auth/auth_session_manager.h"
#include "bench_measure.h"
#include "composer_document_generator.h"
#include "platform/in_memory_secure_store.h"
#include "services/composer/composer_image_upload_service.h"
#include "services/composer/content_export_service.h"
#include "services/composer/dice_roll_delta_post_processor.h"
#include "services/composer/html_export_service.h"
#include "services/composer/image_source_delta_post_processor.h"
#include "services/composer/json_v3_export_service.h"
#include "services/composer/thread_edit_html_restore.h"
#include "services/composer/thread_edit_restore_service.h"
#include "services/composer/thread_publish_service.h"
#include "support/composer_hostile_html.h"
#include "support/fake_composer_routes.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_forum_server.h"
#include "support/fake_session_routes.h"
#include "support/task_runner.h"
#include "support/thread_cpu_time.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

// The two medians are taken separately, so they can come from different runs. cpuMs counts the
// calling thread only: time spent waiting, on other threads or in the child process shows in
// wallMs alone.
struct Medians {
    double wallMs = 0;
    double cpuMs = 0;
};

// Needs runs of at least 1, which main ensures, so that there is a sample to take a median of. The
// work is called runs + 1 times: with 20 runs, a publish measured here sends 21 threads to the
// fake forum.
Medians medianMs(int runs, const std::function<void()>& work)
{
    work();
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The CPU clock is read after the wall timer starts and again before the wall time is
        // taken, so the wall interval encloses the CPU interval.
        const double cpuStart = threadCpuMs();
        work();
        cpu.push_back(threadCpuMs() - cpuStart);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return {benchMeasure::median(wall), benchMeasure::median(cpu)};
}

QuillDelta restoredDocument(const QString& html)
{
    // A fresh context for each call, so that repeated runs do not share one.
    thread_edit_html_restore::RestoreProcessingContext context;
    return QuillDelta::fromJson(thread_edit_html_restore::ensureTrailingNewline(
        thread_edit_html_restore::restoreHtmlToDelta(html, context).deltaJson));
}

// "exact", or where two texts first differ.
QString roundTripVerdict(const QString& actual, const QString& expected)
{
    // Stops at the first unequal character or at the end of the shorter text. "abcd" against
    // "abxd" gives 2; "ab" against "abcd" also gives 2 and counts as a difference, since only one
    // text has ended.
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual.at(at) == expected.at(at)) {
        ++at;
    }
    if (at == actual.size() && at == expected.size()) {
        return QStringLiteral("exact");
    }
    // The excerpt starts up to 60 characters before the difference: at 200 it covers 140 to 299,
    // at 10 it starts at 0. The position printed is that of the difference, not of the excerpt.
    const qsizetype from = qMax<qsizetype>(0, at - 60);
    // Both excerpts go into one arg() call, so a "%3" inside the first excerpt is not taken for a
    // placeholder.
    return QStringLiteral("differs at %1: \"%2\" instead of \"%3\"")
        .arg(at)
        .arg(actual.mid(from, 160), expected.mid(from, 160));
}

// The fake forum's session and composer routes, until standard input closes; its port goes to
// standard output first.
int serveForum()
{
    FakeForumServer server;
    if (!server.listen()) {
        // Nothing has been printed by now, so the parent's wait for the port ends without a line
        // to read and it skips the write measurements.
        return 1;
    }
    FakeSessionRoutes::install(server, FakeForumFixture::endpointsFor(server));
    const auto composer = registerFakeComposerRoutes(server, QStringLiteral("vizu.test"));
    std::printf("%u\n", unsigned(server.port()));
    // Standard output is a pipe here and therefore buffered; without the flush the port would stay
    // in the buffer while the parent waits for it.
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, qApp, [&input] {
        char byte = 0;
        // Bytes that arrive are read and dropped. Zero means the parent closed its end, on purpose
        // or by exiting, and a negative result is an error; both end the server.
        if (::read(0, &byte, 1) <= 0) {
            // A descriptor at end of file stays readable, so the notifier would keep firing until
            // the event loop has quit.
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
qint64 statusKib(const char* field)
{
    // Returns -1 when the file cannot be opened or has no such field.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            // For "VmRSS:   12345 kB" the text after the prefix trims to "12345 kB", whose first
            // word gives 12345.
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// Starts the peak resident size over from the current size.
bool resetPeakResidentSize()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to this file makes Linux set VmHWM back to the current resident size. QFile
    // buffers the byte and writes it out when the object is destroyed on return, before the caller
    // reads the status.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Publishing to the fake forum, and the memory an upload adds: a signed-in session with its
// request token stored, so no request but the write itself goes out.
void measureWrites(int runs, const QuillDelta& document, const HtmlExportService& exporter)
{
    // Declared first and so destroyed last, after the client and the session. Its destructor kills
    // a child that still runs, which covers the early returns below.
    QProcess forum;
    // Only the child's error output goes to the terminal; its standard output stays a pipe, which
    // carries the port.
    forum.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    forum.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    if (!forum.waitForReadyRead(10'000)) {
        std::printf("  fake forum did not start\n");
        return;
    }
    const quint16 port = quint16(forum.readLine().trimmed().toUInt());
    ForumEndpoints endpoints =
        ForumEndpoints::forDomain(QStringLiteral("http"), QStringLiteral("vizu.test"),
                                  QUrl(QStringLiteral("http://api.pelorand.test")));
    // Requests keep the forum's own domain, which the cookies and the fake routes are registered
    // for, while the proxy settings point at the child's port on the loopback interface.
    endpoints.proxyHost = QStringLiteral("127.0.0.1");
    endpoints.proxyPort = port;
    AuthSessionManager session(endpoints, std::make_shared<InMemorySecureStore>());
    AuthCookieEntry login;
    login.name = QStringLiteral("u");
    login.value = QStringLiteral("10086|demo");
    login.domain = endpoints.forumDomain;
    // Copied from the login cookie to share its domain; only name and value differ.
    AuthCookieEntry token = login;
    token.name = QStringLiteral("csrfToken");
    token.value = QString::fromLatin1(FakeSessionRoutes::csrfCookieValue);
    // Has to finish before the first publish, which counts on finding both cookies in the session.
    runTask(session.saveLoginCookieEntries({login, token}));
    const auto client = AppHttpClient::withAuth(endpoints, &session);

    RichTextThreadDraft draft;
    draft.title = QStringLiteral("基准测试的帖子");
    draft.deltaJson = document;
    // Built once, before the timing starts. The vote id passed here must match draft.voteId below,
    // so that the body and the draft speak of the same vote.
    draft.bodyHtml = exporter.buildNormalizedRichTextDocument(document, 7880021).toHtml();
    draft.voteDraft = ThreadVoteDraft{};
    draft.voteId = 7880021;
    VizuThreadPublishService threads(*client, session);
    const Medians publishMs =
        medianMs(runs, [&] { (void)runTask(threads.publishRichTextThread(draft, {})); });
    std::printf("  publish of the document to the loopback fake forum, token stored: %.2f ms "
                "round trip, %.2f ms of client-thread CPU, its exports included\n",
                publishMs.wallMs, publishMs.cpuMs);
    // The same with a one-line body: what the request itself costs the client.
    RichTextThreadDraft small;
    small.title = draft.title;
    small.deltaJson = QuillDelta::fromJsonString(QStringLiteral("[{\"insert\":\"一行正文\\n\"}]"));
    small.bodyHtml = exporter.buildNormalizedRichTextDocument(small.deltaJson).toHtml();
    const Medians smallMs =
        medianMs(runs, [&] { (void)runTask(threads.publishRichTextThread(small, {})); });
    std::printf("  publish of a one-line thread: %.2f ms round trip, %.2f ms of client-thread CPU "
                "(target < 5 ms of client time)\n",
                smallMs.wallMs, smallMs.cpuMs);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    {
        // The inner block destroys the file, and so flushes and closes it, before an upload reads
        // it from the path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            std::printf("  cannot write the picture\n");
            return;
        }
        // The picture is written from one reused 1 MiB chunk, 20 times, giving 20,971,520 bytes.
        // Building it in memory at once would raise the resident size that is measured below.
        QByteArray chunk(1024 * 1024, 'p');
        // Eight bytes replace eight, so the chunk keeps its size. Only the first chunk carries the
        // PNG signature; after its write the filler is put back.
        chunk.replace(0, 8, QByteArray("\x89PNG\r\n\x1a\n", 8));
        for (int i = 0; i < 20; ++i) {
            file.write(chunk);
            chunk.replace(0, 8, QByteArray(8, 'p'));
        }
    }
    VizuComposerImageUploadService uploads(session, *client);
    ComposerAttachment picture;
    picture.id = QStringLiteral("image-attachment-1");
    picture.type = ComposerAttachmentType::image;
    picture.localPath = path;
    // A first small upload sets up the connection and the upload path's own buffers.
    (void)runTask(uploads.uploadImage(picture));
    // The order matters: the warm-up upload comes first, then the peak is reset, then the current
    // size is read, and the peak is read only after the second upload. If the reset fails, VmHWM
    // still covers the whole earlier run, which the printed line points out.
    const bool peakReset = resetPeakResidentSize();
    const qint64 before = statusKib("VmRSS");
    const ComposerAttachment uploaded = runTask(uploads.uploadImage(picture));
    const qint64 peak = statusKib("VmHWM");
    std::printf("  upload of a 20 MB picture: %s; resident memory %lld KiB before, peak %lld KiB "
                "during: %.2f MB added (target < 2 MB)%s\n",
                uploaded.remoteUrl ? "sent" : "failed", qlonglong(before), qlonglong(peak),
                double(peak - before) / 1024.0, peakReset ? "" : " (peak could not be reset)");
    // Closing the pipe gives the child its end of file, on which it quits; the wait lets it exit
    // by itself.
    forum.closeWriteChannel();
    forum.waitForFinished(10'000);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The child role is chosen before anything else is set up, so the server process never
    // generates the document or runs a measurement.
    if (app.arguments().contains(QStringLiteral("--serve"))) {
        return serveForum();
    }
    // Text that is not a number parses as 0 and, like a negative count, becomes 1 run; without an
    // argument there are 20.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    const HtmlExportService service;

    const QuillDelta document = generateBenchmarkComposerDocument();
    const CompositePreSendDeltaPostProcessor processors(
        {std::make_shared<DiceRollDeltaPostProcessor>(),
         std::make_shared<ImageSourceDeltaPostProcessor>()});
    const ComposerDeltaPostProcessContext context;
    qsizetype postHtmlSize = 0;
    const Medians exportMs = medianMs(runs, [&] {
        // The processors run inside the timed work, so this figure covers the whole way from the
        // composer's delta to the post HTML.
        const QuillDelta processed = processors.process(document, context);
        postHtmlSize = service.buildNormalizedRichTextDocument(processed, 7880021).toHtml().size();
    });
    std::printf("composer document: %lld operations, %lld characters, %lld characters of post "
                "HTML; median of %d warm runs\n",
                qlonglong(document.size()), qlonglong(document.length()), qlonglong(postHtmlSize),
                runs);
    std::printf("  processors + delta to post HTML: %.2f ms, %.2f ms of CPU\n", exportMs.wallMs,
                exportMs.cpuMs);

    // Built once outside the timing and shared by the measurements below, whose figures therefore
    // leave out processing and normalization.
    const auto normalized =
        service.buildNormalizedRichTextDocument(processors.process(document, context), 7880021);
    const ContentExportService contentExport;
    const JsonV3ExportService jsonV3Export;
    // Keeps the thread form of the last run, which is the input of the web-editor restore further
    // down.
    QString webHtml;
    const Medians formsMs = medianMs(runs, [&] {
        webHtml = contentExport.exportDocument(normalized);
        (void)contentExport.exportDocument(normalized, ContentExportService::replyOptions()).size();
        (void)json::dump(jsonV3Export.exportDocumentMap(normalized)).size();
    });
    std::printf("  web-editor HTML (thread and reply) and JSON v3 of its normalized body: %.2f ms, "
                "%.2f ms of CPU\n",
                formsMs.wallMs, formsMs.cpuMs);
    const Medians threeFormsMs = medianMs(runs, [&] {
        (void)normalized.toHtml().size();
        (void)contentExport.exportDocument(normalized).size();
        (void)contentExport.exportDocument(normalized, ContentExportService::replyOptions()).size();
        (void)json::dump(jsonV3Export.exportDocumentMap(normalized)).size();
    });
    std::printf(
        "  the three forms (post HTML, web-editor HTML for thread and reply, JSON v3) of the "
        "normalized document: %.2f ms, %.2f ms of CPU (target < 20 ms)\n",
        threeFormsMs.wallMs, threeFormsMs.cpuMs);

    // Serves both as the input of the restore and as the text the round trip is compared with.
    const QString postHtml = normalized.toHtml();
    // Holds the delta of the last run for the round trip check, so it is not restored again.
    QuillDelta fromPostHtml;
    const Medians postRestoreMs =
        medianMs(runs, [&] { fromPostHtml = restoredDocument(postHtml); });
    std::printf("  restore from post HTML: %.2f ms, %.2f ms of CPU (target < 30 ms)\n",
                postRestoreMs.wallMs, postRestoreMs.cpuMs);
    const Medians webRestoreMs = medianMs(runs, [&] { (void)restoredDocument(webHtml).size(); });
    std::printf("  restore from web-editor HTML: %.2f ms, %.2f ms of CPU (target < 30 ms)\n",
                webRestoreMs.wallMs, webRestoreMs.cpuMs);
    // Only the JSON v3 field is filled in, so the restore has no HTML to work from.
    ThreadEditPostData jsonV3Only;
    jsonV3Only.jsonV3 = jsonV3Export.exportDocumentMap(normalized);
    const ThreadEditRestoreService restoreService;
    const Medians jsonRestoreMs =
        medianMs(runs, [&] { (void)restoreService.restore(jsonV3Only).content.deltaJson.size(); });
    std::printf("  restore from JSON v3: %.2f ms, %.2f ms of CPU (target < 30 ms)\n",
                jsonRestoreMs.wallMs, jsonRestoreMs.cpuMs);
    // The restored delta is exported again with the same vote id as the original; another id could
    // make the texts differ although the restore lost nothing.
    std::printf(
        "  round trip: %s\n",
        qPrintable(roundTripVerdict(
            service.buildNormalizedRichTextDocument(fromPostHtml, 7880021).toHtml(), postHtml)));

    // Set by the 1 MB pass and divided by in the 2 MB pass, so the sizes must stay in this order.
    // With 40 ms and then 82 ms the ratio is 2.05, within the target; linear cost gives about 2,
    // quadratic cost about 4.
    double oneMbMs = 0;
    for (const qsizetype megabytes : {1, 2}) {
        // Generated before medianMs is called, so producing the input is not timed.
        const QString html = generateWebEditorHtml(megabytes * 1024 * 1024);
        const Medians ms =
            medianMs(runs, [&] { (void)service.normalizeRichTextHtml(html).nodes().size(); });
        if (megabytes == 1) {
            oneMbMs = ms.cpuMs;
        }
        // qPrintable points into a temporary string that lives until this whole call ends, so it
        // must stay within the argument list.
        std::printf("  normalize %lld MB of web-editor HTML: %.2f ms, %.2f ms of CPU%s\n",
                    qlonglong(megabytes), ms.wallMs, ms.cpuMs,
                    megabytes == 1 ? " (target < 100 ms)"
                                   : qPrintable(QStringLiteral(" (%1 times 1 MB, target < 2.1)")
                                                    .arg(ms.cpuMs / oneMbMs, 0, 'f', 2)));
    }

    std::printf("writes:\n");
    // Passes the processed delta, not the raw document, so the processors' work is not part of the
    // publish time.
    measureWrites(runs, processors.process(document, context), service);

    std::printf("hostile inputs (target < 1000 ms each):\n");
    for (const auto& row : composerHostileHtml()) {
        const Medians ms =
            medianMs(runs, [&] { (void)service.normalizeRichTextHtml(row.html).nodes().size(); });
        std::printf("  %s: %.2f ms, %.2f ms of CPU\n", row.name, ms.wallMs, ms.cpuMs);
    }
    return 0;
}
