/*
 * Runs a modal page that crops a picked picture to a square and hands the result to an awaiting
 * caller. The view model loads the picture and writes the crop, while the crop view holds the
 * selection and the rotation until confirming reads them. Each change of the model leads to
 * render, which sets the panel, the buttons and the error text from the model's state. A
 * successful confirm stores the answer and accepts the dialog; leaving any other way finishes it
 * with no answer.
 */
#include "widgets/vote/vote_square_crop_page.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "viewModels/vote/vote_square_crop_view_model.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/dialog_finish_waiter.h"
#include "widgets/common/outlined_card.h"
#include "widgets/common/theme_hook.h"
#include "widgets/common/tonal_icon_button.h"
#include "widgets/vote/square_crop_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kCropPageTitle = QStringLiteral("裁剪投票图片");
const QString kCropUnsupported = QStringLiteral("当前图片暂不支持裁剪。");
const QString kCropLoadFailed = QStringLiteral("图片加载失败，请重新选择。");

// A function-local static is built on first use, so setting the hook does not depend on the order
// in which globals are initialised. It starts empty, which tests as false.
VoteSquareCropPage::AnswerHook& cropAnswerHook()
{
    static VoteSquareCropPage::AnswerHook hook;
    return hook;
}

// A rounded surface under the crop view and under the hints.
class CropPagePanel final : public QWidget {
public:
    explicit CropPagePanel(QWidget* parent = nullptr)
        : QWidget(parent)
    {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintOutlinedCard(painter, rect(), PelorandThemeContext::colorScheme(this), 16);
    }
};

} // namespace

// Suspends until the dialog finishes. The answer travels in a shared optional because the page
// deletes itself on close and may be gone when this coroutine resumes; the optional stays empty
// when the page was rejected.
QCoro::Task<std::optional<PickedComposerImage>>
showVoteSquareCropPage(QWidget* context, PickedComposerImage picked,
                       std::optional<QString> cropFolder)
{
    if (const auto& hook = cropAnswerHook()) {
        co_return hook(picked);
    }
    auto* page = new VoteSquareCropPage(std::move(picked), std::move(cropFolder), context);
    page->setAttribute(Qt::WA_DeleteOnClose);
    auto answer = std::make_shared<std::optional<PickedComposerImage>>();
    // Connected before the page opens, so the answer is copied while the page still exists,
    // whichever way it finishes.
    QObject::connect(page, &QDialog::finished, page, [page, answer] { *answer = page->answer(); });
    page->open();
    co_await DialogFinishWaiter::wait(page);
    co_return *answer;
}

void VoteSquareCropPage::setAnswerHook(AnswerHook hook)
{
    cropAnswerHook() = std::move(hook);
}

// Builds the widgets first, then connects to the model, renders its initial state and only then
// starts loading, so render finds every widget in place and no change during the load is missed.
VoteSquareCropPage::VoteSquareCropPage(PickedComposerImage picked,
                                       std::optional<QString> cropFolder, QWidget* parent)
    : AppDialog(parent)
    , m_viewModel(new VoteSquareCropViewModel(std::move(picked), std::move(cropFolder), this))
{
    setObjectName(QStringLiteral("vote_square_crop_overlay"));
    setWindowTitle(kCropPageTitle);
    card()->setObjectName(QStringLiteral("vote_square_crop_page"));
    cardLayout()->setContentsMargins(8, 8, 8, 16);
    cardLayout()->setSpacing(12);

    auto* back = new TonalIconButton(appIcons::arrowLeft, card());
    m_back = back;
    back->setObjectName(QStringLiteral("vote_square_crop_back_button"));
    back->setToolTip(QStringLiteral("返回"));
    back->setAccessibleName(QStringLiteral("返回"));
    connect(back, &QAbstractButton::clicked, this, &QDialog::reject);
    m_title = new QLabel(kCropPageTitle, card());
    m_title->setTextFormat(Qt::PlainText);
    m_confirm = new QPushButton(QStringLiteral("确认"), card());
    m_confirm->setObjectName(QStringLiteral("vote_square_crop_confirm_button"));
    setButtonVariant(m_confirm, ButtonVariant::text);
    // render empties the button's text while busy; the minimum width keeps it from shrinking
    // around the spinner.
    m_confirm->setMinimumWidth(72);
    // The spinner is a bare child of the button, in no layout, so render has to place it by hand.
    m_confirmSpinner = new CircularSpinner(18, m_confirm);
    m_confirmSpinner->hide();
    connect(m_confirm, &QPushButton::clicked, this, &VoteSquareCropPage::confirmCrop);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    bar->addWidget(back);
    bar->addWidget(m_title, 1);
    bar->addWidget(m_confirm);
    cardLayout()->addLayout(bar);

    auto* panel = new CropPagePanel(card());
    auto* panelLayout = new QVBoxLayout(panel);
    // The one-pixel margin leaves the panel's own painted edge uncovered by the stack.
    panelLayout->setContentsMargins(1, 1, 1, 1);
    m_panelStack = new QStackedWidget(panel);
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    m_loadingSpinner = new CircularSpinner(40, loading);
    loadingLayout->addWidget(m_loadingSpinner, 0, Qt::AlignCenter);
    m_cropView = new SquareCropView;
    m_cropView->setObjectName(QStringLiteral("vote_square_cropper"));
    m_panelMessage = new QLabel;
    m_panelMessage->setObjectName(QStringLiteral("vote_square_crop_message"));
    m_panelMessage->setAlignment(Qt::AlignCenter);
    m_panelMessage->setWordWrap(true);
    // addWidget gives the stack ownership of these parentless widgets. The loading page must be
    // added first, because render selects it by index 0.
    m_panelStack->addWidget(loading);
    m_panelStack->addWidget(m_cropView);
    m_panelStack->addWidget(m_panelMessage);
    panelLayout->addWidget(m_panelStack);
    cardLayout()->addWidget(panel, 1);

    m_hintCard = new CropPagePanel(card());
    auto* hints = new QVBoxLayout(m_hintCard);
    hints->setContentsMargins(16, 14, 16, 12);
    hints->setSpacing(6);
    m_hintSquare = new QLabel(QStringLiteral("图片投票会固定裁成 1:1 正方形。"), m_hintCard);
    m_hintUse =
        new QLabel(QStringLiteral("裁剪后的图片会用于面板预览、草稿保存和最终上传。"), m_hintCard);
    m_error = new QLabel(m_hintCard);
    m_error->setObjectName(QStringLiteral("vote_square_crop_error"));
    m_error->hide();
    for (QLabel* label : {m_hintSquare, m_hintUse, m_error}) {
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        hints->addWidget(label);
    }
    m_rotateLeft = new QPushButton(QStringLiteral("左转"), m_hintCard);
    m_rotateLeft->setObjectName(QStringLiteral("vote_square_crop_rotate_left"));
    m_rotateRight = new QPushButton(QStringLiteral("右转"), m_hintCard);
    m_rotateRight->setObjectName(QStringLiteral("vote_square_crop_rotate_right"));
    m_cancel = new QPushButton(QStringLiteral("取消"), m_hintCard);
    m_cancel->setObjectName(QStringLiteral("vote_square_crop_cancel_button"));
    setButtonVariant(m_rotateLeft, ButtonVariant::tonal);
    setButtonVariant(m_rotateRight, ButtonVariant::tonal);
    setButtonVariant(m_cancel, ButtonVariant::text);
    // Rotation goes straight to the crop view without touching the model, which learns the number
    // of turns only on confirm.
    connect(m_rotateLeft, &QPushButton::clicked, m_cropView, &SquareCropView::rotateLeft);
    connect(m_rotateRight, &QPushButton::clicked, m_cropView, &SquareCropView::rotateRight);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 6, 0, 0);
    buttons->setSpacing(8);
    buttons->addWidget(m_rotateLeft);
    buttons->addWidget(m_rotateRight);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    hints->addLayout(buttons);
    cardLayout()->addWidget(m_hintCard);

    connect(m_viewModel, &ChangeNotifier::changed, this, &VoteSquareCropPage::render);
    followTheme(this, [this] { applyStyle(); });
    render();
    m_viewModel->load();
}

VoteSquareCropPage::~VoteSquareCropPage()
{
    // Runs in the destructor body, while the page's members are still alive and before QObject
    // deletes the children.
    m_viewModel->dispose();
}

void VoteSquareCropPage::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_title->setFont(PelorandThemeContext::font(this, TextRole::titleLarge));
    setTextColor(m_title, scheme.onSurface);
    for (QLabel* label : {m_hintSquare, m_hintUse, m_panelMessage}) {
        label->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
        setTextColor(label, scheme.onSurfaceVariant);
    }
    m_error->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
    setTextColor(m_error, scheme.error);
    // The colour is part of the icon, so a theme change needs new icons and not just a repaint.
    m_rotateLeft->setIcon(appIcons::icon(appIcons::undo, scheme.onSecondaryContainer, 18));
    m_rotateRight->setIcon(appIcons::icon(appIcons::redo, scheme.onSecondaryContainer, 18));
    update();
}

// Sets everything that depends on the model from its current state, so it can run after any
// change, in any order.
void VoteSquareCropPage::render()
{
    const VoteSquareCropViewModel& model = *m_viewModel;
    switch (model.loadState()) {
    case VoteSquareCropViewModel::LoadState::loading:
        m_panelStack->setCurrentIndex(0);
        break;
    case VoteSquareCropViewModel::LoadState::ready:
        // The picture is handed over on the first ready render only; later renders, such as those
        // for the busy state or an error, leave the crop view as the user has adjusted it.
        if (!m_imageShown) {
            m_imageShown = true;
            m_cropView->setImage(model.previewImage(), model.imageSize());
        }
        m_panelStack->setCurrentWidget(m_cropView);
        break;
    case VoteSquareCropViewModel::LoadState::unsupported:
        m_panelMessage->setText(kCropUnsupported);
        m_panelStack->setCurrentWidget(m_panelMessage);
        break;
    case VoteSquareCropViewModel::LoadState::failed:
        m_panelMessage->setText(kCropLoadFailed);
        m_panelStack->setCurrentWidget(m_panelMessage);
        break;
    }
    const bool busy = model.isBusy();
    m_confirm->setEnabled(!busy);
    m_confirm->setText(busy ? QString() : QStringLiteral("确认"));
    m_confirmSpinner->setVisible(busy);
    if (busy) {
        // Centres the spinner in the button: with a 72-wide button and an 18-wide spinner, x is
        // (72 - 18) / 2 = 27.
        m_confirmSpinner->move((m_confirm->width() - m_confirmSpinner->width()) / 2,
                               (m_confirm->height() - m_confirmSpinner->height()) / 2);
    }
    // The casts give the braced list a single element type, which the loop needs to deduce it:
    // m_back is a QAbstractButton pointer, the others are QPushButton pointers.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(m_rotateLeft), static_cast<QAbstractButton*>(m_rotateRight),
          static_cast<QAbstractButton*>(m_cancel), m_back}) {
        button->setEnabled(!busy);
    }
    m_error->setVisible(model.errorText().has_value());
    m_error->setText(model.errorText().value_or(QString()));
}

// Accepting does not pass through here, so a finished confirm can close the page whatever the busy
// state.
void VoteSquareCropPage::reject()
{
    if (m_viewModel->isBusy()) {
        return;
    }
    AppDialog::reject();
}

// Starts the crop as a detached coroutine. The selection and the turns are read now, as arguments,
// so they are those of the moment of the click.
void VoteSquareCropPage::confirmCrop()
{
    if (m_viewModel->isBusy()) {
        return;
    }
    const QPointer<VoteSquareCropPage> self(this);
    // The lambda captures nothing on purpose: the closure dies when confirmCrop returns, while the
    // suspended coroutine lives on. Parameters are copied into the coroutine's frame and stay
    // valid.
    auto run = [](QPointer<VoteSquareCropPage> page, QRect selection, int turns) -> QCoro::Task<> {
        // QCoro tasks start running at once, so the page is still alive here; after the co_await
        // it has to be checked again.
        auto confirming = page->m_viewModel->confirm(selection, turns);
        const std::optional<PickedComposerImage> cropped = co_await std::move(confirming);
        // Without a crop the page stays open and unanswered, so the user can try again or leave.
        if (page && cropped) {
            // Must precede accept, which emits finished, whose handler copies the answer out.
            page->m_answer = cropped;
            page->accept();
        }
    };
    detach(run(self, m_cropView->selectionPixels(), m_cropView->quarterTurns()), this,
           QStringLiteral("crop a poll picture"));
}

QRect VoteSquareCropPage::cardGeometry() const
{
    return rect();
}

// The card fills the whole page, so there is no area around it to dim.
QColor VoteSquareCropPage::barrierColor() const
{
    return Qt::transparent;
}

AppDialog::CardLook VoteSquareCropPage::cardLook() const
{
    return {PelorandThemeContext::colorScheme(this).surface, 0, QColor()};
}
