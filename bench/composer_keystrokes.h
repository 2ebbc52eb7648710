#pragma once

#include "models/composer/quill_delta.h"

#include <QString>

#include <functional>
#include <vector>

class ComposerDocumentController;
class ComposerTextEdit;
class QWebEnginePage;

// The keystrokes the composer benchmarks time: a hundred at each of five places of the
// benchmark document (start, a paragraph, a list, right after a block embed, the end), in the
// composer's edit and in a contenteditable page in Chromium holding the same document.
namespace composerKeystrokes {

constexpr int kKeysPerPlace = 100;

struct Place {
    const char* name;
    std::function<qsizetype(const ComposerDocumentController&)> offset;
    // Puts the caret at the same place in the contenteditable page.
    const char* script;
};

std::vector<Place> places();

// Until every card is built and placed, and the whole document laid out.
void settleEditor(ComposerTextEdit& edit);

// One key press on the edit, timed from the key event through the document change, its
// listeners and the relayout of the caret's block, and what the event loop then runs.
double timedKeystroke(ComposerTextEdit& edit);

// kKeysPerPlace keystrokes at every place, on the document the controller holds now.
std::vector<double> typeAtEveryPlace(ComposerDocumentController& controller,
                                     ComposerTextEdit& edit);

// The document's forum web-editor HTML in a contenteditable element "e", the body as wide as
// given, in the composer's font.
QString contentEditablePage(const QuillDelta& document, int width);

// The same keystrokes in the contenteditable page Chromium shows; a place whose caret script
// fails is reported and left out.
std::vector<double> chromiumTypeAtEveryPlace(QWebEnginePage& page);

// Median, 95th percentile and slowest of the keystrokes, on one line.
void printKeys(const char* who, const std::vector<double>& keys);

} // namespace composerKeystrokes
