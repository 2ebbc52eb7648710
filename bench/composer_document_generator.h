#pragma once

#include "models/composer/quill_delta.h"

class ComposerDocumentController;

#include <QString>

// The composer document every composer benchmark measures: 400 lines, about 10,000 characters
// of mixed Chinese and Latin text with bold, colour and link runs, headings and nested lists,
// and 50 block embeds of each kind, notes two levels deep. The same on every call.
QuillDelta generateBenchmarkComposerDocument();

// Forum web-editor HTML of about the given size, in the shapes the forum's editor writes.
QString generateWebEditorHtml(qsizetype bytes);

// The first offset inside a line of more than two characters that holds text and carries the
// given line attribute (no attribute: a plain line); 0 when there is none.
qsizetype benchLineStart(const QuillDelta& delta, const char* attribute);

// The offset two characters after the first block embed past offset 100 (inside the line
// below it); 0 when there is none.
qsizetype benchOffsetAfterBlockEmbed(const ComposerDocumentController& controller);
