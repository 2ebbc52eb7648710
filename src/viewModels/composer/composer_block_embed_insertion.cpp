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
    if (!atLineEnd) {
        inserted.append(QuillOp::text(QStringLiteral("\n")));
    }
    controller.replace(start, end - start, inserted,
                       ComposerSelection::collapsed(atLineEnd ? embedAt + 1 : embedAt + 2));
}

} // namespace composer_block_embed_insertion
