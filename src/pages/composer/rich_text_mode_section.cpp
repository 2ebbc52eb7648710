/*
 * Builds the rich-text column and ties its three parts to one view model. The editor and the
 * toolbar are given the same rich-text controller, so both work on one document. The panel takes
 * the attachment list once, at construction; later lists reach it through setAttachments, while
 * its remove callback sends the id back to the view model.
 */
#include "pages/composer/rich_text_mode_section.h"

#include "pages/composer/composer_embed_editing.h"
#include "utils/detach.h"
#include "viewModels/composer/rich_text_composer_controller.h"
#include "viewModels/composer/thread_compose_view_model.h"
#include "widgets/composer/composer_accessory_panel.h"
#include "widgets/composer/composer_text_edit.h"
#include "widgets/composer/quill_composer_editor.h"
#include "widgets/composer/toolbar/quill_composer_toolbar.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kSectionSpacing = 12;

} // namespace

RichTextModeSection::RichTextModeSection(ThreadComposeViewModel& viewModel, Sources sources,
                                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rich-text-mode"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSectionSpacing);

    // The callbacks go through a guard: the view model outlives the section, but a send may
    // keep it after the page has gone.
    QPointer<ThreadComposeViewModel> model(&viewModel);
    QuillComposerEditorCallbacks callbacks =
        composerEmbedEditing::blockEditCallbacks(viewModel, viewModel);
    // With the view model gone, the lookup yields an empty optional instead of dereferencing null.
    callbacks.findAttachmentById = [model](const QString& id) {
        return model ? model->findRichTextAttachmentById(id) : std::nullopt;
    };
    callbacks.imageLoader = sources.imageLoader;
    callbacks.settings = sources.settings;
    callbacks.videoEngines = sources.videoEngines;
    // A plain pointer, without the guard the lambdas have: it holds only because the view model
    // outlives the section.
    callbacks.attachmentChanges = &viewModel.composer();
    callbacks.preferences = sources.preferences;
    callbacks.emotionCatalog = sources.emotionCatalog;
    // The callbacks are moved away here, so each field has to be set above this line.
    m_editor = new QuillComposerEditor(&viewModel.richTextController(), std::move(callbacks),
                                       QStringLiteral("开始输入主贴正文"), this);
    layout->addWidget(m_editor);

    QuillComposerToolbarActions actions =
        composerEmbedEditing::blockToolbarActions(viewModel, viewModel);
    // The handler returns nothing and cannot await the task, so it hands it to detach.
    actions.onInsertVideo = [model] {
        if (model) {
            detach(model->pickAndInsertVideo(), model, QStringLiteral("add a video"));
        }
    };
    actions.onOpenVotePanel = sources.openVotePanel;
    m_toolbar = new QuillComposerToolbar(&viewModel.richTextController(), std::move(actions),
                                         sources.preferences, sources.emotionCatalog, this);
    // Needs the finished editor, which is why the toolbar is built second.
    m_toolbar->keepFocusIn(m_editor->textEdit());
    layout->addWidget(m_toolbar);

    m_panel = new ComposerAccessoryPanel(
        QStringLiteral("附件与后续扩展"),
        QStringLiteral("已选择的图片和视频附件会显示在这里，过大的正文预览会按设置自动缩放。"),
        viewModel.composer().content().attachments, [model](const QString& id) {
            if (model) {
                model->removeAttachment(id);
            }
        });
    layout->addWidget(m_panel);
}

RichTextModeSection::~RichTextModeSection()
{
    // Runs while the toolbar and the editor both still exist, since QWidget's destructor deletes
    // the children only after this body.
    m_toolbar->dispose();
}

void RichTextModeSection::setAttachments(const QList<ComposerAttachment>& attachments)
{
    // A list equal to the one shown leaves the panel untouched, so repeated calls with the same
    // attachments cost just the comparison.
    if (attachments != m_panel->attachments()) {
        m_panel->setAttachments(attachments);
    }
}
