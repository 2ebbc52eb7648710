#pragma once

#include <QCoro/QCoroTask>

class ComposerDocumentController;
class QWidget;

// The toolbar's link button. Proposes the link under the selection (its text and its address
// without the card-link marker, the type the marker implies) or the selected text, asks with
// the link dialog, then:
// - a card link inserts a card link block at the selection on a line of its own, leaving any
//   text link there unchanged;
// - a text link replaces the whole run carrying the link under the selection, or else the
//   selection, with the answer's text, and sets the link with the answer's address on exactly
//   that text, as one undo step.
// A cancelled dialog changes nothing, and so does an answer arriving after the context or the
// controller is gone.
QCoro::Task<> openComposerLinkEditor(QWidget* context, ComposerDocumentController* controller);
