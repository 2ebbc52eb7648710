#pragma once

#include "models/composer/composer_attachment.h"

#include <QList>
#include <QWidget>

class ComposerAccessoryPanel;
class ComposerEmotionCatalogController;
class PreferencesStore;
class QuillComposerEditor;
class QuillComposerToolbar;
class ThreadComposeViewModel;

// The rich-text part of the thread composer, in a column: the editor on the view model's
// composer ("开始输入主贴正文"), the toolbar, and the attachment panel "附件与后续扩展". Every
// edit of a block and every removal goes to the view model. The toolbar inserts dividers,
// images and dice; notes, videos and polls have no button yet.
//
// Object name: "rich-text-mode".
class RichTextModeSection final : public QWidget {
    Q_OBJECT

public:
    // The view model outlives the section; the preferences (where the toolbar keeps its warning
    // dismissed) and the emotion catalogue, when given, outlive it too.
    RichTextModeSection(ThreadComposeViewModel& viewModel, PreferencesStore* preferences,
                        ComposerEmotionCatalogController* emotionCatalog,
                        QWidget* parent = nullptr);
    ~RichTextModeSection() override;

    void setAttachments(const QList<ComposerAttachment>& attachments);

    QuillComposerEditor* editor() const { return m_editor; }
    QuillComposerToolbar* toolbar() const { return m_toolbar; }
    ComposerAccessoryPanel* accessoryPanel() const { return m_panel; }

private:
    QuillComposerEditor* m_editor;
    QuillComposerToolbar* m_toolbar;
    ComposerAccessoryPanel* m_panel;
};
