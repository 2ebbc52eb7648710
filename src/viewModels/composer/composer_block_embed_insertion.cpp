#include "viewModels/composer/composer_block_embed_insertion.h"

#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/composer_document_format.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace composer_block_embed_insertion {

ComposerSelection normalizedSelection(const ComposerDocumentController& controller)
{
    const qsizetype last = std::max<qsizetype>(0, controller.length() - 1);
    const ComposerSelection selection = controller.selection();
    if (selection.start() < 0 || selection.end() < 0) {
        return ComposerSelection::collapsed(last);
    }
    const qsizetype start = std::clamp<qsizetype>(selection.start(), 0, last);
    const qsizetype end = std::clamp<qsizetype>(selection.end(), start, last);
    return {start, end, selection.affinity};
}

void insertBlockEmbedWithLineBreaks(ComposerDocumentController& controller, const QuillOp& embed)
{
    const ComposerSelection selection = normalizedSelection(controller);
    const QString text = controller.plainText();
    const qsizetype start = selection.start();
    const qsizetype end = selection.end();
    const bool atLineStart = start == 0 || text.at(start - 1) == u'\n';
    const bool atLineEnd = end >= text.size() || text.at(end) == u'\n';
    // With the selection reaching a line's end the embed takes the rest of that line, so no
    // empty line follows it; elsewhere a plain break after it carries the rest to a line of its
    // own.
    const bool breakAfter = !atLineEnd;

    // All of it in one change: an embed inserted inside a line would otherwise get lines of its
    // own from the controller before the breaks below are added.
    QuillDelta inserted;
    qsizetype embedAt = start;
    if (!atLineStart) {
        const QTextBlock line = controller.document()->findBlock(int(start));
        inserted.append(QuillOp::text(
            QStringLiteral("\n"), composer_document_format::lineAttributes(line.blockFormat())));
        ++embedAt;
    }
    inserted.append(embed);
    if (breakAfter) {
        inserted.append(QuillOp::text(QStringLiteral("\n")));
    }
    controller.beginEditGroup();
    controller.replace(start, end - start, inserted,
                       ComposerSelection::collapsed(breakAfter ? embedAt + 2 : embedAt + 1));
    // The embed's line ends with the break of the line it was placed on: a heading, list item
    // or quote would otherwise carry the embed and the text typed after it.
    const Json lineAttributes = composer_document_format::lineAttributes(
        controller.document()->findBlock(int(embedAt)).blockFormat());
    if (lineAttributes.is_object()) {
        for (const auto& [key, value] : lineAttributes.items()) {
            controller.format(embedAt, 0, json::toQString(key), Json());
        }
    }
    controller.endEditGroup();
}

} // namespace composer_block_embed_insertion
