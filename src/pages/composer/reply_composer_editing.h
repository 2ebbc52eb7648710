#pragma once

#include "widgets/composer/quill_composer_editor.h"
#include "widgets/composer/toolbar/quill_composer_toolbar.h"

#include <functional>

class ReplyComposeViewModel;

// The reply sheet's editor callbacks and toolbar actions, each forwarded to the view model
// while it lives (a send may keep it after the sheet has gone).
namespace replyComposerEditing {

// Every block edit, note picture pick and removal of the editor; no attachment lookup (the
// reply's video has no block).
QuillComposerEditorCallbacks editorCallbacks(ReplyComposeViewModel& viewModel);
// Divider, image, note, dice, the video (only when the view model allows videos) and the poll
// panel (openVotePanel).
QuillComposerToolbarActions toolbarActions(ReplyComposeViewModel& viewModel,
                                           std::function<void()> openVotePanel);

} // namespace replyComposerEditing
