#pragma once

#include "models/composer/composer_attachment.h"
#include "models/composer/composer_selection.h"
#include "models/composer/pelorand_card_link_embed_data.h"
#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/pelorand_dice_embed_data.h"
#include "models/composer/pelorand_image_placeholder_embed_data.h"
#include "widgets/video/video_backend.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "viewModels/composer/composer_document_controller.h"
class AppSettingsViewModel;
class ChangeNotifier;
class ComposerEmotionCatalogController;
class ComposerTextEdit;
class ImageLoader;
class PreferencesStore;

// What the compose screens hand the editor: every edit of an embed's content and every removal
// of an embed goes back through them (offsets are the embeds' document offsets at the moment
// of the call). Empty callbacks do nothing.
struct QuillComposerEditorCallbacks {
    std::function<void(qsizetype offset, const PelorandDetailsEmbedData&)> onUpdateDetailsEmbed;
    std::function<void(qsizetype offset, const PelorandDiceEmbedData&)> onUpdateDiceEmbed;
    std::function<void(qsizetype offset, const PelorandCardLinkEmbedData&)> onUpdateCardLinkEmbed;
    std::function<QCoro::Task<std::optional<PelorandImagePlaceholderEmbedData>>()>
        onPickImageForDetailsEmbed;
    std::function<void(qsizetype offset, const PelorandImagePlaceholderEmbedData&)>
        onUpdateImagePlaceholderEmbed;
    // Given by the thread composer only.
    std::function<std::optional<ComposerAttachment>(const QString& attachmentId)>
        findAttachmentById;
    std::function<void(qsizetype offset)> onRemoveEmbed;
    // What the image cards read: the loader of their previews (none: every image shows its
    // fallback) and the settings with the shrink factors (none: the cards' defaults). Both
    // stay with their owners, which keep them alive as long as the editor.
    ImageLoader* imageLoader = nullptr;
    AppSettingsViewModel* settings = nullptr;
    // What the video cards read: the engines of their local previews (none: the fallback
    // shows) and the notifier of attachment changes, after which they look their attachment up
    // again through findAttachmentById.
    VideoBackendFactory videoEngines;
    ChangeNotifier* attachmentChanges = nullptr;
    // What the toolbar of a note's edit sheet reads (none: nothing kept, the toolbar's own
    // catalogue). Both stay with their owners.
    PreferencesStore* preferences = nullptr;
    ComposerEmotionCatalogController* emotionCatalog = nullptr;
};

// The composer's rich-text editing area: a rounded, outlined box of the full width, at least
// kMinimumHeight high, holding the composer text edit with 16 pixels of spacing on every side.
// The edit grows with the document (the page's scroll area scrolls it) and shows the
// placeholder while the document is empty. Block embeds are shown by their builders, in this
// order: divider, details, dice, card link, image, video, vote, and the unsupported builder,
// which also takes every kind that no builder claims, keeping its value unchanged. The details,
// dice and image cards report their edits through onUpdateDetailsEmbed, onUpdateDiceEmbed and
// onUpdateImagePlaceholderEmbed with the embed's offset at that moment.
// The program's blocks carry tap zones above and below that put the caret next to them. The view
// changes nothing but the selection: typing and formatting go to the document controller,
// everything else through the callbacks.
//
// Object names: the box "quill-composer-editor", the edit "composer-text-edit".
class QuillComposerEditor final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumHeight = 260;
    static constexpr int kInnerSpacing = 16;

    // The controller stays with its owner, which keeps it alive as long as the editor.
    QuillComposerEditor(ComposerDocumentController* controller,
                        QuillComposerEditorCallbacks callbacks, const QString& placeholder = {},
                        QWidget* parent = nullptr);
    ~QuillComposerEditor() override;

    ComposerDocumentController* controller() const { return m_controller; }
    ComposerTextEdit* textEdit() const { return m_edit; }
    // The controller's selection as last seen.
    const ComposerSelection& lastSelection() const { return m_lastSelection; }

    // A tap beside the block embed at the offset: the caret goes to the end of the line above
    // it (before) or the start of the line below it, and the edit takes the focus.
    void updateBoundarySelection(qsizetype offset, bool before);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void installBuilders();

    QPointer<ComposerDocumentController> m_controller;
    QuillComposerEditorCallbacks m_callbacks;
    ComposerTextEdit* m_edit;
    ComposerSelection m_lastSelection;
};
