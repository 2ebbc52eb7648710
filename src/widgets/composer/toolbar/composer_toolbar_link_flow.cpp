/*
 * Runs the link dialog for the composer's selection and writes the answer into the document.
 * openComposerLinkEditor gathers the starting text and address, suspends while the dialog is open,
 * then checks that its objects still exist and hands the answer to insertCardLink or
 * applyTextLink. The selection is read once before the dialog for the proposal and again
 * afterwards for a text link's edit, so nothing measured before the wait is used to change the
 * document.
 */
#include "widgets/composer/toolbar/composer_toolbar_link_flow.h"

#include "models/composer/composer_link_type_codec.h"
#include "models/composer/pelorand_card_link_embed_data.h"
#include "models/composer/quill_embed_keys.h"
#include "utils/json.h"
#include "viewModels/composer/composer_block_embed_insertion.h"
#include "viewModels/composer/composer_document_controller.h"
#include "widgets/composer/toolbar/composer_link_editor_dialog.h"

#include <QPointer>
#include <QWidget>

namespace {

bool selectionCarriesLink(const ComposerDocumentController& controller)
{
    return json::member(controller.selectionStyle(), "link").is_string();
}

void applyTextLink(ComposerDocumentController& controller, const ComposerSelection& selection,
                   const ComposerLinkEditorResult& result)
{
    // The selection is the fallback range, kept when there is no link or linkAt finds no run. With
    // the cursor inside a four-character link at index 10 and the answer "manual", the calls
    // become replace(10, 4, "manual") and format(10, 6).
    qsizetype index = selection.start();
    qsizetype length = selection.end() - selection.start();
    if (selectionCarriesLink(controller)) {
        if (const std::optional<ComposerLinkRun> run = controller.linkAt(selection)) {
            index = run->index;
            length = run->length;
        }
    }
    controller.beginEditGroup();
    controller.replace(index, length, result.text);
    // Formatting follows the replacement and takes its length from the new text, since the old
    // length may not match what now stands at index.
    controller.format(index, result.text.size(), QStringLiteral("link"), json::toStd(result.href));
    controller.endEditGroup();
}

void insertCardLink(ComposerDocumentController& controller, const ComposerLinkEditorResult& result)
{
    const PelorandCardLinkEmbedData card{result.text, result.href, QStringLiteral("_blank")};
    // The card travels as a JSON string inside the embed, with the answer's text and address
    // passed on unchanged.
    composer_block_embed_insertion::insertBlockEmbedWithLineBreaks(
        controller,
        QuillOp::embed(QString(quill_embed_keys::kCardLink), json::toStd(card.toJsonString())));
}

// Not a coroutine: the default options are made here, outside any coroutine frame.
QCoro::Task<std::optional<ComposerLinkEditorResult>>
askForLink(QWidget* context, const QString& href, const QString& text, ComposerLinkNodeType type)
{
    return showComposerLinkEditorDialog(context, href, text, type);
}

} // namespace

QCoro::Task<> openComposerLinkEditor(QWidget* context, ComposerDocumentController* controller)
{
    if (!controller) {
        co_return;
    }
    const ComposerSelection selection = controller->selection();
    QString initialText;
    // Stays unset when the selection has no link run, and decodeHref receives it in that form to
    // choose the address and type to propose.
    std::optional<QString> initialHref;
    const std::optional<ComposerLinkRun> run =
        selectionCarriesLink(*controller) ? controller->linkAt(selection) : std::nullopt;
    if (run) {
        initialText = run->text;
        initialHref = run->href;
    } else if (selection.isValid()) {
        initialText =
            controller->plainText().mid(selection.start(), selection.end() - selection.start());
    }
    const std::pair<QString, ComposerLinkNodeType> decoded =
        ComposerLinkTypeCodec::decodeHref(initialHref);

    // Either object may be destroyed while the dialog is open, so after the wait the raw pointers
    // are not dereferenced; the guards turn null in that case.
    const QPointer<QWidget> contextGuard(context);
    const QPointer<ComposerDocumentController> guard(controller);
    const std::optional<ComposerLinkEditorResult> result =
        co_await askForLink(context, decoded.first, initialText, decoded.second);
    // A null context is allowed and does not stop the edit. The raw pointer serves here just to
    // tell a context that was never given from one that has since been destroyed.
    if (!result || !guard || (context && !contextGuard)) {
        co_return;
    }
    if (result->type == ComposerLinkNodeType::cardLink) {
        insertCardLink(*guard, *result);
        co_return;
    }
    applyTextLink(*guard, guard->selection(), *result);
}
