/*
 * Builds the page that writes or edits a thread and keeps it in step with a
 * ThreadComposeViewModel. Input in the widgets goes to the model, whose change signal runs
 * onViewModelChanged, which writes the model's state back to the widgets. Publishing and the poll
 * panel are coroutines that can resume after the page is destroyed, so they test a QPointer to it
 * before touching it again. The model has to exist before the form is built, and the form, status
 * box and publish button before the first synchronisation.
 */
#include "pages/composer/create_thread_page.h"

#include "navigation/app_navigation_extensions.h"
#include "pages/composer/compose_status_box.h"
#include "pages/composer/edit_restore_state_panel.h"
#include "pages/composer/publish_floating_button.h"
#include "pages/composer/rich_text_mode_section.h"
#include "pages/composer/thread_title_field.h"
#include "services/media/image_loader.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/single_line_text.h"
#include "utils/text_rules.h"
#include "viewModels/composer/composer_emotion_catalog_controller.h"
#include "viewModels/composer/rich_text_composer_controller.h"
#include "viewModels/composer/thread_compose_default_services.h"
#include "viewModels/composer/thread_compose_view_model.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/common/file_dialog_picker.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/tonal_icon_button.h"
#include "widgets/composer/composer_close_guard.h"
#include "widgets/composer/publish/thread_publish_options_dialog.h"
#include "widgets/vote/vote_compose_panel_sheet.h"
#include "widgets/vote/vote_square_crop_page.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kComposeFormPadding = 16;
constexpr int kComposeFormSpacing = 16;
// Free space under the form's last item, so the floating button never covers it.
constexpr int kComposeFormBottomSpace = 124;
constexpr int kPublishButtonMargin = 16;

const QString kShortTitleMessage = QStringLiteral("标题不能少于4个字。");
// The two fallbacks stand in when a send or a save ends with an exception other than
// ThreadPublishException, which brings its own message.
const QString kSendFailedFallback = QStringLiteral("主贴发送失败，请稍后再试。");
const QString kSaveFailedFallback = QStringLiteral("主贴保存失败，请稍后再试。");

} // namespace

CreateThreadPage::CreateThreadPage(AppContext& context, std::optional<QString> editTid,
                                   QWidget* parent)
    : PageScaffold(Frame::appBar, QString(), parent)
    , m_editTid(std::move(editTid))
{
    setObjectName(QStringLiteral("create-thread-page"));
    backButton()->setObjectName(QStringLiteral("create_thread_back_button"));
    backButton()->setToolTip(QStringLiteral("返回帖子列表"));
    backButton()->setAccessibleName(QStringLiteral("返回帖子列表"));
    setBackVisible(true);

    // The sources are complete before buildForm runs, because the rich-text section takes them in
    // its constructor.
    m_sources.preferences = composerPreferences(context);
    m_sources.emotionCatalog = context.tryRead<ComposerEmotionCatalogController>();
    m_sources.imageLoader = context.tryRead<ImageLoader>();
    m_sources.settings = context.tryRead<AppSettingsViewModel>();
    if (const auto* engines = context.tryRead<VideoBackendFactory>()) {
        m_sources.videoEngines = *engines;
    } else {
        // Without a registered factory the page plays videos through Qt Multimedia.
        m_sources.videoEngines = {[] { return createQtMultimediaVideoBackend(); }};
    }
    m_sources.openVotePanel = [page = QPointer<CreateThreadPage>(this)] {
        if (page) {
            detach(page->openVotePanel(), page, QStringLiteral("open the poll panel"));
        }
    };
    // Created before buildForm, which hands the section a reference to the model.
    m_viewModel = ThreadComposeViewModel::create(
        buildDefaultThreadComposeServices(context, std::make_shared<FileDialogPicker>()),
        m_editTid);

    m_stack = new QStackedWidget;
    m_restorePanel = new EditRestoreStatePanel;
    m_stack->addWidget(m_restorePanel);
    buildForm();
    // The status stands under the form, beside the floating publish button and never under
    // it, so that what a send says is in view however long the post is.
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    // The stretch gives all spare height to the stack, so the status row takes only what its text
    // needs.
    bodyLayout->addWidget(m_stack, 1);
    m_statusRow = new QVBoxLayout;
    m_status = new ComposeStatusBox(body);
    m_status->setObjectName(QStringLiteral("create_thread_status_message"));
    m_status->hide();
    m_statusRow->addWidget(m_status);
    bodyLayout->addLayout(m_statusRow);
    setBody(body);

    // The first function tells whether leaving would lose something, the second leaves. m_leaving
    // is set before the navigation, so that a back arriving through interceptBack during it is let
    // through instead of asking a second time.
    m_closeGuard = new ComposerCloseGuard(
        this, [this] { return m_viewModel->hasUnsentContent(); },
        [this] {
            m_leaving = true;
            AppNavigationExtensions::popOrGoThreadList(this);
        });
    connect(this, &PageScaffold::backRequested, this, &CreateThreadPage::requestLeave);

    // A direct child of the page and in no layout, so it floats over the body; placePublishButton
    // positions it by hand.
    m_publish = new PublishFloatingButton(this);
    connect(m_publish, &QPushButton::clicked, this, &CreateThreadPage::handlePublishPressed);

    connect(m_restorePanel, &StatePanel::actionTriggered, this, [this] {
        detach(m_viewModel->reloadInitialEditDraft(), this,
               QStringLiteral("restore the edited thread"));
    });
    connect(m_viewModel.get(), &ChangeNotifier::changed, this,
            &CreateThreadPage::onViewModelChanged);
    // Nothing has been signalled yet, so the widgets take the model's first state by hand. The
    // signal is already connected when initialize starts, so the changes it makes reach the form
    // too.
    onViewModelChanged();
    detach(m_viewModel->initialize(), this, QStringLiteral("restore the edited thread"));
}

// Deleting the stack also destroys its children: the restore panel and the form with the section
// inside it. The model is still alive then, as the section's reference to it requires.
CreateThreadPage::~CreateThreadPage()
{
    // The editor goes first: it must not outlive the document it shows. A running send keeps
    // the view model; disposed, it tells nobody about it.
    delete m_stack;
    m_viewModel->dispose();
}

void CreateThreadPage::buildForm()
{
    m_form = new QScrollArea;
    m_form->setObjectName(QStringLiteral("create_thread_form"));
    // The content follows the width of the viewport, which is why the horizontal scroll bar can
    // stay off.
    m_form->setWidgetResizable(true);
    m_form->setFrameShape(QFrame::NoFrame);
    m_form->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kComposeFormPadding, kComposeFormPadding / 2, kComposeFormPadding,
                               kComposeFormBottomSpace);
    column->setSpacing(kComposeFormSpacing);

    m_spoiler = new QCheckBox(QStringLiteral("标记为剧透"), content);
    m_spoiler->setObjectName(QStringLiteral("create_thread_spoiler_checkbox"));
    // The model's change comes back through onViewModelChanged, which finds the box already in
    // that state and leaves it alone, so the round ends there.
    connect(m_spoiler, &QCheckBox::toggled, this,
            [this](bool checked) { m_viewModel->updateSpoiler(checked); });
    column->addWidget(m_spoiler);

    m_title = new ThreadTitleField(content);
    connect(m_title->lineEdit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { m_viewModel->updateTitle(text); });
    column->addWidget(m_title);

    m_section = new RichTextModeSection(*m_viewModel, m_sources, content);
    column->addWidget(m_section);
    column->addStretch(1);

    m_form->setWidget(content);
    m_stack->addWidget(m_form);
}

// Runs after each change of the model, so it must be cheap to repeat and must not disturb a field
// being typed in.
void CreateThreadPage::onViewModelChanged()
{
    const ThreadComposeViewModel& model = *m_viewModel;
    setTitle(model.pageTitle());

    // Written only on a difference. Typing "abc" sends "abc" to the model, and the change that
    // follows finds equal texts here, so the caret stays in the middle of a word being corrected.
    if (m_title->lineEdit()->text() != model.title()) {
        // setText leaves the caret at the end.
        m_title->lineEdit()->setText(model.title());
    }
    m_title->setSpoiler(model.isSpoiler());
    if (m_spoiler->isChecked() != model.isSpoiler()) {
        // Without the blocker setChecked would emit toggled and send the model the value that just
        // came from it.
        const QSignalBlocker blocker(m_spoiler);
        m_spoiler->setChecked(model.isSpoiler());
    }
    m_spoiler->setEnabled(!model.isPublishing());

    // Counts a failed restore only when it has a readable error and the composer is empty. An
    // error of blanks alone does not count, and when the draft has publishable content the form
    // stays, so that content is not hidden behind the panel.
    const bool restoreFailedEmpty = model.restoreError() &&
                                    !text::trimmed(*model.restoreError()).isEmpty() &&
                                    !model.richTextDraft().hasPublishableContent();
    const bool showRestore = model.isEditMode() && (model.isRestoring() || restoreFailedEmpty);
    if (showRestore) {
        m_restorePanel->setState(model.isRestoring(), model.restoreError());
    }
    // The cast gives both branches of the conditional one type, as the panel and the scroll area
    // are different classes.
    m_stack->setCurrentWidget(showRestore ? static_cast<QWidget*>(m_restorePanel) : m_form);

    m_section->setAttachments(model.composer().content().attachments);
    // The restore panel says what the restore does by itself.
    m_status->showStatus(showRestore ? std::nullopt : model.statusMessage());

    m_publish->setText(model.publishButtonLabel());
    m_publish->setBusy(model.isPublishing());
    m_publish->setEnabled(model.canPublish());
    // A new label can change the button's width, and with it the button's position and the space
    // left for the status.
    placePublishButton();
}

void CreateThreadPage::requestLeave()
{
    m_closeGuard->requestClose();
}

bool CreateThreadPage::interceptBack()
{
    // Once the guard has let the page go, the back is passed on. Before that it is claimed, and
    // the guard decides whether the page closes.
    if (m_leaving) {
        return false;
    }
    requestLeave();
    return true;
}

void CreateThreadPage::resizeEvent(QResizeEvent* event)
{
    PageScaffold::resizeEvent(event);
    placePublishButton();
}

void CreateThreadPage::placePublishButton()
{
    // The size must be settled first, as both the position and the status margin are computed from
    // it. In a page of 800 by 600 a button of 120 by 56 goes to x = 800 - 120 - 16 = 664 and y =
    // 600 - 56 - 16 = 528. The status gets a right margin of 120 + 32 = 152 and so ends at 648, 16
    // before the button.
    m_publish->adjustSize();
    m_publish->move(width() - m_publish->width() - kPublishButtonMargin,
                    height() - m_publish->height() - kPublishButtonMargin);
    // Keeps the button above the body, which covers the same area.
    m_publish->raise();
    // The status ends where the button's margin begins, its bottom on the button's bottom.
    m_statusRow->setContentsMargins(kComposeFormPadding, kPublishButtonMargin / 2,
                                    m_publish->width() + 2 * kPublishButtonMargin,
                                    kPublishButtonMargin);
}

void CreateThreadPage::handlePublishPressed()
{
    // Detached without an owner: publish guards the page itself and still has an outcome to tell
    // once the page is gone.
    detach(publish(), nullptr, QStringLiteral("publish a thread"));
}

QCoro::Task<> CreateThreadPage::publish()
{
    // Taken before the first co_await; afterwards this may be dangling, and only these local
    // copies can be relied on.
    const QPointer<CreateThreadPage> page(this);
    // The send keeps the view model after the page has gone.
    const std::shared_ptr<ThreadComposeViewModel> model = m_viewModel;
    // Tested again at the press itself, so a press during a running send starts no second one.
    if (!model->canPublish() || model->isPublishing()) {
        co_return;
    }
    // Counts code points, not UTF-16 units: two letters and one emoji outside the basic plane make
    // 4 units but 3 code points, which is too short. Blanks around the title do not count.
    if (text::trimmed(model->title()).toUcs4().size() < minimumTitleCodePoints) {
        showFloatingSnackBar(this, kShortTitleMessage);
        co_return;
    }
    if (QWidget* focused = window()->focusWidget()) {
        focused->clearFocus();
    }
    const bool editMode = model->isEditMode();
    // Every task is made before it is awaited: GCC mishandles temporaries with destructors in
    // a co_await expression.
    auto asking = showThreadPublishOptionsDialog(
        this, editMode ? QStringLiteral("保存") : QStringLiteral("发送"), model->publishOptions(),
        [page]() -> QCoro::Task<> {
            // Tested when the explanation is asked for, as the page may have gone while the dialog
            // was open.
            if (page) {
                auto opening = page->openTheaterExplanation();
                co_await std::move(opening);
            }
        });
    const std::optional<ThreadPublishOptions> chosen = co_await std::move(asking);
    // The page is tested before any further use of this. An empty choice means the dialog ended
    // without a decision, and nothing is sent.
    if (!page || !chosen) {
        co_return;
    }

    // Where the send's end is told when the page has gone by then: the snack bars of the
    // pages around it.
    const QPointer<SnackBarHost> around = SnackBarHost::of(parentWidget());
    // Filled by both handlers below, while the success path returns from inside the try block. It
    // therefore holds a value at the dereference after it.
    std::optional<QString> failure;
    try {
        auto sending = model->publishCurrentDraft(*chosen);
        const ComposerSubmissionReceipt receipt = co_await std::move(sending);
        const QString message = text::singleLine(receipt.message);
        if (!page) {
            // The page's own widgets are gone here, so the message goes to the host found before
            // the send, and no navigation follows.
            showFloatingSnackBarWithMessenger(around, message);
            co_return;
        }
        // Shown before the navigation, while the page is still in place to find a snack bar host
        // from.
        showFloatingSnackBar(page, message);
        AppNavigationExtensions::popOrGoThreadList(page);
        co_return;
    } catch (const ThreadPublishException& error) {
        failure = error.message();
    } catch (...) {
        failure = editMode ? kSaveFailedFallback : kSendFailedFallback;
    }
    // The forum's sentence on one line, cut, before the snack bar lays it out.
    const QString message = text::singleLine(*failure);
    // A failed send leaves an existing page open with its content, so the user can try again.
    if (page) {
        showFloatingSnackBar(page, message);
    } else {
        showFloatingSnackBarWithMessenger(around, message);
    }
}

QCoro::Task<> CreateThreadPage::openVotePanel()
{
    const QPointer<CreateThreadPage> page(this);
    // Weak, unlike in publish: an open poll panel is no reason to keep the model alive.
    const std::weak_ptr<ThreadComposeViewModel> weakModel = m_viewModel;
    if (QWidget* focused = window()->focusWidget()) {
        focused->clearFocus();
    }
    auto crop = [](QWidget* context,
                   PickedComposerImage picked) -> QCoro::Task<std::optional<PickedComposerImage>> {
        auto cropping = showVoteSquareCropPage(context, std::move(picked));
        co_return co_await std::move(cropping);
    };
    auto pick = [weakModel]() -> QCoro::Task<std::optional<PickedComposerImage>> {
        const std::shared_ptr<ThreadComposeViewModel> model = weakModel.lock();
        // A model can be locked and yet be disposed, when a running send holds it after the page
        // has gone. No picture is picked for such a model.
        if (!model || model->isDisposed()) {
            co_return std::nullopt;
        }
        auto picking = model->pickVoteEmbedImage();
        co_return co_await std::move(picking);
    };
    auto opening = showVoteComposePanelSheet(this, m_viewModel->voteEmbedData(), std::move(crop),
                                             std::move(pick), m_sources.imageLoader);
    const std::optional<VoteComposePanelResult> result = co_await std::move(opening);
    const std::shared_ptr<ThreadComposeViewModel> model = weakModel.lock();
    // Anything may have ended while the panel was open: the page, the model or the panel itself
    // without an answer. In each case the poll in the document stays as it was.
    if (!page || !result || !model || model->isDisposed()) {
        co_return;
    }
    if (result->action == VoteComposePanelAction::confirm && result->vote) {
        // Inserts the poll or replaces the one already in the document, so a document is not given
        // a second one here.
        model->upsertVoteEmbed(*result->vote);
    } else {
        model->removeVoteEmbed();
    }
}

QCoro::Task<> CreateThreadPage::openTheaterExplanation()
{
    // Thread ids are passed as text in navigation, while the dialog keeps this one as a number.
    auto opening = AppNavigationExtensions::pushThreadDetail(
        this, QString::number(ThreadPublishOptionsDialog::theaterExplanationTid));
    co_await std::move(opening);
}
