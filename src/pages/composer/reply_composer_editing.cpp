/*
 * Adapts the shared block callbacks and toolbar actions to a reply's view model, and adds the
 * video and poll actions that the shared ones leave open.
 */
#include "pages/composer/reply_composer_editing.h"

#include "pages/composer/composer_embed_editing.h"
#include "utils/detach.h"
#include "viewModels/composer/reply_compose_view_model.h"

#include <QPointer>

namespace replyComposerEditing {

QuillComposerEditorCallbacks editorCallbacks(ReplyComposeViewModel& viewModel)
{
    // The view model is both the owner and the target, so the guard watches the very object it
    // forwards to.
    return composerEmbedEditing::blockEditCallbacks(viewModel, viewModel);
}

QuillComposerToolbarActions toolbarActions(ReplyComposeViewModel& viewModel,
                                           std::function<void()> openVotePanel)
{
    QuillComposerToolbarActions actions =
        composerEmbedEditing::blockToolbarActions(viewModel, viewModel);
    if (viewModel.allowVideo()) {
        QPointer<ReplyComposeViewModel> model(&viewModel);
        actions.onInsertVideo = [model] {
            if (model) {
                detach(model->addVideoAttachment(), model, QStringLiteral("add a video"));
            }
        };
    }
    // Stored as it is given, with no guard added, so the function must itself cope with a sheet
    // that has gone.
    actions.onOpenVotePanel = std::move(openVotePanel);
    return actions;
}

} // namespace replyComposerEditing
