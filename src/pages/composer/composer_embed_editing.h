#pragma once

#include "widgets/composer/quill_composer_editor.h"
#include "widgets/composer/toolbar/quill_composer_toolbar.h"

class ComposerEmbedActions;
class QObject;

// The editor callbacks and toolbar actions that every composer page hands to its view model's
// embed actions, each only while the owner (the view model) lives: a send may keep a view
// model after its page has gone, but a page never outlives what it forwards to unchecked.
namespace composerEmbedEditing {

// The block edits (note, dice, card link, picture), the note's picture pick and the removal of a
// block. The caller adds what its editor needs besides.
QuillComposerEditorCallbacks blockEditCallbacks(QObject& owner, ComposerEmbedActions& embeds);
// Divider, image, note and dice; the caller adds the video and the poll where it offers them.
QuillComposerToolbarActions blockToolbarActions(QObject& owner, ComposerEmbedActions& embeds);

} // namespace composerEmbedEditing
