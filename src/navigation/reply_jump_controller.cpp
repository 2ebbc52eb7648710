/*
 * Jumps from a reply's id to the thread page that holds it: a locator service finds the page while
 * a progress bar offers to cancel, then the thread is pushed and any message shown. Each window
 * has one controller, got through forWindow, and it runs one jump at a time. Every open takes a
 * new serial; cancelling, disposing or losing the owner page raises m_serial, which tells the
 * waiting coroutine and the locator that the jump is outdated. Code after a wait must therefore
 * check the controller, the serial and the page before using them.
 */
#include "navigation/reply_jump_controller.h"

#include "navigation/app_navigation_extensions.h"
#include "router/page_stack.h"
#include "router/router.h"
#include "services/thread/reply_page_locator_service.h"
#include "utils/app_context.h"
#include "utils/user_facing_exception.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/common/snack_bar_host.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace {

// The defaults apply when the context has no router, no app context or no settings model.
struct LocateSettings {
    int probeBudget = ReplyJumpController::defaultProbeBudget;
    int cacheMaxEntries = ReplyJumpController::defaultCacheMaxEntries;
    int coarseProbeStride = ReplyJumpController::defaultCoarseProbeStride;
};

AppContext* appContextOf(const QWidget* context)
{
    const Router* router = Router::of(context);
    return router ? router->appContext() : nullptr;
}

LocateSettings settingsOf(AppContext* appContext)
{
    LocateSettings settings;
    if (const AppSettingsViewModel* model =
            appContext ? appContext->tryRead<AppSettingsViewModel>() : nullptr) {
        settings.probeBudget = model->settings().replyLocateTotalProbeBudget();
        settings.cacheMaxEntries = model->settings().replyLocateCacheMaxEntries();
        settings.coarseProbeStride = model->settings().replyLocateCoarseProbeStride();
    }
    return settings;
}

void showMessage(const QWidget* context, const std::optional<QString>& message)
{
    // Returning before the host is touched leaves the current bar up when there is nothing to say.
    if (!message || message->isEmpty()) {
        return;
    }
    if (SnackBarHost* host = SnackBarHost::of(context)) {
        host->hideCurrentSnackBar();
        host->showSnackBar(*message);
    }
}

// The page that shows the context: the view of the innermost navigator's entry that holds it;
// the context itself outside any page.
QWidget* ownerPageOf(QWidget* context)
{
    // Climbs the parents until a widget is itself an entry of the PageStack above it. Starting
    // from the context makes the innermost stack win when stacks are nested.
    for (QWidget* current = context; current; current = current->parentWidget()) {
        const auto* stack = qobject_cast<const PageStack*>(current->parentWidget());
        if (stack && stack->indexOfWidget(current) >= 0) {
            return current;
        }
    }
    return context;
}

void hideSnackBar(const QWidget* context)
{
    if (SnackBarHost* host = SnackBarHost::of(context)) {
        host->hideCurrentSnackBar();
    }
}

} // namespace

ReplyJumpController::ReplyJumpController(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("reply-jump-controller"));
}

ReplyJumpController::~ReplyJumpController()
{
    dispose();
}

ReplyJumpController* ReplyJumpController::forWindow(QWidget* context)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window) {
        return nullptr;
    }
    // The name must equal the one set in the constructor, or each call would add another
    // controller. Only direct children are searched, so one belonging to a nested window is not
    // picked up. The window becomes the parent and owns the controller.
    auto* controller = window->findChild<ReplyJumpController*>(
        QStringLiteral("reply-jump-controller"), Qt::FindDirectChildrenOnly);
    return controller ? controller : new ReplyJumpController(window);
}

void ReplyJumpController::setActive(bool active)
{
    // The signal goes out only on a real change, so repeated calls are harmless to listeners.
    if (m_active != active) {
        m_active = active;
        Q_EMIT activeChanged(active);
    }
}

void ReplyJumpController::showProgressSnackBar(QWidget* context, int serial)
{
    // Cleared before the host is looked up, so that without a host no pointer to an earlier jump's
    // bar remains.
    m_progressHost = nullptr;
    m_progressBar = nullptr;
    SnackBarHost* host = SnackBarHost::of(context);
    if (!host) {
        return;
    }
    host->hideCurrentSnackBar();
    FloatingSnackBarOptions options;
    options.actionLabel = cancelLabel;
    options.showProgress = true;
    // The action may fire after the controller or the view is gone, hence the guarded pointers.
    // The serial keeps a tap on an old bar from cancelling a newer jump.
    options.onAction = [self = QPointer<ReplyJumpController>(this),
                        guard = QPointer<QWidget>(context), serial] {
        if (self && self->m_serial == serial) {
            self->cancel(guard);
        }
    };
    host->showSnackBar(progressText, options, progressDisplayTimeMs);
    m_progressHost = host;
    // Remembered so that hideProgressBar can tell this bar from a later one.
    m_progressBar = host->currentSnackBar();
}

void ReplyJumpController::hideProgressBar()
{
    // Hides the bar only while it is still the one on show, so another message that replaced it
    // meanwhile stays up.
    if (m_progressHost && m_progressBar && m_progressHost->currentSnackBar() == m_progressBar) {
        m_progressHost->hideCurrentSnackBar();
    }
    m_progressHost = nullptr;
    m_progressBar = nullptr;
}

void ReplyJumpController::watchOwner(QWidget* owner, int serial)
{
    stopWatchingOwner();
    if (!owner) {
        return;
    }
    // The controller lives with the window; without this a jump whose page closed would keep
    // its bar up and spend its whole probe budget for nobody.
    m_ownerWatch = connect(owner, &QObject::destroyed, this, [this, serial] {
        // A page that closes after its jump was replaced must not end the newer one. Raising the
        // serial makes the cancel check passed to the locator answer true.
        if (isCurrent(serial)) {
            ++m_serial;
            setActive(false);
            hideProgressBar();
        }
    });
}

void ReplyJumpController::stopWatchingOwner()
{
    // Disconnecting an empty connection does nothing, so this may be called without a watch.
    disconnect(m_ownerWatch);
    m_ownerWatch = {};
}

QCoro::Task<> ReplyJumpController::open(QWidget* context, qint64 pid, qint64 tid)
{
    // Ends a running jump before the new serial is taken, so its coroutine finds itself outdated
    // when it resumes and leaves the new jump's state and bar alone.
    cancel(context);
    const int serial = ++m_serial;
    setActive(true);
    // The coroutine can outlive the controller, so after each wait it goes through this pointer
    // and not through members directly.
    const QPointer<ReplyJumpController> self(this);
    // The tapped view may be dropped while its page stays (floors are built as they scroll).
    const QPointer<QWidget> page(ownerPageOf(context));
    watchOwner(page, serial);
    showProgressSnackBar(context, serial);

    AppContext* appContext = appContextOf(context);
    const LocateSettings settings = settingsOf(appContext);
    ReplyPageLocatorService* locator =
        appContext ? appContext->tryRead<ReplyPageLocatorService>() : nullptr;
    const QString tidText = QString::number(tid);
    const QString pidText = QString::number(pid);

    std::optional<ReplyPageLocateResult> result;
    bool failed = false;
    try {
        if (!locator) {
            // Thrown inside the try so that a missing locator takes the same path as a failed
            // search: one log line and the failure text.
            throw std::logic_error("No reply page locator is available.");
        }
        auto locating =
            locator->locateReplyPage(tidText, pidText, settings.probeBudget,
                                     settings.cacheMaxEntries, settings.coarseProbeStride,
                                     [self, serial] { return !self || !self->isCurrent(serial); });
        result = co_await std::move(locating);
    } catch (...) {
        qWarning().noquote() << "Failed to locate the reply page:"
                             << describeException(std::current_exception());
        // Only noted here, as the message must wait for the check below: a cancelled jump that
        // fails shows nothing.
        failed = true;
    }

    // Must come before any member is touched. An outdated jump leaves without clean-up, because
    // whoever raised the serial has done that or a newer jump now owns the state.
    if (!self || !self->isCurrent(serial)) {
        co_return;
    }
    // The search is over before the push starts, so a later cancel no longer affects this jump,
    // and closing the page does not count as losing its owner.
    setActive(false);
    stopWatchingOwner();
    hideProgressBar();
    if (!page) {
        co_return;
    }
    if (failed) {
        showMessage(page, failureText);
        co_return;
    }
    if (result->shouldNavigate()) {
        try {
            // resolvedPage is read unchecked and relies on shouldNavigate being true only when a
            // page was found.
            auto pushing = AppNavigationExtensions::pushThreadDetail(
                page, tidText, *result->resolvedPage, pidText);
            co_await std::move(pushing);
        } catch (...) {
            qWarning().noquote() << "Failed to open the located reply:"
                                 << describeException(std::current_exception());
        }
        // The page may have been destroyed while the push was awaited, so it is checked again
        // before the message.
        if (!page) {
            co_return;
        }
    }
    showMessage(page, result->message);
}

void ReplyJumpController::cancel(QWidget* context)
{
    // The serial is raised only for a running jump, but the watch and the context's current bar
    // are cleared either way. A null context skips only the bar.
    if (m_active) {
        ++m_serial;
        setActive(false);
    }
    stopWatchingOwner();
    if (context) {
        hideSnackBar(context);
    }
}

// Stops a running jump without touching the snack bar. A repeated call, such as the destructor's
// after an explicit one, finds nothing active and changes nothing.
void ReplyJumpController::dispose()
{
    if (m_active) {
        ++m_serial;
        setActive(false);
    }
    stopWatchingOwner();
}
