/*
 * Shows one thread page by switching a stack between a feedback screen, a blank screen and the
 * page body. The constructor starts the load, and after that the view model's changed signal
 * drives the screen through onViewModelChanged(). An intercept message is handled before anything
 * else there and leads away from the page; then come the route and scroll target, and last the
 * choice between feedback and body. One-time messages are taken from the model with consume calls.
 * The page also sizes the image loader's memory cache to its window and trims it on leaving.
 */
#include "pages/thread/thread_page.h"

#include "navigation/app_navigation_extensions.h"
#include "navigation/app_routes.h"
#include "navigation/thread_detail_blocked_navigation_result.h"
#include "pages/thread/thread_page_body.h"
#include "pages/thread/thread_page_route_sync.h"
#include "router/router.h"
#include "services/media/image_loader.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "viewModels/thread/thread_detail_view_model.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/page_scaffold.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/state_panel.h"

#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

// The page number is raised to at least 1, so 0 or -3 opens page 1.
ThreadPage::ThreadPage(AppContext& context, QString tid, int page, std::optional<QString> targetPid,
                       std::optional<QString> onlyEuid, std::optional<QString> onlyPuid,
                       QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_tid(std::move(tid))
    , m_page(std::max(page, 1))
    , m_targetPid(text::trimOrAbsent(targetPid))
    , m_onlyEuid(text::trimOrAbsent(onlyEuid))
    , m_onlyPuid(text::trimOrAbsent(onlyPuid))
    , m_images(context.tryRead<ImageLoader>())
{
    // The check uses the trimmed values and comes before the view model is built from them, so no
    // load has begun when it throws.
    if (m_onlyEuid && m_onlyPuid) {
        throw std::invalid_argument("onlyEuid and onlyPuid are mutually exclusive.");
    }
    setObjectName(QStringLiteral("thread-page"));
    m_viewModel = std::make_unique<ThreadDetailViewModel>(
        context, AppRoutes::parseThreadAuthorIdentity(m_onlyEuid, m_onlyPuid), m_page, m_targetPid,
        m_tid);

    m_stack = new QStackedLayout(this);
    m_feedback = new PageScaffold(PageScaffold::Frame::feedback, QString(), this);
    m_feedback->setObjectName(QStringLiteral("thread-page-feedback"));
    m_state = new StatePanel;
    m_state->setObjectName(QStringLiteral("thread-page-state"));
    m_state->titleLabel()->setObjectName(QStringLiteral("thread-page-state-message"));
    m_state->setMinimumWidth(280);
    m_feedback->setBody(m_state);
    m_blank = new QWidget(this);
    m_blank->setObjectName(QStringLiteral("thread-page-blank"));
    m_body = new ThreadPageBody(context, *m_viewModel, this);
    m_stack->addWidget(m_feedback);
    m_stack->addWidget(m_blank);
    m_stack->addWidget(m_body);
    m_routeSync = new ThreadPageRouteSync(this, *m_viewModel);

    connect(m_feedback, &PageScaffold::backRequested, this, &ThreadPage::handleBack);
    connect(m_body, &ThreadPageBody::backRequested, this, &ThreadPage::handleBack);
    connect(m_state, &StatePanel::actionTriggered, this, [this] {
        detach(m_viewModel->refresh(), this, QStringLiteral("reload a thread page"));
    });
    // The connection and the spinner come before loadInitial(). A load that reports at once is
    // then still noticed, and its outcome is not covered by the spinner afterwards.
    connect(m_viewModel.get(), &ChangeNotifier::changed, this, &ThreadPage::onViewModelChanged);

    showFeedback(false);
    detach(m_viewModel->loadInitial(), this, QStringLiteral("load a thread page"));
}

ThreadPage::~ThreadPage()
{
    // The body reads the view model while it goes; late loads change nothing after this.
    m_viewModel->dispose();
    // As a child, the body would otherwise be deleted by QWidget only after m_viewModel is gone.
    delete m_body;
    // The pictures of this page are no longer held: what the cache keeps of them goes now.
    if (m_images) {
        m_images->trimMemoryCache();
    }
}

void ThreadPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitImageCacheToWindow();
}

void ThreadPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitImageCacheToWindow();
}

// A hidden page leaves the limit alone, since the loader comes from the context and is not this
// page's own. showEvent() catches up on sizes missed meanwhile. The device pixel ratio is passed
// along because the window size is in logical pixels.
void ThreadPage::fitImageCacheToWindow()
{
    if (m_images && isVisible()) {
        m_images->setMemoryCacheLimit(
            ImageLoader::memoryCacheLimitForWindow(window()->size(), devicePixelRatioF()));
    }
}

void ThreadPage::onViewModelChanged()
{
    ThreadDetailViewModel& model = *m_viewModel;
    // The blank screen takes the place of spinner or content at once. Leaving waits for the event
    // loop, because a pop can destroy this page while the view model is still in the middle of its
    // signal. The text is copied into the callback since the local message ends with this call.
    if (const std::optional<QString> message = model.consumeInterceptMessage()) {
        m_stack->setCurrentWidget(m_blank);
        QTimer::singleShot(0, this, [this, text = *message] { showBlockedMessage(text); });
        return;
    }
    m_routeSync->sync();
    // The scroll helper gets the target before the body is rebuilt below.
    m_body->scrollAids().takeTarget(model.consumeTargetPid());
    m_body->scrollAids().pageChanged();
    m_body->scrollAids().scheduleQuickActionSync();

    // Without a detail there is nothing to build: an error state shows the retry screen, any other
    // state the spinner.
    if (!model.detail()) {
        showFeedback(model.state() == ThreadDetailState::error);
        return;
    }
    if (m_stack->currentWidget() != m_body) {
        // The stack sizes only the widget it shows: the body gets its size before it builds,
        // so that the page is not built for one width and then again for the real one.
        m_body->setGeometry(m_stack->geometry().isValid() ? m_stack->geometry() : rect());
    }
    // The body is rebuilt while still behind the other screen, so what appears on the switch is
    // the finished page.
    m_body->rebuild();
    if (m_stack->currentWidget() != m_body) {
        m_stack->setCurrentWidget(m_body);
    }
    // A later load that failed keeps the page shown; the reader is told once.
    if (const std::optional<QString> failure = model.consumeLoadFailureMessage()) {
        // This point is reached only with a detail present, so a failed first load uses the error
        // screen instead. An empty message is replaced by a general one.
        showFloatingSnackBar(m_body, failure->isEmpty() ? QStringLiteral("加载失败") : *failure);
    }
}

// One panel serves both screens, so each branch sets the busy flag, title and action, and none of
// these is left over from the previous state.
void ThreadPage::showFeedback(bool failed)
{
    if (failed) {
        m_state->setBusy(false);
        m_state->setIcon({appIcons::alertCircleOutline, &ColorScheme::error});
        const std::optional<QString>& error = m_viewModel->errorMessage();
        // The model's error text is used when there is one; an absent or empty text falls back to
        // the general sentence.
        m_state->setTitle(error && !error->isEmpty() ? *error : QStringLiteral("加载失败"));
        m_state->setAction(QStringLiteral("重试"), appIcons::refresh, ButtonVariant::filled);
        m_state->actionButton()->setObjectName(QStringLiteral("thread-page-retry-button"));
    } else {
        m_state->setBusy(true);
        m_state->setTitle(QString());
        m_state->setAction(QString());
    }
    m_feedback->setObjectName(failed ? QStringLiteral("thread-page-error")
                                     : QStringLiteral("thread-page-loading"));
    m_stack->setCurrentWidget(m_feedback);
}

void ThreadPage::showBlockedMessage(const QString& message)
{
    const Router* router = Router::of(this);
    // Popping needs a page underneath and this page on top, as another page may have been opened
    // since the call was scheduled. The message travels as the navigation result, to be shown by
    // whoever receives it.
    if (router && router->canPop() && router->isTopPage(this)) {
        AppNavigationExtensions::popOrGoThreadList(
            this, QVariant::fromValue(ThreadDetailBlockedNavigationResult{message}));
        return;
    }
    // When the page cannot be popped it stays on its blank screen and the message goes to the
    // snack bar, replacing the one shown there. Without a host the message is dropped.
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->hideCurrentSnackBar();
        showFloatingSnackBarWithMessenger(host, message);
    }
}

// Serves the back request of both the feedback screen and the body, and leaves without a result,
// unlike the blocked case.
void ThreadPage::handleBack()
{
    AppNavigationExtensions::popOrGoThreadList(this);
}
