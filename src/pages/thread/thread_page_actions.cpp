#include "pages/thread/thread_page_actions.h"

#include "navigation/app_navigation_extensions.h"
#include "navigation/auth_navigation_guard.h"
#include "network/app_http_client.h"
#include "services/thread/thread_collect_action_service.h"
#include "services/thread/thread_collect_status_service.h"
#include "services/thread/thread_recommend_action_service.h"
#include "services/thread/thread_report_service.h"
#include "userdata/thread_recommend_status_store.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/single_line_text.h"
#include "utils/text_rules.h"
#include "utils/user_facing_exception.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/thread/thread_detail_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/thread/thread_report_reason_sheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

namespace {

// Longest forum message shown in a snack bar.
constexpr qsizetype kMessageLength = 200;

const QString kFavoriteFailed = QStringLiteral("收藏失败，请稍后重试。");
const QString kUnfavoriteFailed = QStringLiteral("取消收藏失败，请稍后重试。");
const QString kRecommendFailed = QStringLiteral("推荐失败，请稍后重试。");
const QString kCancelRecommendFailed = QStringLiteral("取消推荐失败，请稍后重试。");
const QString kDislikeFailed = QStringLiteral("点踩失败，请稍后重试。");
const QString kProbeFailed = QStringLiteral("推荐状态探测失败，请稍后重试。");
const QString kReportFailed = QStringLiteral("举报失败，请稍后重试。");

QString orDefault(const QString& message, const QString& fallback)
{
    const QString trimmed = text::trimmed(message);
    return trimmed.isEmpty() ? fallback : trimmed;
}

void logFailure(const char* action)
{
    qWarning().noquote() << QStringLiteral("Failed to %1:").arg(QLatin1String(action))
                         << describeException(std::current_exception());
}

} // namespace

ThreadPageActions::ThreadPageActions(AppContext& context, ThreadDetailViewModel& viewModel,
                                     QWidget* page)
    : QObject(page)
    , m_context(context)
    , m_viewModel(viewModel)
    , m_page(page)
{
    // Signing in or out changes what the bar offers, and may allow the automatic probe.
    if (auto* identity = m_context.tryRead<CurrentUserIdentityController>()) {
        connect(identity, &ChangeNotifier::changed, this, [this] {
            if (m_viewModel.detail()) {
                sync();
            }
            Q_EMIT changed();
        });
    }
    if (auto* settings = m_context.tryRead<AppSettingsViewModel>()) {
        connect(settings, &ChangeNotifier::changed, this, &ThreadPageActions::changed);
    }
}

ThreadPageActions::~ThreadPageActions() = default;

QString ThreadPageActions::trackedTid() const
{
    return text::trimmed(m_viewModel.tid());
}

bool ThreadPageActions::autoProbeRecommend() const
{
    const auto* settings = m_context.tryRead<AppSettingsViewModel>();
    return settings && settings->settings().autoProbeThreadRecommendStatus();
}

bool ThreadPageActions::isSignedIn() const
{
    const auto* identity = m_context.tryRead<CurrentUserIdentityController>();
    return identity && identity->isAuthenticated();
}

QString ThreadPageActions::actorKey() const
{
    const auto* identity = m_context.tryRead<CurrentUserIdentityController>();
    if (!identity || !identity->isAuthenticated()) {
        return {};
    }
    return identity->currentActorKey().value_or(QStringLiteral("signed-in"));
}

bool ThreadPageActions::isOwnThread() const
{
    const auto* identity = m_context.tryRead<CurrentUserIdentityController>();
    const std::optional<ThreadDetail>& detail = m_viewModel.detail();
    if (!identity || !detail) {
        return false;
    }
    const QString puid = text::trimmed(identity->identity().puid.value_or(QString()));
    return !puid.isEmpty() && puid == text::trimmed(detail->thread.meta.author.puid);
}

QString ThreadPageActions::reportSuccessMessage(const QString& message)
{
    const QString trimmed = text::trimmed(message);
    return trimmed.isEmpty() || trimmed == QStringLiteral("成功") ? QStringLiteral("举报成功")
                                                                  : trimmed;
}

void ThreadPageActions::showMessage(const QString& message)
{
    if (m_page) {
        showFloatingSnackBar(m_page, text::singleLine(message, kMessageLength));
    }
}

void ThreadPageActions::setRecommendState(ThreadRecommendState state)
{
    if (state == m_recommendState) {
        return;
    }
    m_recommendState = state;
    Q_EMIT changed();
}

void ThreadPageActions::sync()
{
    const QString tid = trackedTid();
    bool reset = false;
    const QString actor = actorKey();
    if (m_favoriteTid != tid || (!m_favoriteBusy && m_favoriteActor != actor)) {
        m_favoriteTid = tid;
        m_favoriteActor = actor;
        m_favorited.reset();
        m_favoriteBusy = false;
        m_collectProbeScheduled = false;
        reset = true;
    }
    if (m_recommendTid != tid) {
        m_recommendTid = tid;
        m_recommendProbeScheduled = false;
        m_recommendState = ThreadRecommendState::unknown;
        m_recommendHydrated = false;
        reset = true;
        detach(readStoredRecommendState(tid), this,
               QStringLiteral("read a thread's recommend state"));
    }
    scheduleCollectProbe();
    scheduleRecommendProbe();
    if (reset) {
        Q_EMIT changed();
    }
}

// Favourite ----------------------------------------------------------------------------------

void ThreadPageActions::scheduleCollectProbe()
{
    const QString tid = trackedTid();
    if (m_collectProbeScheduled || m_favoriteTid != tid || m_favorited || m_favoriteBusy ||
        !text::isDigitsOnly(tid)) {
        return;
    }
    m_collectProbeScheduled = true;
    QTimer::singleShot(0, this, [this, tid] {
        if (tid == trackedTid() && m_favoriteTid == tid && !m_favorited && !m_favoriteBusy) {
            detach(probeCollectStatus(tid), this, QStringLiteral("load a favourite status"));
        }
    });
}

QCoro::Task<> ThreadPageActions::probeCollectStatus(QString tid)
{
    auto* service = m_context.tryRead<ThreadCollectStatusService>();
    if (!service || m_favoriteBusy || tid != m_favoriteTid) {
        co_return;
    }
    QPointer<ThreadPageActions> self(this);
    const QString actor = m_favoriteActor;
    m_favoriteBusy = true;
    Q_EMIT changed();
    std::optional<Result<bool>> result;
    try {
        result = co_await service->getThreadCollectStatus(tid);
    } catch (...) {
        logFailure("load a favourite status");
    }
    if (!self || tid != m_favoriteTid) {
        co_return;
    }
    m_favoriteBusy = false;
    if (result && result->isSuccess() && actor == actorKey()) {
        m_favorited = result->data();
    }
    Q_EMIT changed();
}

void ThreadPageActions::handleFavoriteTap()
{
    const QString tid = trackedTid();
    if (m_favoriteBusy || m_favoriteTid != tid) {
        return;
    }
    if (!isSignedIn()) {
        showMessage(QStringLiteral("请先登录后再收藏"));
        return;
    }
    detach(runFavorite(tid), this, QStringLiteral("change a favourite"));
}

QCoro::Task<> ThreadPageActions::runFavorite(QString tid)
{
    QPointer<ThreadPageActions> self(this);
    const std::optional<bool> previous = m_favorited;
    const bool wasFavorite = previous == true;
    m_favoriteBusy = true;
    m_favorited = !wasFavorite;
    Q_EMIT changed();

    ThreadCollectActionResult result;
    auto* service = m_context.tryRead<ThreadCollectActionService>();
    try {
        if (service && text::isDigitsOnly(tid)) {
            // One co_await per statement: a co_await inside ?: is miscompiled by some
            // compilers.
            if (wasFavorite) {
                result = co_await service->uncollectThread(tid);
            } else {
                result = co_await service->collectThread(tid);
            }
        }
    } catch (...) {
        logFailure("change a favourite");
        result = {};
    }
    if (!self || tid != m_favoriteTid) {
        co_return;
    }
    m_favoriteBusy = false;
    if (result.status == ThreadCollectActionStatus::success) {
        Q_EMIT changed();
        co_return;
    }
    m_favorited = previous;
    Q_EMIT changed();
    showMessage(orDefault(result.message.value_or(QString()),
                          wasFavorite ? kUnfavoriteFailed : kFavoriteFailed));
}

// Recommend ----------------------------------------------------------------------------------

QCoro::Task<> ThreadPageActions::readStoredRecommendState(QString tid)
{
    QPointer<ThreadPageActions> self(this);
    std::optional<ThreadRecommendStatusSnapshot> snapshot;
    try {
        if (m_storedStateReader) {
            snapshot = co_await m_storedStateReader(tid);
        } else if (auto* store = m_context.tryRead<ThreadRecommendStatusStore>()) {
            snapshot = co_await store->read(tid);
        }
    } catch (...) {
        logFailure("read a thread's recommend state");
    }
    if (!self || tid != m_recommendTid) {
        co_return;
    }
    m_recommendHydrated = true;
    // Only an unknown state takes the stored one: a request that started meanwhile, or its
    // answer, knows better.
    if (m_recommendState == ThreadRecommendState::unknown && snapshot &&
        (snapshot->state == ThreadRecommendState::recommended ||
         snapshot->state == ThreadRecommendState::notRecommended)) {
        setRecommendState(snapshot->state);
    }
    scheduleRecommendProbe();
}

QCoro::Task<> ThreadPageActions::storeRecommendState(ThreadRecommendState state, QString tid)
{
    if (auto* store = m_context.tryRead<ThreadRecommendStatusStore>()) {
        try {
            co_await store->write(state, tid);
        } catch (...) {
            logFailure("store a thread's recommend state");
        }
    }
}

void ThreadPageActions::scheduleRecommendProbe()
{
    const QString tid = trackedTid();
    if (m_recommendProbeScheduled || !m_recommendHydrated || m_recommendTid != tid ||
        m_recommendState != ThreadRecommendState::unknown || !autoProbeRecommend() ||
        !isSignedIn() || !text::isDigitsOnly(tid)) {
        return;
    }
    m_recommendProbeScheduled = true;
    QTimer::singleShot(0, this, [this, tid] {
        if (tid == trackedTid() && m_recommendTid == tid &&
            m_recommendState == ThreadRecommendState::unknown) {
            detach(runRecommendProbe(tid, true), this,
                   QStringLiteral("probe a thread's recommend state"));
        }
    });
}

void ThreadPageActions::handleRecommendTap()
{
    if (!isSignedIn()) {
        showMessage(QStringLiteral("请先登录后再推荐"));
        return;
    }
    if (m_recommendState == ThreadRecommendState::checking || m_recommendTid != trackedTid()) {
        return;
    }
    detach(runRecommend(trackedTid()), this, QStringLiteral("recommend a thread"));
}

QCoro::Task<> ThreadPageActions::runRecommend(QString tid)
{
    QPointer<ThreadPageActions> self(this);
    const ThreadRecommendState previous = m_recommendState;
    const bool wasRecommended = previous == ThreadRecommendState::recommended;
    setRecommendState(ThreadRecommendState::checking);

    ThreadRecommendActionResult result;
    auto* service = m_context.tryRead<ThreadRecommendActionService>();
    try {
        if (service && text::isDigitsOnly(tid)) {
            if (wasRecommended) {
                result = co_await service->cancelRecommend(tid);
            } else {
                result = co_await service->recommend(tid);
            }
        }
    } catch (...) {
        logFailure("recommend a thread");
        result = {};
    }
    if (!self || tid != m_recommendTid) {
        co_return;
    }
    if (result.status == ThreadRecommendActionStatus::failure) {
        setRecommendState(previous);
        showMessage(
            orDefault(result.message, wasRecommended ? kCancelRecommendFailed : kRecommendFailed));
        co_return;
    }
    const ThreadRecommendState settled =
        wasRecommended ? ThreadRecommendState::notRecommended : ThreadRecommendState::recommended;
    setRecommendState(settled);
    co_await storeRecommendState(settled, tid);
    if (self && result.status == ThreadRecommendActionStatus::duplicate &&
        !text::trimmed(result.message).isEmpty()) {
        showMessage(text::trimmed(result.message));
    }
}

void ThreadPageActions::handleRecommendProbeTap()
{
    detach(runRecommendProbe(trackedTid(), false), this,
           QStringLiteral("probe a thread's recommend state"));
}

QCoro::Task<> ThreadPageActions::runRecommendProbe(QString tid, bool silent)
{
    if (!isSignedIn()) {
        if (!silent) {
            showMessage(QStringLiteral("请先登录后再探测推荐状态"));
        }
        co_return;
    }
    if (m_recommendState == ThreadRecommendState::checking || tid != m_recommendTid) {
        co_return;
    }
    QPointer<ThreadPageActions> self(this);
    const ThreadRecommendState previous = m_recommendState;
    setRecommendState(ThreadRecommendState::checking);
    const auto say = [self, silent](const QString& message) {
        if (self && !silent) {
            self->showMessage(message);
        }
    };

    auto* service = m_context.tryRead<ThreadRecommendActionService>();
    ThreadRecommendActionResult first;
    try {
        if (service && text::isDigitsOnly(tid)) {
            first = co_await service->recommend(tid);
        }
    } catch (...) {
        logFailure("probe a thread's recommend state");
        first = {};
    }
    if (!self || tid != m_recommendTid) {
        co_return;
    }
    if (first.status == ThreadRecommendActionStatus::duplicate) {
        setRecommendState(ThreadRecommendState::recommended);
        co_await storeRecommendState(ThreadRecommendState::recommended, tid);
        say(QStringLiteral("探测完成：当前已推荐"));
        co_return;
    }
    if (first.status == ThreadRecommendActionStatus::failure) {
        setRecommendState(previous);
        say(orDefault(first.message, kProbeFailed));
        co_return;
    }
    // Recommended just now: take it back at once.
    ThreadRecommendActionResult undo;
    try {
        undo = co_await service->cancelRecommend(tid);
    } catch (...) {
        logFailure("take a probing recommend back");
        undo = {};
    }
    if (!self || tid != m_recommendTid) {
        co_return;
    }
    if (undo.status == ThreadRecommendActionStatus::success) {
        setRecommendState(ThreadRecommendState::notRecommended);
        co_await storeRecommendState(ThreadRecommendState::notRecommended, tid);
        say(QStringLiteral("探测完成：当前未推荐"));
        co_return;
    }
    setRecommendState(ThreadRecommendState::recommended);
    co_await storeRecommendState(ThreadRecommendState::recommended, tid);
    const QString message = text::trimmed(undo.message);
    say(message.isEmpty() ? QStringLiteral("探测完成但回滚失败，当前视为已推荐。")
                          : QStringLiteral("探测完成但回滚失败：") + message);
}

void ThreadPageActions::handleDislikeTap()
{
    if (m_recommendState == ThreadRecommendState::checking || m_recommendTid != trackedTid()) {
        return;
    }
    detach(runDislike(trackedTid()), this, QStringLiteral("downvote a thread"));
}

QCoro::Task<> ThreadPageActions::runDislike(QString tid)
{
    QPointer<ThreadPageActions> self(this);
    if (!isSignedIn()) {
        const AuthGuardDecision decision = co_await AuthNavigationGuard::checkAccess(
            m_page, false, AuthGuardPolicy::threadDislike());
        if (self && m_page && decision == AuthGuardDecision::goToLogin) {
            detach(AppNavigationExtensions::pushLogin(m_page), this,
                   QStringLiteral("open the login page"));
        }
        co_return;
    }
    const ThreadRecommendState previous = m_recommendState;
    setRecommendState(ThreadRecommendState::checking);
    ThreadRecommendActionResult result;
    auto* service = m_context.tryRead<ThreadRecommendActionService>();
    try {
        if (service && text::isDigitsOnly(tid)) {
            result = co_await service->downvote(tid);
        }
    } catch (...) {
        logFailure("downvote a thread");
        result = {};
    }
    if (!self || tid != m_recommendTid) {
        co_return;
    }
    if (result.status == ThreadRecommendActionStatus::failure) {
        setRecommendState(previous);
        showMessage(orDefault(result.message, kDislikeFailed));
        co_return;
    }
    setRecommendState(ThreadRecommendState::notRecommended);
    co_await storeRecommendState(ThreadRecommendState::notRecommended, tid);
    if (self && result.status == ThreadRecommendActionStatus::duplicate &&
        !text::trimmed(result.message).isEmpty()) {
        showMessage(text::trimmed(result.message));
    }
}

// Reports ------------------------------------------------------------------------------------

void ThreadPageActions::handleMainReportTap()
{
    if (m_mainReportBusy) {
        return;
    }
    detach(runReport(Report::mainPost, QString()), this, QStringLiteral("report a thread"));
}

void ThreadPageActions::handleReplyReportTap(const QString& pid)
{
    if (m_replyReportBusy) {
        return;
    }
    detach(runReport(Report::reply, pid), this, QStringLiteral("report a reply"));
}

QCoro::Task<> ThreadPageActions::runReport(Report kind, QString pid)
{
    QPointer<ThreadPageActions> self(this);
    const bool mainPost = kind == Report::mainPost;
    if (!isSignedIn()) {
        const AuthGuardDecision decision = co_await AuthNavigationGuard::checkAccess(
            m_page, false,
            mainPost ? AuthGuardPolicy::threadReport() : AuthGuardPolicy::replyReport());
        if (self && m_page && decision == AuthGuardDecision::goToLogin) {
            detach(AppNavigationExtensions::pushLogin(m_page), this,
                   QStringLiteral("open the login page"));
        }
        co_return;
    }
    const std::optional<ThreadReportReason> reason = co_await showThreadReportReasonSheet(m_page);
    if (!reason || !self || !m_page) {
        co_return;
    }
    bool& busy = mainPost ? m_mainReportBusy : m_replyReportBusy;
    if (busy) {
        co_return;
    }
    busy = true;
    Q_EMIT changed();

    const QString tid = trackedTid();
    const std::optional<ThreadDetail>& detail = m_viewModel.detail();
    const QString topicId = detail ? QString::number(detail->topicId) : QString();
    std::optional<Result<QString>> result;
    auto* service = m_context.tryRead<ThreadReportService>();
    try {
        if (service && text::isDigitsOnly(tid)) {
            if (mainPost) {
                result = co_await service->reportThread(reason->label, tid, topicId, reason->code);
            } else {
                result =
                    co_await service->reportReply(reason->label, pid, tid, topicId, reason->code);
            }
        }
    } catch (...) {
        logFailure(mainPost ? "report a thread" : "report a reply");
    }
    if (!self) {
        co_return;
    }
    (mainPost ? m_mainReportBusy : m_replyReportBusy) = false;
    Q_EMIT changed();
    if (!result || result->isFailure()) {
        showMessage(orDefault(result ? result->message() : QString(), kReportFailed));
        co_return;
    }
    showMessage(reportSuccessMessage(result->data()));
}

// Link and edit ------------------------------------------------------------------------------

void ThreadPageActions::copyThreadLink()
{
    const QString tid = trackedTid();
    const auto* client = m_context.tryRead<AppHttpClient>();
    if (!text::isDigitsOnly(tid) || !client) {
        return;
    }
    const ForumEndpoints& endpoints = client->endpoints();
    QGuiApplication::clipboard()->setText(endpoints.origin(endpoints.forumWebHost) +
                                          QLatin1Char('/') + tid);
    showMessage(QStringLiteral("已复制链接"));
}

void ThreadPageActions::editThread()
{
    const QString tid = trackedTid();
    if (!text::isDigitsOnly(tid) || !m_page) {
        return;
    }
    detach(AppNavigationExtensions::pushEditThreadComposer(m_page, tid), this,
           QStringLiteral("open the thread editor"));
}
