// The composer's document controller on the generated benchmark document, without a view:
// loading it (median of warm runs), writing its delta back, 100 keystrokes at each of five
// places (start, a paragraph, a list, right after a block embed, the end; each keystroke timed
// up to the delta the composer reads after it), keystrokes with the composer controller
// listening, and undoing a paste of 50 embeds; and loading long numbered lists.
//
// Run a Release build: pelorand_composer_document_controller_bench [runs, default 10]
#include "bench_measure.h"
#include "composer_document_generator.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/rich_text_composer_controller.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    const QuillDelta document = generateBenchmarkComposerDocument();

    ComposerDocumentController controller;
    controller.setDelta(document);
    std::vector<double> loads;
    std::vector<double> writes;
    for (int i = 0; i < runs; ++i) {
        loads.push_back(elapsedMs([&] { controller.setDelta(document); }));
        writes.push_back(elapsedMs([&] { (void)controller.delta(); }));
    }
    std::printf("composer document controller: %lld characters, %zu embeds\n",
                static_cast<long long>(controller.length()), controller.embeds().size());
    std::printf("  load: median %.2f ms (target < 80 ms)\n", benchMeasure::median(loads));
    std::printf("  delta written back: median %.2f ms\n", benchMeasure::median(writes));

    // Long numbered runs: one list holds up to a thousand lines, whose building costs about the
    // square of its length.
    for (const int lines : {1000, 5000}) {
        QuillDelta numbered;
        for (int i = 0; i < lines; ++i) {
            numbered.append(QuillOp::text(QStringLiteral("第 %1 项").arg(i + 1)));
            numbered.append(QuillOp::text(QStringLiteral("\n"), Json{{"list", "ordered"}}));
        }
        ComposerDocumentController listController;
        std::vector<double> listLoads;
        for (int i = 0; i < std::min(runs, 5); ++i) {
            listLoads.push_back(elapsedMs([&] { listController.setDelta(numbered); }));
        }
        std::printf("  load of a numbered list of %d lines: median %.2f ms\n", lines,
                    benchMeasure::median(listLoads));
    }

    struct Place {
        const char* name;
        qsizetype offset;
    };
    const std::vector<Place> places{
        {"start", 0},
        {"paragraph", benchLineStart(document, nullptr)},
        {"list", benchLineStart(document, "list")},
        {"after a block embed", benchOffsetAfterBlockEmbed(controller)},
        {"end", controller.length() - 1},
    };
    const QString keys = QStringLiteral("写下你的回复 and some words ");
    for (const Place& place : places) {
        controller.setDelta(document, ComposerSelection::collapsed(place.offset));
        std::vector<double> keystrokes;
        for (int i = 0; i < 100; ++i) {
            const QString key(keys.at(i % keys.size()));
            keystrokes.push_back(elapsedMs([&] {
                controller.insertText(key);
                (void)controller.delta();
            }));
        }
        std::printf("  keystroke at %s (offset %lld): median %.3f ms, 95th percentile %.3f ms "
                    "(targets < 4 ms, < 16 ms)\n",
                    place.name, static_cast<long long>(place.offset),
                    benchMeasure::median(keystrokes), benchMeasure::percentile(keystrokes, 0.95));
    }

    // The same keystrokes in a paragraph with the composer controller listening: each one also
    // writes the delta out and derives the attachments from it.
    {
        RichTextComposerController composer(nullptr, nullptr, nullptr);
        composer.replaceContent({document, {}, std::nullopt});
        composer.controller().setSelection(ComposerSelection::collapsed(places[1].offset));
        std::vector<double> keystrokes;
        for (int i = 0; i < 100; ++i) {
            const QString key(keys.at(i % keys.size()));
            keystrokes.push_back(elapsedMs([&] { composer.controller().insertText(key); }));
        }
        std::printf("  keystroke in a paragraph with the composer controller: median %.3f ms, "
                    "95th percentile %.3f ms; %lld attachments\n",
                    benchMeasure::median(keystrokes), benchMeasure::percentile(keystrokes, 0.95),
                    static_cast<long long>(composer.content().attachments.size()));
    }

    // Fifty embeds copied and pasted at the end, then the paste undone.
    controller.setDelta(document);
    const std::vector<ComposerEmbed> embeds = controller.embeds();
    controller.setSelection({embeds.front().offset, embeds.at(49).offset + 1});
    const std::unique_ptr<QMimeData> copied = controller.copySelection();
    controller.setSelection(ComposerSelection::collapsed(controller.length() - 1));
    const double pasteMs = elapsedMs([&] { controller.paste(*copied); });
    const double undoMs = elapsedMs([&] { controller.undo(); });
    std::printf("  paste of 50 embeds: %.2f ms; its undo: %.2f ms (target < 30 ms)\n", pasteMs,
                undoMs);
    return 0;
}
