#pragma once

#include "models/composer/composer_attachment.h"
#include "widgets/video/video_backend.h"

#include <QList>
#include <QWidget>

#include <functional>

class AppSettingsViewModel;
class ComposerAccessoryPanel;
class ComposerEmotionCatalogController;
class ImageLoader;
class PreferencesStore;
class QuillComposerEditor;
class QuillComposerToolbar;
class ThreadComposeViewModel;

// The rich-text part of the thread composer, in a column: the editor on the view model's
// composer ("开始输入主贴正文"), the toolbar, and the attachment panel "附件与后续扩展". Every
// edit of a block and every removal goes to the view model. The toolbar inserts dividers,
// images, dice and videos and opens the page's poll panel; notes have no button yet.
//
// Object name: "rich-text-mode".
class RichTextModeSection final : public QWidget {
    Q_OBJECT

public:
    // What the section reads besides the view model, each optional: the preferences (where the
    // toolbar keeps its warning dismissed), the emotion catalogue, the image loader of the
    // picture previews and the settings with their shrink factors.
    struct Sources {
        PreferencesStore* preferences = nullptr;
        ComposerEmotionCatalogController* emotionCatalog = nullptr;
        ImageLoader* imageLoader = nullptr;
        AppSettingsViewModel* settings = nullptr;
        // The engines of the video cards' local previews.
        VideoBackendFactory videoEngines;
        // The toolbar's poll button; no button when empty.
        std::function<void()> openVotePanel;
    };

    // The view model and the sources outlive the section.
    RichTextModeSection(ThreadComposeViewModel& viewModel, Sources sources,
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
