// The composer's document from a restored draft or another program's clipboard: a JSON text
// is loaded as a document (or, when it is an object, pasted as the composer's own clipboard
// form over a character of a small document), then written back. The delta must be canonical and load as
// itself, its length must be the document's character count, every block embed must stand
// alone on its line, no lone surrogate may reach it, and undoing a paste must give back the
// document it was pasted into.
#include "fuzz_support.h"

#include "support/composer_document_checks.h"
#include "viewModels/composer/composer_delta_clipboard.h"
#include "viewModels/composer/composer_document_controller.h"

#include <QMimeData>

namespace {

constexpr const char* kTarget = "fuzz_composer_document";

void check(const ComposerDocumentController& controller, const char* step)
{
    const QString fault = composerDocumentFault(controller);
    if (!fault.isEmpty()) {
        fuzz::fail(kTarget, QStringLiteral("%1: %2").arg(QLatin1StringView(step), fault));
    }
}

void checkLoadsAsItself(const QuillDelta& delta)
{
    ComposerDocumentController again;
    again.setDelta(delta);
    if (again.delta().toJsonString() != delta.toJsonString()) {
        fuzz::fail(kTarget, QStringLiteral("the delta does not load as itself: %1")
                                .arg(delta.toJsonString().left(2000)));
    }
}

void pasteInto(ComposerDocumentController& controller, const QMimeData& data,
               ComposerSelection selection)
{
    controller.setSelection(selection);
    const QString before = controller.delta().toJsonString();
    controller.paste(data);
    check(controller, "paste");
    if (controller.canUndo()) {
        controller.undo();
        if (controller.delta().toJsonString() != before) {
            fuzz::fail(kTarget, QStringLiteral("undoing a paste does not restore %1")
                                    .arg(before.left(2000)));
        }
    }
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureGuiApplication();
    const QByteArray bytes = fuzz::bytes(data, size);
    const QString text = fuzz::text(data, size);
    // Loading builds the editor's text structures, as rendering a post does.
    fuzz::TimeBound bound(kTarget, fuzz::kRenderBoundMs);

    ComposerDocumentController controller;
    if (bytes.trimmed().startsWith('{')) {
        controller.setDelta(QuillDelta::fromJsonString(
            QStringLiteral(R"([{"insert":"ab"},{"insert":"\n","attributes":{"list":"bullet"}},)"
                           R"({"insert":{"divider":"hr"}},{"insert":"\ncd\n"}])")));
        QMimeData mime;
        mime.setData(composer_delta_clipboard::kMimeType, bytes);
        mime.setText(text);
        pasteInto(controller, mime, {5, 6});
        return 0;
    }

    controller.setDelta(QuillDelta::fromJsonString(text));
    check(controller, "load");
    const QuillDelta loaded = controller.delta();
    checkLoadsAsItself(loaded);

    // Copying the middle of the document and pasting it at its start.
    const qsizetype length = controller.length();
    controller.setSelection({length / 3, 2 * length / 3});
    const std::unique_ptr<QMimeData> copied = controller.copySelection();
    pasteInto(controller, *copied, ComposerSelection::collapsed(0));
    return 0;
}
