/*
 * Builds the reply composer as a sheet inside a SheetHost and connects it to a
 * ReplyComposeViewModel. Drags on the handle and two animations feed one drag state, from which
 * the host's frame is computed. Closing goes through a guard that knows about unsent content,
 * while a successful send closes the host directly with a result. The host is found only when the
 * sheet is first shown, so code that needs it tests for it. Sending and the poll panel are
 * coroutines that can outlast the sheet and check for that after waiting.
 */
#include "pages/composer/reply_composer_sheet.h"

#include "pages/composer/compose_status_box.h"
#include "pages/composer/publish_floating_button.h"
#include "pages/composer/reply_composer_editing.h"
#include "services/media/image_loader.h"
#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/single_line_text.h"
#include "utils/text_rules.h"
#include "viewModels/composer/composer_emotion_catalog_controller.h"
#include "viewModels/composer/reply_compose_default_services.h"
#include "viewModels/composer/reply_compose_view_model.h"
#include "viewModels/composer/rich_text_composer_controller.h"
#include "viewModels/composer/thread_compose_default_services.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/common/file_dialog_picker.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/theme_hook.h"
#include "widgets/composer/composer_accessory_panel.h"
#include "widgets/composer/composer_close_guard.h"
#include "widgets/composer/composer_text_edit.h"
#include "widgets/composer/quill_composer_editor.h"
#include "widgets/composer/reply/composer_context_preview_card.h"
#include "widgets/composer/reply/reply_composer_drag_handle.h"
#include "widgets/composer/toolbar/quill_composer_toolbar.h"
#include "widgets/vote/vote_compose_panel_sheet.h"
#include "widgets/vote/vote_square_crop_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <climits>
#include <cmath>

using replySheetDrag::lerp;

namespace {

constexpr int kReplySheetPadding = 16;
constexpr int kReplySheetGap = 12;
constexpr int kReplySheetHeaderButtonSize = 40;
constexpr int kReplySheetFooterButtonHeight = 40;
// The modal sheet opens and closes in the time of a dialog.
constexpr int kReplySheetDialogTransitionMs = 200;

// Makes a square, flat header button. It gets no icon here, as the icons are drawn in theme
// colours by the theme hook in buildHeader.
QPushButton* replySheetHeaderButton(const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    setButtonVariant(button, ButtonVariant::text);
    button->setFixedSize(kReplySheetHeaderButtonSize, kReplySheetHeaderButtonSize);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ReplyComposerSheet::ReplyComposerSheet(AppContext& context, QString title, QString submitLabel,
                                       QString tid, QString quotePid, QString placeholder,
                                       QString contextLabel, std::optional<QString> contextPreview,
                                       bool allowVideo, QWidget* parent)
    : QWidget(parent)
    , m_title(std::move(title))
    , m_submitLabel(std::move(submitLabel))
    , m_tid(std::move(tid))
    , m_quotePid(std::move(quotePid))
    , m_placeholder(std::move(placeholder))
    // Names and titles from the forum: on one line, so they cannot break or reorder it.
    , m_contextLabel(text::singleLine(contextLabel))
    , m_contextPreview(std::move(contextPreview))
    , m_allowVideo(allowVideo)
{
    setObjectName(QStringLiteral("reply-composer-sheet"));
    // A blank pid means a reply to the thread itself and becomes no quote at all; any other is
    // passed on untrimmed.
    const std::optional<QString> quote =
        text::trimmed(m_quotePid).isEmpty() ? std::nullopt : std::optional(m_quotePid);
    m_viewModel = ReplyComposeViewModel::create(
        buildDefaultReplyComposeServices(context, m_tid, quote,
                                         std::make_shared<FileDialogPicker>()),
        m_allowVideo);
    m_imageLoader = context.tryRead<ImageLoader>();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* surface = new QWidget(this);
    surface->setObjectName(QStringLiteral("reply-composer-sheet-surface"));
    outer->addWidget(surface);
    auto* layout = new QVBoxLayout(surface);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_handle = new ReplyComposerDragHandle(surface);
    layout->addWidget(m_handle);
    connect(m_handle, &ReplyComposerDragHandle::dragStarted, this,
            &ReplyComposerSheet::handleDragStart);
    connect(m_handle, &ReplyComposerDragHandle::dragUpdated, this,
            &ReplyComposerSheet::handleDragUpdate);
    connect(m_handle, &ReplyComposerDragHandle::dragEnded, this,
            &ReplyComposerSheet::handleDragEnd);

    // The order of these calls is the order on screen, since each appends its part to the
    // surface's layout below the handle. The model must exist by now, because the column binds its
    // editor and toolbar to it.
    buildHeader(surface);
    buildColumn(context, surface);
    buildFooter(surface);
    // Shows messages while the sheet is open. It goes away with the sheet, so a send that ends
    // later uses m_outerSnackBars instead.
    m_snackBars = new SnackBarHost(surface);

    // Each animation drives one half of the drag state and takes the other half from m_drag as it
    // is at that moment, so the two can run together without undoing each other.
    m_fullscreenAnimation = new QVariantAnimation(this);
    m_fullscreenAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_fullscreenAnimation->setDuration(kAnimationMs);
    connect(m_fullscreenAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) {
                setDragState({value.toDouble(), m_drag.offset});
            });
    m_offsetAnimation = new QVariantAnimation(this);
    m_offsetAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_offsetAnimation->setDuration(kAnimationMs);
    connect(m_offsetAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) {
                setDragState({m_drag.t, value.toDouble()});
            });

    // The functions given to the guard tell whether content would be lost, close the host, and
    // slide a sheet that was pulled down back to its place.
    m_closeGuard = new ComposerCloseGuard(
        this, [this] { return m_viewModel->hasUnsentContent(); },
        [this] {
            // A host that is already closing is not rejected a second time.
            if (m_host && !m_host->isClosing()) {
                m_host->reject();
            }
        },
        [this] {
            if (m_drag.offset > 0) {
                animateOffset(0);
            }
        });

    connect(m_viewModel.get(), &ChangeNotifier::changed, this,
            &ReplyComposerSheet::onViewModelChanged);
    connect(m_viewModel.get(), &ReplyComposeViewModel::messageRequested, this,
            [this](const QString& message) {
                showFloatingSnackBarWithMessenger(m_snackBars, text::singleLine(message));
            });
    // Sets the handle to the default state. No host is known yet, so the frame itself is applied
    // later, in showEvent.
    setDragState({});
    onViewModelChanged();
}

ReplyComposerSheet::~ReplyComposerSheet()
{
    // The editor and toolbar go first: they must not outlive the document they show. A running
    // send keeps the view model; disposed, it tells nobody about it.
    m_toolbar->dispose();
    // Destroys the whole column with the editor and the toolbar in it, which is why the toolbar
    // has to be disposed on the line before.
    delete m_scroll;
    m_viewModel->dispose();
}

void ReplyComposerSheet::buildHeader(QWidget* surface)
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 0, 12, 4);
    header->setSpacing(4);
    auto* title = new QLabel(m_title, surface);
    title->setObjectName(QStringLiteral("reply-composer-title"));
    // Plain text, so that characters that look like markup are shown and not interpreted.
    title->setTextFormat(Qt::PlainText);
    header->addWidget(title, 1);

    m_fullscreenToggle =
        replySheetHeaderButton(QStringLiteral("reply-composer-fullscreen-toggle"), surface);
    connect(m_fullscreenToggle, &QPushButton::clicked, this, &ReplyComposerSheet::toggleFullscreen);
    header->addWidget(m_fullscreenToggle);

    auto* close = replySheetHeaderButton(QStringLiteral("reply-composer-close-button"), surface);
    close->setToolTip(QStringLiteral("关闭"));
    close->setAccessibleName(QStringLiteral("关闭"));
    connect(close, &QPushButton::clicked, this, &ReplyComposerSheet::requestClose);
    header->addWidget(close);
    // The cast relies on the constructor having given the surface a QVBoxLayout; buildColumn and
    // buildFooter rely on it as well.
    static_cast<QVBoxLayout*>(surface->layout())->addLayout(header);

    // Icons and fonts are fixed once set, so they are made again from the current theme here. The
    // toggle is included because its icon also depends on the fullscreen state.
    followTheme(this, [this, title, close] {
        QFont font = PelorandThemeContext::font(this, TextRole::titleLarge);
        font.setWeight(QFont::Bold);
        title->setFont(font);
        setTextColor(title, PelorandThemeContext::colorScheme(this).onSurface);
        close->setIcon(appIcons::icon(appIcons::close,
                                      PelorandThemeContext::colorScheme(this).onSurfaceVariant));
        showFullscreenToggle();
    });
}

void ReplyComposerSheet::buildColumn(AppContext& context, QWidget* surface)
{
    // Builds the scrolling part from top to bottom: the context card, the editor, the toolbar and
    // the attachment panel.
    m_scroll = new QScrollArea(surface);
    m_scroll->setObjectName(QStringLiteral("reply-composer-content-scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kReplySheetPadding, 4, kReplySheetPadding, kReplySheetPadding);
    column->setSpacing(kReplySheetGap);

    const QString preview = m_contextPreview.value_or(QString());
    // The card is left out when label and preview are both blank; one of them is enough to show
    // it.
    if (!text::trimmed(m_contextLabel).isEmpty() || !text::trimmed(preview).isEmpty()) {
        m_contextCard = new ComposerContextPreviewCard(m_contextLabel, preview, content);
        column->addWidget(m_contextCard);
    }

    ReplyComposeViewModel& model = *m_viewModel;
    QuillComposerEditorCallbacks callbacks = replyComposerEditing::editorCallbacks(model);
    callbacks.imageLoader = m_imageLoader;
    callbacks.settings = context.tryRead<AppSettingsViewModel>();
    // Without a registered factory the callbacks keep their default engines.
    if (const auto* engines = context.tryRead<VideoBackendFactory>()) {
        callbacks.videoEngines = *engines;
    }
    // The editor and the toolbar are given the same document controller, so what the toolbar
    // inserts appears in the editor.
    m_editor = new QuillComposerEditor(&model.documentController(), std::move(callbacks),
                                       m_placeholder, content);
    column->addWidget(m_editor);

    // The toolbar actions store this function unguarded, so it checks for itself that the sheet
    // still exists.
    auto openPanel = [sheet = QPointer<ReplyComposerSheet>(this)] {
        if (sheet) {
            detach(sheet->openVotePanel(), sheet, QStringLiteral("open the poll panel"));
        }
    };
    m_toolbar = new QuillComposerToolbar(
        &model.documentController(), replyComposerEditing::toolbarActions(model, openPanel),
        composerPreferences(context), context.tryRead<ComposerEmotionCatalogController>(), content);
    // Needs the editor's text field, so the editor is built before the toolbar.
    m_toolbar->keepFocusIn(m_editor->textEdit());
    column->addWidget(m_toolbar);

    // The panel's remove function holds a tracked pointer, not the reference, and does nothing
    // once the model is gone.
    const QPointer<ReplyComposeViewModel> guard(&model);
    m_panel = new ComposerAccessoryPanel(
        ReplyComposeViewModel::panelTitle, model.panelDescriptionText(),
        model.composer().content().attachments,
        [guard](const QString& id) {
            if (guard) {
                guard->removeAttachment(id);
            }
        },
        content);
    column->addWidget(m_panel);

    // Takes up the spare height of a tall sheet, so a short reply stays at the top.
    column->addStretch(1);

    m_scroll->setWidget(content);
    // The stretch lets only this part grow; header, status and footer keep their own height.
    static_cast<QVBoxLayout*>(surface->layout())->addWidget(m_scroll, 1);

    // The status stands above the footer, outside the scrolling column, so that what a send
    // says is in view however long the reply is.
    auto* statusRow = new QVBoxLayout;
    statusRow->setContentsMargins(kReplySheetPadding, 8, kReplySheetPadding, 0);
    m_status = new ComposeStatusBox(surface);
    m_status->setObjectName(QStringLiteral("reply-composer-status"));
    m_status->hide();
    statusRow->addWidget(m_status);
    static_cast<QVBoxLayout*>(surface->layout())->addLayout(statusRow);
}

void ReplyComposerSheet::buildFooter(QWidget* surface)
{
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(kReplySheetPadding, 8, kReplySheetPadding, kReplySheetPadding);
    footer->setSpacing(8);
    m_readiness = new QLabel(surface);
    m_readiness->setObjectName(QStringLiteral("reply-composer-readiness"));
    m_readiness->setTextFormat(Qt::PlainText);
    // A long readiness text wraps beside the buttons instead of widening the sheet.
    m_readiness->setWordWrap(true);
    footer->addWidget(m_readiness, 1);

    m_cancel = new QPushButton(QStringLiteral("取消"), surface);
    m_cancel->setObjectName(QStringLiteral("reply-composer-cancel-button"));
    setButtonVariant(m_cancel, ButtonVariant::text);
    m_cancel->setFixedHeight(kReplySheetFooterButtonHeight);
    connect(m_cancel, &QPushButton::clicked, this, &ReplyComposerSheet::requestClose);
    footer->addWidget(m_cancel);

    // Reuses the thread page's publish button for its busy state, and replaces the object name and
    // height that its constructor set.
    m_send = new PublishFloatingButton(surface);
    m_send->setObjectName(QStringLiteral("reply-composer-send-button"));
    m_send->setFixedHeight(kReplySheetFooterButtonHeight);
    m_send->setText(m_submitLabel);
    connect(m_send, &QPushButton::clicked, this,
            [this] { detach(submit(), nullptr, QStringLiteral("send a reply")); });
    footer->addWidget(m_send);
    static_cast<QVBoxLayout*>(surface->layout())->addLayout(footer);

    followTheme(this, [this] {
        m_readiness->setFont(PelorandThemeContext::font(this, TextRole::bodySmall));
        setTextColor(m_readiness, PelorandThemeContext::colorScheme(this).onSurfaceVariant);
    });
}

void ReplyComposerSheet::onViewModelChanged()
{
    const ReplyComposeViewModel& model = *m_viewModel;
    const QList<ComposerAttachment>& attachments = model.composer().content().attachments;
    // Compared first, so that a change to something else does not make the panel take its
    // attachments anew.
    if (attachments != m_panel->attachments()) {
        m_panel->setAttachments(attachments);
    }
    m_status->showStatus(model.statusMessage());
    m_readiness->setText(model.readinessText());
    // While a send runs, cancel and send are both off, which also prevents a second send. The
    // header's close button stays usable, so the sheet can still be left. Otherwise send is always
    // enabled, and an unready reply is left to the model's submit.
    m_cancel->setEnabled(!model.isSubmitting());
    m_send->setBusy(model.isSubmitting());
    m_send->setEnabled(!model.isSubmitting());
}

// --- Size, drag and frame ---------------------------------------------------------------------

SheetHost::Frame ReplyComposerSheet::frameFor(double t, double offset, int areaHeight)
{
    // Runs from the floating card at t = 0 to fullscreen at t = 1. Halfway, at t = 0.5, the margin
    // is 6, the radius 14 and the height share 0.95.
    const double margin = lerp(12, 0, t);
    SheetHost::Frame frame;
    // In effect no width limit, yet small enough that adding a few margins to it does not overflow
    // an int.
    frame.maxWidth = INT_MAX / 4;
    frame.margin = int(std::lround(margin));
    frame.topGap = frame.margin;
    // The offset of a downward pull is taken from the bottom margin, which may become negative: at
    // t = 0 a pull of 30 gives 12 - 30 = -18. The top gap is not reduced by it.
    frame.bottomMargin = int(std::lround(margin - offset));
    const double share = lerp(0.9, 1.0, t);
    // The factor applies to the whole area, so the two margins are taken off before dividing. With
    // an area of 800 and t = 0 it is 0.9 * (800 - 24) / 800 = 0.873. An area smaller than its
    // margins gives 0 instead of a negative height, and an area without height gives the bare
    // share, which avoids a division by zero.
    frame.heightFactor =
        areaHeight > 0 ? share * std::max(0.0, areaHeight - 2 * margin) / areaHeight : share;
    frame.radius = lerp(28, 0, t);
    return frame;
}

// The one place where m_drag is written, so handle, frame and toggle stay in agreement whether a
// drag or an animation moves the sheet.
void ReplyComposerSheet::setDragState(replySheetDrag::State state)
{
    const bool wasFull = isFullscreen();
    m_drag = state;
    m_handle->setProgress(state.t);
    applyFrame();
    // Redrawn only when the sheet crosses into or out of fullscreen, not on each step of a drag or
    // animation.
    if (isFullscreen() != wasFull) {
        showFullscreenToggle();
    }
}

void ReplyComposerSheet::showFullscreenToggle()
{
    // The button shows what a press will do, not the present state: in fullscreen it offers the
    // default size.
    const bool full = isFullscreen();
    const QString tip = full ? QStringLiteral("恢复默认大小") : QStringLiteral("全屏显示");
    m_fullscreenToggle->setToolTip(tip);
    m_fullscreenToggle->setAccessibleName(tip);
    m_fullscreenToggle->setIcon(
        appIcons::icon(full ? appIcons::fullscreenExit : appIcons::fullscreen,
                       PelorandThemeContext::colorScheme(this).onSurfaceVariant));
}

void ReplyComposerSheet::applyFrame()
{
    // Before the first show there is no host, and the state is merely kept until showEvent applies
    // it.
    if (m_host) {
        m_host->setFrame(frameFor(m_drag.t, m_drag.offset, m_host->height()));
    }
}

void ReplyComposerSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The host is set up once; later shows must not install the filter and the handlers again.
    if (m_host) {
        return;
    }
    // The sheet is created without a parent and placed in its host afterwards, so the host can be
    // looked up only now. If no ancestor is a SheetHost, m_host stays empty, the sheet has no
    // frame and requestClose has no effect.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* host = qobject_cast<SheetHost*>(ancestor)) {
            m_host = host;
            m_hostObject = host;
            host->installEventFilter(this);
            // The keys typed first go into the reply.
            host->setInitialFocus(m_editor->textEdit());
            // Esc and the window's back ask first, as the close button does.
            host->setBackHandler([sheet = QPointer<ReplyComposerSheet>(this)] {
                if (sheet) {
                    sheet->requestClose();
                }
                return true;
            });
            // Needed here because a resize of the host before this point did not pass through the
            // event filter.
            applyFrame();
            break;
        }
    }
}

bool ReplyComposerSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Compared as an object: the host may be in its destructor, no longer a SheetHost.
    if (event->type() == QEvent::Resize && watched == m_hostObject) {
        // The height factor is computed from the host's height, so it is out of date after each
        // resize of the host.
        applyFrame();
    }
    return QWidget::eventFilter(watched, event);
}

void ReplyComposerSheet::animateFullscreen(double target)
{
    // The same animation object serves each run, so it is stopped before it gets new ends. It
    // starts from the current value: interrupted at t = 0.4 and sent to 1, it goes on from 0.4
    // without a jump.
    m_fullscreenAnimation->stop();
    m_fullscreenAnimation->setStartValue(m_drag.t);
    m_fullscreenAnimation->setEndValue(target);
    m_fullscreenAnimation->start();
}

void ReplyComposerSheet::animateOffset(double target)
{
    // Starts from the current offset in the same way, so a sheet released halfway does not jump.
    m_offsetAnimation->stop();
    m_offsetAnimation->setStartValue(m_drag.offset);
    m_offsetAnimation->setEndValue(target);
    m_offsetAnimation->start();
}

void ReplyComposerSheet::toggleFullscreen()
{
    animateFullscreen(isFullscreen() ? 0.0 : 1.0);
}

void ReplyComposerSheet::handleDragStart()
{
    // A running animation would keep writing its own values over those of the drag.
    m_fullscreenAnimation->stop();
    m_offsetAnimation->stop();
}

void ReplyComposerSheet::handleDragUpdate(double dy)
{
    const replySheetDrag::State next = replySheetDrag::dragged(m_drag, dy);
    // A movement that leaves the state as it is, for example at an end of the range, costs no new
    // frame.
    if (next != m_drag) {
        setDragState(next);
    }
}

void ReplyComposerSheet::handleDragEnd(double velocity)
{
    using Kind = replySheetDrag::Release::Kind;
    // The state and the velocity at release together decide between closing, returning to an
    // offset and settling on a size.
    const replySheetDrag::Release release = replySheetDrag::released(m_drag, velocity);
    switch (release.kind) {
    case Kind::dismiss:
        // Pulling the sheet away goes through the guard like the close button. The sheet stays
        // where it was released until the guard either closes it or slides it back.
        requestClose();
        break;
    case Kind::settleOffset:
        animateOffset(release.target);
        break;
    case Kind::settleSize:
        animateFullscreen(release.target);
        break;
    }
}

void ReplyComposerSheet::requestClose()
{
    // Without a host there is nothing to close, and during the closing animation a second question
    // would come too late.
    if (m_host && !m_host->isClosing()) {
        m_closeGuard->requestClose();
    }
}

// --- Send and poll ----------------------------------------------------------------------------

QCoro::Task<> ReplyComposerSheet::submit()
{
    // The members may be gone after the co_await, so what is needed then is copied into locals
    // first: the guard pointer, the model and the outer snack bars.
    const QPointer<ReplyComposerSheet> sheet(this);
    // The send keeps the view model after the sheet has gone.
    const std::shared_ptr<ReplyComposeViewModel> model = m_viewModel;
    if (QWidget* focused = window()->focusWidget()) {
        focused->clearFocus();
    }
    // Where the send's end is told when the sheet has gone by then.
    const QPointer<SnackBarHost> outer = m_outerSnackBars;
    auto sending = model->submit();
    const bool published = co_await std::move(sending);
    // From here to the return only locals are used. The sheet can no longer show the outcome, so
    // it is told outside, provided the model has a message.
    if (!sheet) {
        if (model->lastSendMessage()) {
            showFloatingSnackBarWithMessenger(outer, text::singleLine(*model->lastSendMessage()));
        }
        co_return;
    }
    // An unpublished reply leaves the sheet open with its content, and the status box follows the
    // model through onViewModelChanged. A host that is already closing keeps the result it is
    // closing with.
    if (published && sheet->m_host && !sheet->m_host->isClosing()) {
        // Closes past the guard, since a sent reply needs no question. The type of the value is
        // what tells showReplyComposerSheet that a reply was published.
        sheet->m_host->closeWith(QVariant::fromValue(ReplyComposerSubmitResult()));
    }
}

QCoro::Task<> ReplyComposerSheet::openVotePanel()
{
    const QPointer<ReplyComposerSheet> sheet(this);
    // Weak, so that an open poll panel does not keep the model alive after the sheet and any send
    // have let go of it.
    const std::weak_ptr<ReplyComposeViewModel> weakModel = m_viewModel;
    if (QWidget* focused = window()->focusWidget()) {
        focused->clearFocus();
    }
    auto crop = [](QWidget* context,
                   PickedComposerImage picked) -> QCoro::Task<std::optional<PickedComposerImage>> {
        auto cropping = showVoteSquareCropPage(context, std::move(picked));
        co_return co_await std::move(cropping);
    };
    auto pick = [weakModel]() -> QCoro::Task<std::optional<PickedComposerImage>> {
        const std::shared_ptr<ReplyComposeViewModel> model = weakModel.lock();
        // After the sheet has gone a running send may still hold the model, by then disposed; such
        // a model gets no picture.
        if (!model || model->isDisposed()) {
            co_return std::nullopt;
        }
        auto picking = model->pickVoteEmbedImage();
        co_return co_await std::move(picking);
    };
    auto opening = showVoteComposePanelSheet(this, m_viewModel->voteEmbedData(), std::move(crop),
                                             std::move(pick), m_imageLoader);
    const std::optional<VoteComposePanelResult> result = co_await std::move(opening);
    const std::shared_ptr<ReplyComposeViewModel> model = weakModel.lock();
    // The sheet or the model may have ended during the wait, or the panel may have given no
    // answer; the poll then stays unchanged.
    if (!sheet || !result || !model || model->isDisposed()) {
        co_return;
    }
    // Only a confirmation that brings a poll writes one, and only an explicit removal takes it
    // away. Any other answer leaves the document alone.
    if (result->action == VoteComposePanelAction::confirm && result->vote) {
        model->upsertVoteEmbed(*result->vote);
    } else if (result->action == VoteComposePanelAction::remove) {
        model->removeVoteEmbed();
    }
}

// --- Opening ----------------------------------------------------------------------------------

namespace replyComposerSheet {

ReplyComposerSheet* create(AppContext& context, QString tid, QString quotePid, QString contextLabel,
                           std::optional<QString> contextPreview, bool allowVideo)
{
    // Returned without a parent: the caller owns the sheet until it is placed in a SheetHost.
    return new ReplyComposerSheet(context, QStringLiteral("发送回复"), QStringLiteral("发送"),
                                  std::move(tid), std::move(quotePid),
                                  QStringLiteral("写下你的回复"), std::move(contextLabel),
                                  std::move(contextPreview), allowVideo);
}

void frameSheet(SheetHost& host)
{
    // The frame of a resting sheet, t = 0 and offset 0, so the host has the right shape before the
    // sheet is shown and takes over the frame itself.
    host.setFrame(ReplyComposerSheet::frameFor(0, 0, host.height()));
    host.setBareCard(true);
}

// The result holds a value only when a reply was published; closing the sheet in another way gives
// nullopt.
QCoro::Task<std::optional<ReplyComposerSubmitResult>>
showReplyComposerSheet(AppContext& appContext, QWidget* context, QString contextLabel,
                       std::optional<QString> contextPreview, std::optional<QString> quotePid,
                       QString tid)
{
    auto* host = new SheetHost(context, QStringLiteral("reply-composer-sheet-card"));
    // A click on the barrier does not close it.
    host->setBarrierClick(SheetHost::BarrierClick::nothing);
    host->setAccessibleDescription(QStringLiteral("关闭"));
    host->setDurations(kReplySheetDialogTransitionMs, kReplySheetDialogTransitionMs);
    frameSheet(*host);
    // The builder expects a blank pid for a reply without a quote, so an absent one becomes an
    // empty string.
    auto* sheet = create(appContext, std::move(tid), quotePid.value_or(QString()),
                         std::move(contextLabel), std::move(contextPreview), true);
    // Taken from the widget that opened the sheet, because it has to survive the sheet. It must be
    // set before a send starts, as submit copies it at its beginning.
    sheet->setOuterSnackBars(SnackBarHost::of(context));
    host->addContent(sheet, 1);
    return host->openAndWait().then(
        [](std::optional<QVariant> value) -> std::optional<ReplyComposerSubmitResult> {
            // The host can close with no value or with one of another type; neither counts as a
            // published reply.
            if (value && value->canConvert<ReplyComposerSubmitResult>()) {
                return value->value<ReplyComposerSubmitResult>();
            }
            return std::nullopt;
        });
}

} // namespace replyComposerSheet
