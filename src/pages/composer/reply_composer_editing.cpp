#include "pages/composer/reply_composer_editing.h"

#include "utils/detach.h"
#include "viewModels/composer/reply_compose_view_model.h"

#include <QPointer>

namespace replyComposerEditing {

QuillComposerEditorCallbacks editorCallbacks(ReplyComposeViewModel& viewModel)
{
    QPointer<ReplyComposeViewModel> model(&viewModel);
    QuillComposerEditorCallbacks callbacks;
    callbacks.onUpdateDetailsEmbed = [model](qsizetype offset, const auto& data) {
        if (model) {
            model->updateDetailsEmbed(offset, data);
        }
    };
    callbacks.onUpdateDiceEmbed = [model](qsizetype offset, const auto& data) {
        if (model) {
            model->updateDiceEmbed(offset, data);
        }
    };
    callbacks.onUpdateCardLinkEmbed = [model](qsizetype offset, const auto& data) {
        if (model) {
            model->updateCardLinkEmbed(offset, data);
        }
    };
    callbacks.onPickImageForDetailsEmbed =
        [model]() -> QCoro::Task<std::optional<PelorandImagePlaceholderEmbedData>> {
        if (!model) {
            co_return std::nullopt;
        }
        auto picking = model->pickImageForDetailsEmbed();
        co_return co_await std::move(picking);
    };
    callbacks.onUpdateImagePlaceholderEmbed = [model](qsizetype offset, const auto& data) {
        if (model) {
            model->updateImagePlaceholderEmbed(offset, data);
        }
    };
    callbacks.onRemoveEmbed = [model](qsizetype offset) {
        if (model) {
            model->removeEmbed(offset);
        }
    };
    return callbacks;
}

QuillComposerToolbarActions toolbarActions(ReplyComposeViewModel& viewModel,
                                           std::function<void()> openVotePanel)
{
    QPointer<ReplyComposeViewModel> model(&viewModel);
    QuillComposerToolbarActions actions;
    actions.onInsertDivider = [model] {
        if (model) {
            model->insertDividerEmbed();
        }
    };
    actions.onPickImage = [model] {
        if (model) {
            detach(model->pickAndInsertImage(), model, QStringLiteral("pick an image"));
        }
    };
    actions.onInsertDetails = [model] {
        if (model) {
            model->insertDetailsEmbed();
        }
    };
    actions.onInsertDice = [model] {
        if (model) {
            model->insertDiceEmbed();
        }
    };
    if (viewModel.allowVideo()) {
        actions.onInsertVideo = [model] {
            if (model) {
                detach(model->addVideoAttachment(), model, QStringLiteral("add a video"));
            }
        };
    }
    actions.onOpenVotePanel = std::move(openVotePanel);
    return actions;
}

} // namespace replyComposerEditing
