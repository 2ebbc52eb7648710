/*
 * Times single key presses in the composer's edit and in a Chromium page, and prints their spread.
 * places() is the table both sides share: an offset function for the edit, a script for the page.
 * Each side walks it in the same order, sets the caret and types a fixed number of keys. Nothing
 * here removes the typed text, so later places are measured in a document that has grown.
 */
#include "composer_keystrokes.h"

#include "bench_measure.h"
#include "composer_document_generator.h"
#include "services/composer/content_export_service.h"
#include "services/composer/html_export_service.h"
#include "viewModels/composer/composer_document_controller.h"
#include "widgets/composer/composer_text_edit.h"
#include "widgets/composer/embeds/embed_host.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

namespace composerKeystrokes {

namespace {

// Joined in front of each place's script, which calls texts and put by name. texts(from) walks on
// from the given node, so its nextNode() is the first text inside it or, for an empty element such
// as hr, after it. put clears the old ranges first because a selection that already holds one
// ignores addRange.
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

} // namespace

// The offset is a function, not a number, because it has to be worked out on the document as it
// stands when the place's turn comes.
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

// Waits without a time limit until the embed host reports it is complete; handling events in the
// loop lets that work go on.
void settleEditor(ComposerTextEdit& edit)
{
    while (!edit.embedHost()->isComplete()) {
        QCoreApplication::processEvents();
    }
    // The views of embeds that went are deleted now, not at some later turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Qt lays out a document lazily; asking for the last block's rectangle forces the layout down
    // to the end. It comes last so that it covers what the embeds changed.
    QTextDocument* document = edit.document();
    (void)document->documentLayout()->blockBoundingRect(document->lastBlock());
}

double timedKeystroke(ComposerTextEdit& edit)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QElapsedTimer timer;
    timer.start();
    // sendEvent returns after the key has been handled, so the cursor read next is the one after
    // the insertion. Asking for that block's rectangle puts its layout inside the timed span.
    QApplication::sendEvent(&edit, &press);
    const QTextBlock block = edit.document()->findBlock(edit.textCursor().position());
    (void)edit.document()->documentLayout()->blockBoundingRect(block);
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

std::vector<double> typeAtEveryPlace(ComposerDocumentController& controller, ComposerTextEdit& edit)
{
    std::vector<double> times;
    for (const Place& place : places()) {
        // Asked anew for each place, since keys typed at earlier ones have shifted the offsets.
        // The move comes before the timer of the first key starts.
        controller.setSelection(ComposerSelection::collapsed(place.offset(controller)));
        benchMeasure::settle();
        for (int i = 0; i < kKeysPerPlace; ++i) {
            times.push_back(timedKeystroke(edit));
        }
    }
    return times;
}

QString contentEditablePage(const QuillDelta& document, int width)
{
    const HtmlExportService exporter;
    const QString webHtml =
        ContentExportService().exportDocument(exporter.buildNormalizedRichTextDocument(document));
    // The width is filled in before the document's HTML is joined on, so a "%1" in the document's
    // own text stays as it is. The id "e" is the one kCaretHelpers looks up.
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><style>"
                          "body{margin:0;width:%1px;font-family:'Noto Sans SC',sans-serif;"
                          "font-size:14px}</style></head><body><div id=\"e\" "
                          "contenteditable=\"true\">")
               .arg(width) +
           webHtml + QStringLiteral("</div></body></html>");
}

std::vector<double> chromiumTypeAtEveryPlace(QWebEnginePage& page)
{
    std::vector<double> keys;
    for (const Place& place : places()) {
        const auto times = benchMeasure::chromiumKeystrokesMs(
            page, QString::fromUtf8(kCaretHelpers) + QString::fromUtf8(place.script),
            kKeysPerPlace);
        // A short result is reported but does not stop the run; whatever times came back are still
        // added below.
        if (times.size() != std::size_t(kKeysPerPlace)) {
            std::printf("  Chromium: the caret script for '%s' failed\n", place.name);
        }
        keys.insert(keys.end(), times.begin(), times.end());
    }
    return keys;
}

void printKeys(const char* who, const std::vector<double>& keys)
{
    // max_element on an empty vector gives the end iterator, which must not be dereferenced.
    if (keys.empty()) {
        std::printf("  %-9s per key: no keystrokes\n", who);
        return;
    }
    std::printf("  %-9s per key: median %.3f ms, 95th percentile %.3f ms, max %.3f ms\n", who,
                benchMeasure::median(keys), benchMeasure::percentile(keys, 0.95),
                *std::max_element(keys.begin(), keys.end()));
}

} // namespace composerKeystrokes
