#include "navigation/reply_jump_controller.h"

#include "navigation/app_navigation_extensions.h"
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
    if (!message || message->isEmpty()) {
        return;
    }
    if (SnackBarHost* host = SnackBarHost::of(context)) {
        host->hideCurrentSnackBar();
        host->showSnackBar(*message);
    }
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
    auto* controller = window->findChild<ReplyJumpController*>(
        QStringLiteral("reply-jump-controller"), Qt::FindDirectChildrenOnly);
    return controller ? controller : new ReplyJumpController(window);
}

void ReplyJumpController::setActive(bool active)
{
    if (m_active != active) {
        m_active = active;
        Q_EMIT activeChanged(active);
    }
}

void ReplyJumpController::showProgressSnackBar(QWidget* context, int serial)
{
    SnackBarHost* host = SnackBarHost::of(context);
    if (!host) {
        return;
    }
    host->hideCurrentSnackBar();
    FloatingSnackBarOptions options;
    options.actionLabel = cancelLabel;
    options.showProgress = true;
    options.onAction = [self = QPointer<ReplyJumpController>(this),
                        guard = QPointer<QWidget>(context), serial] {
        if (self && self->m_serial == serial) {
            self->cancel(guard);
        }
    };
    host->showSnackBar(progressText, options, progressDisplayTimeMs);
}

QCoro::Task<> ReplyJumpController::open(QWidget* context, qint64 pid, qint64 tid)
{
    cancel(context);
    const int serial = ++m_serial;
    setActive(true);
    const QPointer<ReplyJumpController> self(this);
    const QPointer<QWidget> guard(context);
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
        failed = true;
    }

    if (!self || !self->isCurrent(serial)) {
        co_return;
    }
    setActive(false);
    if (!guard) {
        co_return;
    }
    hideSnackBar(guard);
    if (failed) {
        showMessage(guard, failureText);
        co_return;
    }
    if (result->shouldNavigate()) {
        try {
            auto pushing = AppNavigationExtensions::pushThreadDetail(
                guard, tidText, *result->resolvedPage, pidText);
            co_await std::move(pushing);
        } catch (...) {
            qWarning().noquote() << "Failed to open the located reply:"
                                 << describeException(std::current_exception());
        }
        if (!guard) {
            co_return;
        }
    }
    showMessage(guard, result->message);
}

void ReplyJumpController::cancel(QWidget* context)
{
    if (m_active) {
        ++m_serial;
        setActive(false);
    }
    if (context) {
        hideSnackBar(context);
    }
}

void ReplyJumpController::dispose()
{
    if (m_active) {
        ++m_serial;
        setActive(false);
    }
}
