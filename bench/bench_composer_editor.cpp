// The composer's editor on the generated benchmark document at 920 pixels, beside Chromium
// (QtWebEngine, offscreen) holding the document's forum web-editor HTML in a contenteditable
// page:
// - load: the delta into the editor, laid out, every embed's card built (median of warm runs);
//   Chromium: the page loaded and laid out;
// - 500 keystrokes, 100 at each of five places (start, a paragraph, a list, right after a block
//   embed, the end), each timed from the key event through the document change, the listeners
//   and the relayout with the cards placed; once with the editor's own listeners, once more
//   with a listener that writes the delta's JSON (as the composer's controller compares its
//   documents); Chromium: insertText and a forced layout per key, timed inside the page;
// - undo of a paste of 50 block embeds, cards placed again;
// - memory each adds.
//
// Run a Release build: pelorand_composer_editor_bench [runs, default 10]
#include "bench_measure.h"
#include "composer_document_generator.h"
#include "services/composer/content_export_service.h"
#include "services/composer/html_export_service.h"
#include "viewModels/composer/composer_document_controller.h"
#include "widgets/composer/composer_text_edit.h"
#include "widgets/composer/embed_host.h"
#include "widgets/composer/quill_composer_editor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 920;
constexpr int kKeysPerPlace = 100;

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double mib(qint64 kib)
{
    return double(kib) / 1024.0;
}

// Until every card is built and placed, and the whole document laid out.
void settleEditor(ComposerTextEdit& edit)
{
    while (!edit.embedHost()->isComplete()) {
        QCoreApplication::processEvents();
    }
    // The views of embeds that went are deleted now, not at some later turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTextDocument* document = edit.document();
    (void)document->documentLayout()->blockBoundingRect(document->lastBlock());
}

struct Place {
    const char* name;
    std::function<qsizetype(const ComposerDocumentController&)> offset;
    // Puts the caret at the same place in the contenteditable page.
    const char* script;
};

const char* const kCaretHelpers = R"(
  const root = document.getElementById('e');
  root.focus();
  const texts = (from) => {
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    if (from) walker.currentNode = from;
    return walker;
  };
  const put = (node, offset) => {
    const range = document.createRange();
    range.setStart(node, offset);
    range.collapse(true);
    const selection = getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
  };
)";

std::vector<Place> places()
{
    return {
        {"start", [](const ComposerDocumentController&) { return qsizetype(0); },
         "put(texts().nextNode(), 0);"},
        {"paragraph",
         [](const ComposerDocumentController& c) { return benchLineStart(c.delta(), nullptr); },
         "put(texts(root.querySelectorAll('p')[10]).nextNode(), 1);"},
        {"list",
         [](const ComposerDocumentController& c) { return benchLineStart(c.delta(), "list"); },
         "put(texts(root.querySelector('li')).nextNode(), 1);"},
        {"after an embed", benchOffsetAfterBlockEmbed,
         "put(texts(root.querySelectorAll('hr')[2]).nextNode(), 0);"},
        {"end", [](const ComposerDocumentController& c) { return c.length() - 1; },
         "{ const w = texts(); let last = null, n; while ((n = w.nextNode())) last = n;"
         " put(last, last.length); }"},
    };
}

void printKeys(const char* who, const std::vector<double>& keys)
{
    std::printf("  %-9s per key: median %.3f ms, 95th percentile %.3f ms, max %.3f ms\n", who,
                benchMeasure::median(keys), benchMeasure::percentile(keys, 0.95),
                *std::max_element(keys.begin(), keys.end()));
}

} // namespace

int main(int argc, char* argv[])
{
    benchMeasure::prepareApplication();
    QApplication app(argc, argv);
    benchMeasure::styleApplication(app);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    const QuillDelta document = generateBenchmarkComposerDocument();
    const qint64 startKib = benchMeasure::treePssKib();

    // --- Pelorand -----------------------------------------------------------------------------
    auto controller = std::make_unique<ComposerDocumentController>();
    QString listenerText;
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* editor =
        new QuillComposerEditor(controller.get(), {}, QStringLiteral("开始输入主贴正文"), page);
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

    const auto typeAtEveryPlace = [&] {
        std::vector<double> times;
        controller->setDelta(document);
        settleEditor(edit);
        for (const Place& place : places()) {
            controller->setSelection(ComposerSelection::collapsed(place.offset(*controller)));
            benchMeasure::settle();
            for (int i = 0; i < kKeysPerPlace; ++i) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QElapsedTimer timer;
                timer.start();
                QApplication::sendEvent(&edit, &press);
                const QTextBlock block = edit.document()->findBlock(edit.textCursor().position());
                (void)edit.document()->documentLayout()->blockBoundingRect(block);
                QCoreApplication::processEvents();
                times.push_back(elapsedMs(timer));
            }
        }
        return times;
    };
    // The editor's own listeners, then with one more that writes the delta's JSON on every
    // change, as the composer's controller compares its documents.
    const std::vector<double> keys = typeAtEveryPlace();
    const auto writer =
        QObject::connect(controller.get(), &ChangeNotifier::changed, controller.get(),
                         [&] { listenerText = controller->delta().toJsonString(); });
    const std::vector<double> keysWithWriter = typeAtEveryPlace();
    QObject::disconnect(writer);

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
    const HtmlExportService exporter;
    const QString webHtml =
        ContentExportService().exportDocument(exporter.buildNormalizedRichTextDocument(document));
    const QString html =
        QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><style>"
                       "body{margin:0;width:%1px;font-family:'Noto Sans SC',sans-serif;"
                       "font-size:14px}</style></head><body><div id=\"e\" "
                       "contenteditable=\"true\">")
            .arg(kWidth) +
        webHtml + QStringLiteral("</div></body></html>");
    const qint64 beforeChromiumKib = benchMeasure::treePssKib();
    auto* profile = new QWebEngineProfile(&app);
    auto* webPage = new QWebEnginePage(profile, &app);
    const QUrl base(QStringLiteral("http://www.vizu.test/"));
    std::vector<double> chromiumLoads;
    for (int i = 0; i <= runs; ++i) {
        const double ms = benchMeasure::chromiumLoadMs(*webPage, html, base);
        if (i > 0) {
            chromiumLoads.push_back(ms);
        }
    }
    benchMeasure::settle();
    const qint64 chromiumKib = benchMeasure::treePssKib() - beforeChromiumKib;
    std::vector<double> chromiumKeys;
    for (const Place& place : places()) {
        const auto times = benchMeasure::chromiumKeystrokesMs(
            *webPage, QString::fromUtf8(kCaretHelpers) + QString::fromUtf8(place.script),
            kKeysPerPlace);
        if (times.size() != std::size_t(kKeysPerPlace)) {
            std::printf("  Chromium: the caret script for '%s' failed\n", place.name);
        }
        chromiumKeys.insert(chromiumKeys.end(), times.begin(), times.end());
    }
    const double chromiumLoad = benchMeasure::median(chromiumLoads);

    std::printf("  load: Pelorand median %.2f ms (target < 80 ms), Chromium median %.2f ms, "
                "Chromium / Pelorand %.1fx\n",
                pelorandLoad, chromiumLoad, chromiumLoad / pelorandLoad);
    printKeys("Pelorand", keys);
    printKeys("+ writer", keysWithWriter);
    if (!chromiumKeys.empty()) {
        printKeys("Chromium", chromiumKeys);
        std::printf("  keys: Chromium / Pelorand median %.1fx, 95th percentile %.1fx "
                    "(targets: median < 4 ms, 95th < 16 ms and not above Chromium's)\n",
                    benchMeasure::median(chromiumKeys) / benchMeasure::median(keys),
                    benchMeasure::percentile(chromiumKeys, 0.95) /
                        benchMeasure::percentile(keys, 0.95));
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
