#pragma once

#include "models/composer/composer_attachment.h"

#include <QList>
#include <QWidget>

class ComposerAccessoryPanel;
class QuillComposerEditor;
class ThreadComposeViewModel;

// The rich-text part of the thread composer, in a column: the editor on the view model's
// composer ("开始输入主贴正文"), the toolbar, and the attachment panel "附件与后续扩展". Every
// edit of a block and every removal goes to the view model.
//
// Object name: "rich-text-mode".
class RichTextModeSection final : public QWidget {
    Q_OBJECT

public:
    // The view model outlives the section.
    explicit RichTextModeSection(ThreadComposeViewModel& viewModel, QWidget* parent = nullptr);

    void setAttachments(const QList<ComposerAttachment>& attachments);

    QuillComposerEditor* editor() const { return m_editor; }
    ComposerAccessoryPanel* accessoryPanel() const { return m_panel; }

private:
    QuillComposerEditor* m_editor;
    ComposerAccessoryPanel* m_panel;
};
