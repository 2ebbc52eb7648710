// The composer's export: the generated benchmark document through the pre-send processors and
// the delta to post HTML conversion; its normalized body as forum web-editor HTML (thread and
// reply settings) and as JSON v3; the thread edit restore from its post HTML and from its
// web-editor HTML, with the round trip of the post HTML; the normalizer over 1 MB and 2 MB of forum
// web-editor HTML; and the normalizer over each hostile input of its tests. Medians of warm runs
// (the first run of each is not counted).
//
// Run a Release build: pelorand_composer_document_bench [runs, default 20]
#include "bench_measure.h"
#include "composer_document_generator.h"
#include "services/composer/content_export_service.h"
#include "services/composer/dice_roll_delta_post_processor.h"
#include "services/composer/html_export_service.h"
#include "services/composer/image_source_delta_post_processor.h"
#include "services/composer/json_v3_export_service.h"
#include "services/composer/thread_edit_html_restore.h"
#include "support/composer_hostile_html.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// CPU time of the calling thread: on a busy machine wall time also counts the time others run.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Medians {
    double wallMs = 0;
    double cpuMs = 0;
};

Medians medianMs(int runs, const std::function<void()>& work)
{
    work();
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        work();
        cpu.push_back(threadCpuMs() - cpuStart);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return {benchMeasure::median(wall), benchMeasure::median(cpu)};
}

QuillDelta restoredDocument(const QString& html)
{
    thread_edit_html_restore::RestoreProcessingContext context;
    return QuillDelta::fromJson(thread_edit_html_restore::ensureTrailingNewline(
        thread_edit_html_restore::restoreHtmlToDelta(html, context).deltaJson));
}

// "exact", or where two texts first differ.
QString roundTripVerdict(const QString& actual, const QString& expected)
{
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual.at(at) == expected.at(at)) {
        ++at;
    }
    if (at == actual.size() && at == expected.size()) {
        return QStringLiteral("exact");
    }
    const qsizetype from = qMax<qsizetype>(0, at - 60);
    return QStringLiteral("differs at %1: \"%2\" instead of \"%3\"")
        .arg(at)
        .arg(actual.mid(from, 160), expected.mid(from, 160));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    const HtmlExportService service;

    const QuillDelta document = generateBenchmarkComposerDocument();
    const CompositePreSendDeltaPostProcessor processors(
        {std::make_shared<DiceRollDeltaPostProcessor>(),
         std::make_shared<ImageSourceDeltaPostProcessor>()});
    const ComposerDeltaPostProcessContext context;
    qsizetype postHtmlSize = 0;
    const Medians exportMs = medianMs(runs, [&] {
        const QuillDelta processed = processors.process(document, context);
        postHtmlSize = service.buildNormalizedRichTextDocument(processed, 7880021).toHtml().size();
    });
    std::printf("composer document: %lld operations, %lld characters, %lld characters of post "
                "HTML; median of %d warm runs\n",
                qlonglong(document.size()), qlonglong(document.length()), qlonglong(postHtmlSize),
                runs);
    std::printf("  processors + delta to post HTML: %.2f ms, %.2f ms of CPU (target < 20 ms)\n",
                exportMs.wallMs, exportMs.cpuMs);

    const auto normalized =
        service.buildNormalizedRichTextDocument(processors.process(document, context), 7880021);
    const ContentExportService contentExport;
    const JsonV3ExportService jsonV3Export;
    QString webHtml;
    const Medians formsMs = medianMs(runs, [&] {
        webHtml = contentExport.exportDocument(normalized);
        (void)contentExport.exportDocument(normalized, ContentExportService::replyOptions()).size();
        (void)json::dump(jsonV3Export.exportDocumentMap(normalized)).size();
    });
    std::printf("  web-editor HTML (thread and reply) and JSON v3 of its normalized body: %.2f ms, "
                "%.2f ms of CPU (target < 20 ms)\n",
                formsMs.wallMs, formsMs.cpuMs);

    const QString postHtml = normalized.toHtml();
    QuillDelta fromPostHtml;
    const Medians postRestoreMs =
        medianMs(runs, [&] { fromPostHtml = restoredDocument(postHtml); });
    std::printf("  restore from post HTML: %.2f ms, %.2f ms of CPU (target < 30 ms)\n",
                postRestoreMs.wallMs, postRestoreMs.cpuMs);
    const Medians webRestoreMs = medianMs(runs, [&] { (void)restoredDocument(webHtml).size(); });
    std::printf("  restore from web-editor HTML: %.2f ms, %.2f ms of CPU (target < 30 ms)\n",
                webRestoreMs.wallMs, webRestoreMs.cpuMs);
    std::printf(
        "  round trip: %s\n",
        qPrintable(roundTripVerdict(
            service.buildNormalizedRichTextDocument(fromPostHtml, 7880021).toHtml(), postHtml)));

    double oneMbMs = 0;
    for (const qsizetype megabytes : {1, 2}) {
        const QString html = generateWebEditorHtml(megabytes * 1024 * 1024);
        const Medians ms =
            medianMs(runs, [&] { (void)service.normalizeRichTextHtml(html).nodes().size(); });
        if (megabytes == 1) {
            oneMbMs = ms.cpuMs;
        }
        std::printf("  normalize %lld MB of web-editor HTML: %.2f ms, %.2f ms of CPU%s\n",
                    qlonglong(megabytes), ms.wallMs, ms.cpuMs,
                    megabytes == 1 ? " (target < 100 ms)"
                                   : qPrintable(QStringLiteral(" (%1 times 1 MB, target < 2.1)")
                                                    .arg(ms.cpuMs / oneMbMs, 0, 'f', 2)));
    }

    std::printf("hostile inputs (target < 1000 ms each):\n");
    for (const auto& row : composerHostileHtml()) {
        const Medians ms =
            medianMs(runs, [&] { (void)service.normalizeRichTextHtml(row.html).nodes().size(); });
        std::printf("  %s: %.2f ms, %.2f ms of CPU\n", row.name, ms.wallMs, ms.cpuMs);
    }
    return 0;
}
