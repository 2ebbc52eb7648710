// The composer's export: the generated benchmark document through the pre-send processors and
// the delta to post HTML conversion; the normalizer over 1 MB and 2 MB of forum web-editor
// HTML; and the normalizer over each hostile input of its tests. Medians of warm runs (the
// first run of each is not counted).
//
// Run a Release build: pelorand_composer_document_bench [runs, default 20]
#include "bench_measure.h"
#include "composer_document_generator.h"
#include "services/composer/dice_roll_delta_post_processor.h"
#include "services/composer/html_export_service.h"
#include "services/composer/image_source_delta_post_processor.h"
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
    for (const auto& [name, html] : composerHostileHtml()) {
        const Medians ms =
            medianMs(runs, [&] { (void)service.normalizeRichTextHtml(html).nodes().size(); });
        std::printf("  %s: %.2f ms, %.2f ms of CPU\n", name, ms.wallMs, ms.cpuMs);
    }
    return 0;
}
