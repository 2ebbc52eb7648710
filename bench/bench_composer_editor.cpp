// The composer's editor on the generated benchmark document at 920 pixels, beside Chromium
// (QtWebEngine, offscreen) holding the document's forum web-editor HTML in a contenteditable
// page:
// - load: the delta into the editor, laid out, every embed's card built (median of warm runs);
//   Chromium: the page loaded and laid out;
// - 500 keystrokes, 100 at each of five places (start, a paragraph, a list, right after a block
//   embed, the end), each timed from the key event through the document change, the listeners
//   (the composer controller's among them) and the relayout with the cards placed; Chromium:
//   insertText and a forced layout per key, timed inside the page;
// - what the composer controller does once a run of keys settles (reads the document in and
//   tells its listeners);
// - the same keystrokes on the document repeated twice and four times: the cost of a key must
//   not grow with the document;
// - undo of a paste of 50 block embeds, cards placed again;
// - memory each adds.
//
// Run a Release build: pelorand_composer_editor_bench [runs, default 10] [--pelorand-only]
// (--pelorand-only leaves Chromium out, for profiling the editor)
#include "bench_measure.h"
#include "composer_document_generator.h"
#include "composer_keystrokes.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/rich_text_composer_controller.h"
#include "widgets/composer/composer_text_edit.h"
#include "widgets/composer/embeds/embed_host.h"
#include "widgets/composer/quill_composer_editor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 920;

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double mib(qint64 kib)
{
    return double(kib) / 1024.0;
}

// The document repeated times over.
QuillDelta repeated(const QuillDelta& document, int times)
{
    std::vector<QuillOp> ops;
    for (int i = 0; i < times; ++i) {
        ops.insert(ops.end(), document.ops().begin(), document.ops().end());
    }
    return QuillDelta(std::move(ops));
}

} // namespace

using composerKeystrokes::printKeys;
using composerKeystrokes::settleEditor;

int main(int argc, char* argv[])
{
    benchMeasure::prepareApplication();
    QApplication app(argc, argv);
    benchMeasure::styleApplication(app);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    const bool withChromium = !app.arguments().contains(QStringLiteral("--pelorand-only"));
    const QuillDelta document = generateBenchmarkComposerDocument();
    const qint64 startKib = benchMeasure::treePssKib();

    double load[3] = {};
    if (getloadavg(load, 3) < 0) {
        load[0] = load[1] = load[2] = -1;
    }
    std::printf("composer editor, %d warm runs; machine load %.2f %.2f %.2f\n", runs, load[0],
                load[1], load[2]);

    // --- Pelorand -----------------------------------------------------------------------------
    // The composer controller of a compose screen (no picker or uploads: nothing is picked or
    // sent) and its document.
    auto composer = std::make_unique<RichTextComposerController>(nullptr, nullptr, nullptr);
    ComposerDocumentController* controller = &composer->controller();
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* editor =
        new QuillComposerEditor(controller, {}, QStringLiteral("开始输入主贴正文"), page);
    editor->setFixedWidth(kWidth);
    column->addWidget(editor);
    area.setWidget(page);
    area.resize(kWidth + 40, 900);
    area.show();
    ComposerTextEdit& edit = *editor->textEdit();
    edit.setFocus();
    benchMeasure::settle();

    std::vector<double> loads;
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        controller->setDelta(document);
        settleEditor(edit);
        if (i > 0) {
            loads.push_back(elapsedMs(timer));
        }
    }
    benchMeasure::settle();
    const qint64 pelorandKib = benchMeasure::treePssKib() - startKib;
    std::printf("composer editor at %d px: %lld characters, %zu embeds, %lld cards\n", kWidth,
                static_cast<long long>(controller->length()), controller->embeds().size(),
                static_cast<long long>(edit.embedHost()->views().size()));
    const double pelorandLoad = benchMeasure::median(loads);

    const auto typeAtEveryPlace = [&](const QuillDelta& typedInto) {
        controller->setDelta(typedInto);
        settleEditor(edit);
        return composerKeystrokes::typeAtEveryPlace(*controller, edit);
    };
    const std::vector<double> keys = typeAtEveryPlace(document);

    // Once the keys settle, the composer reads the document in and tells its listeners.
    std::vector<double> settles;
    for (int i = 0; i < runs; ++i) {
        composerKeystrokes::timedKeystroke(edit);
        QElapsedTimer timer;
        timer.start();
        composer->flushPendingChanges();
        settles.push_back(elapsedMs(timer));
    }

    // The same keys on longer documents.
    struct Scaled {
        int times;
        qsizetype characters;
        std::vector<double> keys;
    };
    std::vector<Scaled> scaled;
    for (const int times : {1, 2, 4}) {
        const QuillDelta longer = repeated(document, times);
        std::vector<double> typed = typeAtEveryPlace(longer);
        scaled.push_back({times, controller->length(), std::move(typed)});
    }

    // Undo of a paste of 50 block embeds.
    std::vector<double> undos;
    for (int i = 0; i < runs; ++i) {
        controller->setDelta(document);
        settleEditor(edit);
        std::vector<ComposerEmbed> blocks;
        for (const ComposerEmbed& embed : controller->embeds()) {
            if (embed.isBlock) {
                blocks.push_back(embed);
            }
        }
        controller->setSelection({blocks[0].offset, blocks[49].offset + 1});
        const auto copied = controller->copySelection();
        controller->setSelection(ComposerSelection::collapsed(controller->length() - 1));
        controller->paste(*copied);
        settleEditor(edit);
        QElapsedTimer timer;
        timer.start();
        controller->undo();
        settleEditor(edit);
        undos.push_back(elapsedMs(timer));
    }

    // --- Chromium -----------------------------------------------------------------------------
    qint64 chromiumKib = 0;
    std::vector<double> chromiumLoads;
    std::vector<double> chromiumKeys;
    QWebEngineProfile* profile = nullptr;
    QWebEnginePage* webPage = nullptr;
    if (withChromium) {
        const QString html = composerKeystrokes::contentEditablePage(document, kWidth);
        const qint64 beforeChromiumKib = benchMeasure::treePssKib();
        profile = new QWebEngineProfile(&app);
        webPage = new QWebEnginePage(profile, &app);
        const QUrl base(QStringLiteral("http://www.vizu.test/"));
        for (int i = 0; i <= runs; ++i) {
            const double ms = benchMeasure::chromiumLoadMs(*webPage, html, base);
            if (i > 0) {
                chromiumLoads.push_back(ms);
            }
        }
        benchMeasure::settle();
        chromiumKib = benchMeasure::treePssKib() - beforeChromiumKib;
        chromiumKeys = composerKeystrokes::chromiumTypeAtEveryPlace(*webPage);
    }
    const double chromiumLoad = chromiumLoads.empty() ? 0 : benchMeasure::median(chromiumLoads);

    std::printf("  load: Pelorand median %.2f ms (target < 80 ms), Chromium median %.2f ms, "
                "Chromium / Pelorand %.1fx\n",
                pelorandLoad, chromiumLoad, chromiumLoad / pelorandLoad);
    printKeys("Pelorand", keys);
    if (!chromiumKeys.empty()) {
        printKeys("Chromium", chromiumKeys);
        std::printf("  keys: Chromium / Pelorand median %.1fx, 95th percentile %.1fx "
                    "(targets: median < 4 ms, 95th < 16 ms and not above Chromium's)\n",
                    benchMeasure::median(chromiumKeys) / benchMeasure::median(keys),
                    benchMeasure::percentile(chromiumKeys, 0.95) /
                        benchMeasure::percentile(keys, 0.95));
    }
    std::printf("  the composer's listeners told once the keys settle: median %.2f ms\n",
                benchMeasure::median(settles));
    for (const Scaled& run : scaled) {
        std::printf("  document x%d (%lld characters) per key: median %.3f ms, 95th percentile "
                    "%.3f ms\n",
                    run.times, static_cast<long long>(run.characters),
                    benchMeasure::median(run.keys), benchMeasure::percentile(run.keys, 0.95));
    }
    std::printf("  undo of a paste of 50 embeds: median %.2f ms (target < 30 ms)\n",
                benchMeasure::median(undos));
    std::printf("  memory added: Pelorand %.1f MiB, Chromium %.1f MiB (Pelorand / Chromium %.2f, "
                "target < 0.5)\n",
                mib(pelorandKib), mib(chromiumKib),
                double(pelorandKib) / std::max<double>(1, double(chromiumKib)));
    delete webPage;
    delete profile;
    return 0;
}
