/*
 * Runs the publish options dialog, from the awaited call that opens it to the optional answer it
 * returns. Choices in the two selectors go into a working copy, which becomes the answer only when
 * done is called with Accepted. The backdrop is captured before the dialog is shown, showEvent
 * starts the entry animation, and done puts off the real closing until the exit animation ends.
 * One progress value drives the backdrop's opacity together with the content's fade and scale. A
 * tap on the link hides the dialog for the length of a task without finishing it.
 */
#include "widgets/composer/publish/thread_publish_options_dialog.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "utils/gaussian_blur.h"
#include "widgets/common/dialog_finish_waiter.h"
#include "widgets/common/theme_hook.h"
#include "widgets/common/tonal_icon_button.h"
#include "widgets/composer/publish/destination_selector.h"
#include "widgets/composer/publish/visibility_selector.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

constexpr double kBackdropSigma = 18;
constexpr double kScrimTopOpacity = 0.22;
constexpr double kScrimBottomOpacity = 0.30;
constexpr double kEnterScale = 0.97;
constexpr int kContentMargin = 24;
constexpr int kButtonMinHeight = 54;

// The one hook that setAnswerHook writes and showThreadPublishOptionsDialog reads. While it is
// empty, a real dialog opens.
ThreadPublishOptionsDialog::AnswerHook& publishOptionsAnswerHook()
{
    static ThreadPublishOptionsDialog::AnswerHook hook;
    return hook;
}

// Draws the content faded and scaled about its centre while the dialog comes and goes.
class PublishOptionsScaleFade final : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
        // The size is in logical units: on a screen with a pixel ratio of 2, a pixmap 1840 pixels
        // wide gives a box 920 wide.
        const QRectF box(offset, content.deviceIndependentSize());
        // Progress 0 gives a scale of 0.97, 0.5 gives 0.985 and 1 gives full size.
        const double scale = kEnterScale + (1 - kEnterScale) * m_progress;
        painter->save();
        painter->setOpacity(painter->opacity() * m_progress);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Moves the centre to the origin, scales, and moves it back. Scaling alone would pull the
        // content towards the painter's origin.
        painter->translate(box.center());
        painter->scale(scale, scale);
        painter->translate(-box.center());
        painter->drawPixmap(offset, content);
        painter->restore();
    }

private:
    double m_progress = 0;
};

// Runs the page's answer to the link, keeping the callable (and what it captured) alive
// until its task ends, even when the dialog goes first.
QCoro::Task<> runTheaterExplanationTap(std::shared_ptr<std::function<QCoro::Task<>()>> onTap)
{
    auto opening = (*onTap)();
    co_await std::move(opening);
}

} // namespace

QCoro::Task<std::optional<ThreadPublishOptions>>
showThreadPublishOptionsDialog(QWidget* context, QString actionLabel, ThreadPublishOptions options,
                               std::function<QCoro::Task<>()> onTheaterExplanationLinkTap)
{
    if (const auto& hook = publishOptionsAnswerHook()) {
        co_return hook(actionLabel, options);
    }
    auto* dialog = new ThreadPublishOptionsDialog(options, actionLabel, context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on closing, so the answer lives in shared storage that this
    // coroutine can still read afterwards. It stays empty if the dialog never emits finished.
    auto answer = std::make_shared<std::optional<ThreadPublishOptions>>();
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, answer] { *answer = dialog->answer(); });
    // Without a callable nothing is connected here, and a tap on the link has no effect.
    if (onTheaterExplanationLinkTap) {
        auto onTap = std::make_shared<std::function<QCoro::Task<>()>>(
            std::move(onTheaterExplanationLinkTap));
        QObject::connect(dialog, &ThreadPublishOptionsDialog::theaterExplanationLinkTapped, dialog,
                         [dialog, onTap] {
                             // Each tap gives its task a share of the callable, since the lambda's
                             // own share goes away with the dialog.
                             detach(dialog->stepAsideWhile(runTheaterExplanationTap(onTap)), dialog,
                                    QStringLiteral("open the theater explanation"));
                         });
    }
    dialog->open();
    co_await DialogFinishWaiter::wait(dialog);
    co_return *answer;
}

void ThreadPublishOptionsDialog::setAnswerHook(AnswerHook hook)
{
    // Setting an empty function brings the real dialog back.
    publishOptionsAnswerHook() = std::move(hook);
}

QString ThreadPublishOptionsDialog::confirmLabel(const QString& actionLabel,
                                                 ThreadPublishDestination destination)
{
    return actionLabel + QStringLiteral("到") +
           (destination == ThreadPublishDestination::theater ? QStringLiteral("剧场")
                                                             : QStringLiteral("主版"));
}

ThreadPublishOptionsDialog::ThreadPublishOptionsDialog(const ThreadPublishOptions& initial,
                                                       const QString& actionLabel, QWidget* parent)
    : AppDialog(parent)
    , m_options(initial)
    , m_actionLabel(actionLabel)
    , m_transition(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("thread_publish_options_overlay"));
    setWindowTitle(QStringLiteral("选择发送位置"));
    card()->setObjectName(QStringLiteral("thread_publish_options_dialog"));
    cardLayout()->setContentsMargins(0, 0, 0, 0);
    cardLayout()->setSpacing(18);

    m_title = new QLabel(QStringLiteral("选择发送位置"), card());
    m_title->setObjectName(QStringLiteral("thread_publish_options_title"));
    m_title->setTextFormat(Qt::PlainText);
    auto* close = new TonalIconButton(appIcons::close, card());
    close->setObjectName(QStringLiteral("thread_publish_close_button"));
    close->setToolTip(QStringLiteral("关闭发送选项"));
    close->setAccessibleName(QStringLiteral("关闭发送选项"));
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 0, 0);
    header->addWidget(m_title, 1);
    header->addWidget(close);

    m_destinations = new DestinationSelector(initial.destination, card());
    // The selectors only report a tap. The choose methods store it and then set the selector, so
    // the marked option and the working copy change together.
    connect(m_destinations, &DestinationSelector::destinationChosen, this,
            &ThreadPublishOptionsDialog::chooseDestination);
    connect(m_destinations, &DestinationSelector::theaterExplanationLinkTapped, this,
            &ThreadPublishOptionsDialog::theaterExplanationLinkTapped);
    m_visibility = new VisibilitySelector(initial.visibility, card());
    connect(m_visibility, &VisibilitySelector::visibilityChosen, this,
            &ThreadPublishOptionsDialog::chooseVisibility);

    m_cancel = new QPushButton(QStringLiteral("取消"), card());
    m_cancel->setObjectName(QStringLiteral("thread_publish_cancel_button"));
    setButtonVariant(m_cancel, ButtonVariant::outlined);
    m_confirm = new QPushButton(confirmLabel(actionLabel, initial.destination), card());
    m_confirm->setObjectName(QStringLiteral("thread_publish_confirm_button"));
    setButtonVariant(m_confirm, ButtonVariant::filled);
    m_confirm->setDefault(true);
    // reject and accept both end in done, which decides whether there is an answer.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    for (QPushButton* button : {m_cancel, m_confirm}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(kButtonMinHeight);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }

    cardLayout()->addLayout(header);
    cardLayout()->addWidget(m_destinations, 1);
    cardLayout()->addWidget(m_visibility);
    cardLayout()->addLayout(buttons);

    m_transition->setDuration(transitionMs);
    // The animation itself runs evenly from 0 to 1 in both directions; transition turns that into
    // the eased progress.
    m_transition->setStartValue(0.0);
    m_transition->setEndValue(1.0);
    followTheme(this, [this] { applyStyle(); });
}

void ThreadPublishOptionsDialog::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QFont title = PelorandThemeContext::font(this, TextRole::headlineSmall);
    title.setWeight(QFont::ExtraBold);
    m_title->setFont(title);
    setTextColor(m_title, scheme.onSurface);
    m_confirm->setIcon(appIcons::icon(appIcons::send, scheme.onPrimary, 18));
    // "取消" stands over the darkened, blurred page: a surface of its own keeps it readable.
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; } "
                                           "QPushButton:hover { background-color: %2; } "
                                           "QPushButton:pressed { background-color: %2; }")
                                .arg(scheme.surfaceContainerHigh.name(QColor::HexArgb),
                                     scheme.surfaceContainerHighest.name(QColor::HexArgb)));
    update();
}

void ThreadPublishOptionsDialog::chooseDestination(ThreadPublishDestination destination)
{
    // The working copy, the marked card and the confirm button's label must agree, so all three
    // are updated here.
    m_options = m_options.copyWith(destination, std::nullopt);
    m_destinations->setDestination(destination);
    m_confirm->setText(confirmLabel(m_actionLabel, destination));
}

void ThreadPublishOptionsDialog::chooseVisibility(ThreadPublishVisibility visibility)
{
    m_options = m_options.copyWith(std::nullopt, visibility);
    m_visibility->setVisibility(visibility);
}

QRect ThreadPublishOptionsDialog::cardGeometry() const
{
    // A window 1200 wide gives min(920, 1152) = 920, placed at x = 140; one 600 wide gives 552 at
    // x = 24. The outer max keeps the width from going negative in a window narrower than both
    // margins.
    const int contentWidth = std::max(0, std::min(maxContentWidth, width() - 2 * kContentMargin));
    return {(width() - contentWidth) / 2, kContentMargin, contentWidth,
            std::max(0, height() - 2 * kContentMargin)};
}

QColor ThreadPublishOptionsDialog::barrierColor() const
{
    // paintEvent draws the scrim itself, so the barrier gets no colour of its own.
    return Qt::transparent;
}

void ThreadPublishOptionsDialog::open()
{
    // The copy has to be taken before the dialog is shown, or the dialog would be in its own
    // backdrop.
    captureBackdrop();
    // m_progress starts at 1. Left there, the entry animation would begin at its end and nothing
    // would fade in.
    setTransitionProgress(0);
    AppDialog::open();
}

void ThreadPublishOptionsDialog::captureBackdrop()
{
    // As a separate window, or without a parent, the dialog covers nothing it could copy.
    // m_backdrop then stays null.
    QWidget* covered = isWindow() ? nullptr : parentWidget();
    if (!covered) {
        return;
    }
    // One copy of the window as it is now, blurred once off the UI thread (a large window
    // takes longer than a frame); frames only draw it. Until it is ready the scrim lies over
    // the window itself.
    const QImage shot = covered->grab().toImage();
    // The blur works on image pixels, so the sigma grows with the pixel ratio: at 2 it is 36,
    // which looks the same as 18 at a ratio of 1.
    const double sigma = kBackdropSigma * shot.devicePixelRatio();
    auto* blurring = new QFutureWatcher<QImage>(this);
    // Connected before setFuture, so that a quick result cannot finish unnoticed. The watcher is a
    // child of the dialog, so no result is delivered once the dialog is gone.
    connect(blurring, &QFutureWatcher<QImage>::finished, this, [this, blurring] {
        m_backdrop = QPixmap::fromImage(blurring->result());
        blurring->deleteLater();
        update();
    });
    // The task holds its own copies of the image and the sigma and touches nothing of the dialog,
    // so it may end after it.
    blurring->setFuture(QtConcurrent::run([shot, sigma] { return gaussianBlurred(shot, sigma); }));
}

void ThreadPublishOptionsDialog::showEvent(QShowEvent* event)
{
    AppDialog::showEvent(event);
    // Runs on every show, which includes the return in stepAsideWhile, not just after open.
    transition(true, {});
}

void ThreadPublishOptionsDialog::done(int result)
{
    // A second close during the exit animation is ignored, so the first result stands.
    if (m_leaving) {
        return;
    }
    m_leaving = true;
    if (result == QDialog::Accepted) {
        // Set before the base class's done, because the finished handler copies the answer.
        m_answer = m_options;
    }
    // A hidden dialog, such as one that has stepped aside, has nothing to animate and closes at
    // once.
    if (!isVisible()) {
        AppDialog::done(result);
        return;
    }
    transition(false, [this, result] { AppDialog::done(result); });
}

QCoro::Task<> ThreadPublishOptionsDialog::stepAsideWhile(QCoro::Task<> task)
{
    // The dialog may be deleted while the task runs. After the co_await, members are reached only
    // through this pointer, once it has been checked.
    const QPointer<ThreadPublishOptionsDialog> self(this);
    // Hiding does not go through done, so m_leaving and m_answer stay as they are.
    hide();
    try {
        // A failure is logged and goes no further, so the dialog comes back in that case too.
        co_await std::move(task);
    } catch (...) {
        qWarning().noquote() << "Failed to open the theater explanation:"
                             << describeException(std::current_exception());
    }
    if (self && !self->m_leaving) {
        // Reset before show, because showEvent starts the entry from the present progress. Calling
        // show and not open means that no new backdrop is captured.
        self->setTransitionProgress(0);
        self->show();
    }
}

void ThreadPublishOptionsDialog::transition(bool entering, std::function<void()> then)
{
    m_transition->stop();
    // Drops the handlers of the previous run. They hold a pointer to the old effect, which
    // setGraphicsEffect deletes below, and perhaps a closing step that must not run again.
    m_transition->disconnect(this);
    auto* effect = new PublishOptionsScaleFade(card());
    card()->setGraphicsEffect(effect);
    // The entry starts from the present progress. If that is already 1, the eased value stays at 1
    // and nothing moves.
    const double from = entering ? m_progress : 1.0;
    connect(m_transition, &QVariantAnimation::valueChanged, this,
            [this, effect, entering, from](const QVariant& value) {
                // Halfway through, t = 0.5: an entry from 0 has reached 1 - 0.125 = 0.875, while
                // an exit is down to 0.125.
                const double t = value.toDouble();
                // Ease-out cubic on the way in; ease-in cubic, run backwards, on the way out.
                const double eased =
                    entering ? from + (1 - from) * (1 - std::pow(1 - t, 3)) : std::pow(1 - t, 3);
                setTransitionProgress(eased);
                effect->setProgress(eased);
            });
    connect(m_transition, &QVariantAnimation::finished, this, [this, entering, then] {
        if (entering) {
            // At rest the content is drawn directly, not through a pixmap. On the way out the
            // effect stays, which keeps the content invisible until the dialog has closed.
            card()->setGraphicsEffect(nullptr);
        }
        if (then) {
            then();
        }
    });
    // A new effect has progress 0, so on the way out a repaint before the first step would show no
    // content.
    effect->setProgress(entering ? m_progress : 1.0);
    m_transition->start();
}

void ThreadPublishOptionsDialog::setTransitionProgress(double progress)
{
    m_progress = progress;
    update();
}

void ThreadPublishOptionsDialog::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    // Applies to the backdrop and the scrim alike: at progress 0.5, the scrim's top edge is 0.22 ×
    // 0.5 = 0.11 opaque.
    painter.setOpacity(m_progress);
    if (!m_backdrop.isNull()) {
        // Drawn into the whole rectangle, so after a resize the old copy is stretched to fit.
        painter.drawPixmap(rect(), m_backdrop);
    } else if (isWindow()) {
        // A separate window has no page beneath it to show through, so it gets a plain surface
        // under the scrim.
        painter.fillRect(rect(), scheme.surface);
    }
    const QColor scrim = scheme.scrim.isValid() ? scheme.scrim : QColor(Qt::black);
    QLinearGradient gradient(0, 0, 0, height());
    QColor top = scrim;
    top.setAlphaF(float(kScrimTopOpacity));
    QColor bottom = scrim;
    bottom.setAlphaF(float(kScrimBottomOpacity));
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(rect(), gradient);
}
