/*
 * Runs the forum actions of one thread and keeps what the page draws for them. setThread and any
 * change of identity or settings lead to syncThread, which resets the states that belong to
 * another thread or user, starts the read of the stored recommend state and queues the probes. A
 * user action passes its guards synchronously, then a detached coroutine sets a busy or checking
 * state, asks the service and settles or restores the state. After waiting for the service each
 * coroutine checks that the view model still lives; those for favourites and recommends also
 * compare the thread id.
 */
#include "viewModels/thread/thread_actions_view_model.h"

#include "models/thread/thread_detail.h"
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
#include "viewModels/user/current_user_identity_controller.h"

#include <QPointer>
#include <QTimer>

namespace {

// Fallback sentences for failures where the service gave no text of its own.
const QString kFavoriteFailed = QStringLiteral("收藏失败，请稍后重试。");
const QString kUnfavoriteFailed = QStringLiteral("取消收藏失败，请稍后重试。");
const QString kRecommendFailed = QStringLiteral("推荐失败，请稍后重试。");
const QString kCancelRecommendFailed = QStringLiteral("取消推荐失败，请稍后重试。");
const QString kDislikeFailed = QStringLiteral("点踩失败，请稍后重试。");
const QString kProbeFailed = QStringLiteral("推荐状态探测失败，请稍后重试。");
const QString kReportFailed = QStringLiteral("举报失败，请稍后重试。");

// A message of blanks alone counts as missing and gives the fallback; any other message comes back
// trimmed.
QString orDefault(const QString& message, const QString& fallback)
{
    const QString trimmed = text::trimmed(message);
    return trimmed.isEmpty() ? fallback : trimmed;
}

// Call it only inside a catch block: it describes std::current_exception(), which is null once no
// exception is being handled.
void logFailure(const char* action)
{
    qWarning().noquote() << QStringLiteral("Failed to %1:").arg(QLatin1String(action))
                         << describeException(std::current_exception());
}

} // namespace

ThreadActionsViewModel::ThreadActionsViewModel(AppContext& context, QObject* parent)
    : ChangeNotifier(parent)
    , m_context(context)
{
    // Signing in or out changes what the page offers; either, or the setting, may allow the
    // automatic probe.
    const auto resync = [this] {
        // Until a page was loaded there is nothing to reset for a new user, so the first sync is
        // left to setThread.
        if (m_hasDetail) {
            syncThread();
        }
        // Needed even when syncThread reset nothing: isSignedIn, isOwnThread and
        // autoProbeRecommend are computed from the identity and the settings on each call, so this
        // is how listeners learn that they may differ.
        notifyListeners();
    };
    if (auto* identity = m_context.tryRead<CurrentUserIdentityController>()) {
        connect(identity, &ChangeNotifier::changed, this, resync);
    }
    if (auto* settings = m_context.tryRead<AppSettingsViewModel>()) {
        connect(settings, &ChangeNotifier::changed, this, resync);
    }
}

ThreadActionsViewModel::~ThreadActionsViewModel() = default;

// Without settings the answer is false, so the automatic probe, which casts a real recommend,
// stays off unless it was asked for.
bool ThreadActionsViewModel::autoProbeRecommend() const
{
    const auto* settings = m_context.tryRead<AppSettingsViewModel>();
    return settings && settings->settings().autoProbeThreadRecommendStatus();
}

bool ThreadActionsViewModel::isSignedIn() const
{
    const auto* identity = m_context.tryRead<CurrentUserIdentityController>();
    return identity && identity->isAuthenticated();
}

// A signed-in user whose key is not known gets "signed-in". When the key appears later the value
// changes, so syncThread treats that as another user and asks for the favourite status again.
QString ThreadActionsViewModel::actorKey() const
{
    const auto* identity = m_context.tryRead<CurrentUserIdentityController>();
    if (!identity || !identity->isAuthenticated()) {
        return {};
    }
    return identity->currentActorKey().value_or(QStringLiteral("signed-in"));
}

bool ThreadActionsViewModel::isOwnThread() const
{
    const auto* identity = m_context.tryRead<CurrentUserIdentityController>();
    if (!identity || !m_hasDetail) {
        return false;
    }
    // The empty check matters: without it a user without a puid would own every thread whose
    // author has none either.
    const QString puid = text::trimmed(identity->identity().puid.value_or(QString()));
    return !puid.isEmpty() && puid == m_authorPuid;
}

QString ThreadActionsViewModel::reportSuccessMessage(const QString& message)
{
    // "成功" with blanks around it is trimmed first and so also becomes "举报成功"; a longer message is
    // shown as the forum wrote it.
    const QString trimmed = text::trimmed(message);
    return trimmed.isEmpty() || trimmed == QStringLiteral("成功") ? QStringLiteral("举报成功")
                                                                  : trimmed;
}

void ThreadActionsViewModel::say(const QString& message)
{
    Q_EMIT messageRequested(text::singleLine(message, messageLength));
}

void ThreadActionsViewModel::setRecommendState(ThreadRecommendState state)
{
    // Setting the same state again tells nobody, which spares the page a needless redraw.
    if (state == m_recommendState) {
        return;
    }
    m_recommendState = state;
    notifyListeners();
}

void ThreadActionsViewModel::setThread(const QString& tid,
                                       const std::optional<ThreadDetail>& detail)
{
    m_tid = text::trimmed(tid);
    if (detail) {
        m_hasDetail = true;
        m_topicId = detail->topicId;
        m_authorPuid = text::trimmed(detail->thread.meta.author.puid);
    }
    // Runs on every call, though the page calls whenever it draws. Repeats are cheap because of
    // the scheduled flags, and syncThread itself notifies only after a reset, so a redraw for an
    // unchanged thread does not cause the next one.
    syncThread();
}

void ThreadActionsViewModel::syncThread()
{
    const QString tid = m_tid;
    bool reset = false;
    const QString actor = actorKey();
    // A change of user waits while a request runs, since that request still has to clear the busy
    // flag; a later sync catches up. A change of thread does not wait: the old request drops its
    // answer when the ids differ and never clears the flag, so it is cleared here.
    if (m_favoriteTid != tid || (!m_favoriteBusy && m_favoriteActor != actor)) {
        m_favoriteTid = tid;
        m_favoriteActor = actor;
        m_favorited.reset();
        m_favoriteBusy = false;
        m_collectProbeScheduled = false;
        reset = true;
    }
    if (m_recommendTid != tid) {
        // All of this must be reset before the read below starts. A QCoro task runs at once up to
        // its first suspension, so a reader that answers immediately sets m_recommendHydrated
        // within the call, and a later reset would lose it.
        m_recommendTid = tid;
        m_recommendProbeScheduled = false;
        m_recommendState = ThreadRecommendState::unknown;
        m_recommendHydrated = false;
        reset = true;
        detach(readStoredRecommendState(tid), this,
               QStringLiteral("read a thread's recommend state"));
    }
    // Both schedulers compare the tracked ids with m_tid, so they come after the resets. For a new
    // thread the recommend probe usually has to wait for the stored state, and
    // readStoredRecommendState then schedules it again.
    scheduleCollectProbe();
    scheduleRecommendProbe();
    if (reset) {
        notifyListeners();
    }
}

// Favourite ----------------------------------------------------------------------------------

void ThreadActionsViewModel::scheduleCollectProbe()
{
    const QString tid = m_tid;
    // m_favorited is tested for holding a value, not for being true: a known "not a favourite"
    // needs no probe either.
    if (m_collectProbeScheduled || m_favoriteTid != tid || m_favorited || m_favoriteBusy ||
        !text::isDigitsOnly(tid)) {
        return;
    }
    m_collectProbeScheduled = true;
    // The zero timer puts the probe off until control is back in the event loop, so its
    // notification does not arrive in the middle of setThread. Meanwhile the thread may change or
    // the user may tap the button, hence the second check. With this as context the timer does
    // nothing once the view model is destroyed.
    QTimer::singleShot(0, this, [this, tid] {
        if (tid == m_tid && m_favoriteTid == tid && !m_favorited && !m_favoriteBusy) {
            detach(probeCollectStatus(tid), this, QStringLiteral("load a favourite status"));
        }
    });
}

QCoro::Task<> ThreadActionsViewModel::probeCollectStatus(QString tid)
{
    auto* service = m_context.tryRead<ThreadCollectStatusService>();
    if (!service || m_favoriteBusy || tid != m_favoriteTid) {
        co_return;
    }
    QPointer<ThreadActionsViewModel> self(this);
    // Remembers whose status is being asked for, because the user can sign in or out while the
    // request runs.
    const QString actor = m_favoriteActor;
    // The probe and runFavorite share this flag, so neither starts while the other waits for the
    // forum.
    m_favoriteBusy = true;
    notifyListeners();
    std::optional<Result<bool>> result;
    try {
        result = co_await service->getThreadCollectStatus(tid);
    } catch (...) {
        logFailure("load a favourite status");
    }
    // The busy flag is left alone here: after a change of thread it belongs to the new thread and
    // may stand for a request of its own.
    if (!self || tid != m_favoriteTid) {
        co_return;
    }
    m_favoriteBusy = false;
    // An answer for an earlier user leaves the status unknown. With the busy flag cleared, the
    // next syncThread sees the other actor and queues a new probe.
    if (result && result->isSuccess() && actor == actorKey()) {
        m_favorited = result->data();
    }
    notifyListeners();
}

void ThreadActionsViewModel::toggleFavorite()
{
    const QString tid = m_tid;
    if (m_favoriteBusy || m_favoriteTid != tid) {
        return;
    }
    if (!isSignedIn()) {
        say(QStringLiteral("请先登录后再收藏"));
        return;
    }
    // The coroutine runs up to its first suspension inside this call, so the busy flag is already
    // set on return and a second tap is refused.
    detach(runFavorite(tid), this, QStringLiteral("change a favourite"));
}

QCoro::Task<> ThreadActionsViewModel::runFavorite(QString tid)
{
    QPointer<ThreadActionsViewModel> self(this);
    const std::optional<bool> previous = m_favorited;
    // An unknown status counts as not a favourite: the tap then collects the thread and shows true
    // at once, and a failure goes back to unknown rather than to false.
    const bool wasFavorite = previous == true;
    m_favoriteBusy = true;
    m_favorited = !wasFavorite;
    notifyListeners();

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
        notifyListeners();
        co_return;
    }
    // Takes the optimistic value back before the message goes out, so the page already shows the
    // old state when it tells the user why.
    m_favorited = previous;
    notifyListeners();
    say(orDefault(result.message.value_or(QString()),
                  wasFavorite ? kUnfavoriteFailed : kFavoriteFailed));
}

// Recommend ----------------------------------------------------------------------------------

QCoro::Task<> ThreadActionsViewModel::readStoredRecommendState(QString tid)
{
    QPointer<ThreadActionsViewModel> self(this);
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
    // Set even when the read failed or found nothing; otherwise the automatic probe would never
    // run for this thread.
    m_recommendHydrated = true;
    // Only an unknown state takes the stored one: a request that started meanwhile, or its
    // answer, knows better.
    if (m_recommendState == ThreadRecommendState::unknown && snapshot &&
        (snapshot->state == ThreadRecommendState::recommended ||
         snapshot->state == ThreadRecommendState::notRecommended)) {
        setRecommendState(snapshot->state);
    }
    // The probe waits for the stored state because it casts a real recommend; a state known from
    // the store makes it unnecessary.
    scheduleRecommendProbe();
}

// Takes the tid as a parameter because m_tid may change while the write runs. A failed write is
// only logged, and the state on screen stays.
QCoro::Task<> ThreadActionsViewModel::storeRecommendState(ThreadRecommendState state, QString tid)
{
    if (auto* store = m_context.tryRead<ThreadRecommendStatusStore>()) {
        try {
            co_await store->write(state, tid);
        } catch (...) {
            logFailure("store a thread's recommend state");
        }
    }
}

void ThreadActionsViewModel::scheduleRecommendProbe()
{
    const QString tid = m_tid;
    if (m_recommendProbeScheduled || !m_recommendHydrated || m_recommendTid != tid ||
        m_recommendState != ThreadRecommendState::unknown || !autoProbeRecommend() ||
        !isSignedIn() || !text::isDigitsOnly(tid)) {
        return;
    }
    // Set only after every condition held, so signing in or turning the setting on later can still
    // queue the probe for the same thread.
    m_recommendProbeScheduled = true;
    QTimer::singleShot(0, this, [this, tid] {
        if (tid == m_tid && m_recommendTid == tid &&
            m_recommendState == ThreadRecommendState::unknown) {
            detach(runRecommendProbe(tid, true), this,
                   QStringLiteral("probe a thread's recommend state"));
        }
    });
}

void ThreadActionsViewModel::toggleRecommend()
{
    if (!isSignedIn()) {
        say(QStringLiteral("请先登录后再推荐"));
        return;
    }
    // checking is the shared lock of recommend, probe and dislike: each of them refuses to start
    // while it is set.
    if (m_recommendState == ThreadRecommendState::checking || m_recommendTid != m_tid) {
        return;
    }
    detach(runRecommend(m_tid), this, QStringLiteral("recommend a thread"));
}

QCoro::Task<> ThreadActionsViewModel::runRecommend(QString tid)
{
    QPointer<ThreadActionsViewModel> self(this);
    const ThreadRecommendState previous = m_recommendState;
    // Only a known recommended state leads to a cancel. From unknown or notRecommended the tap
    // recommends.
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
    // Only a failure restores the old state. A duplicate counts as done, since the forum already
    // holds what was asked for, and its message is passed on below.
    if (result.status == ThreadRecommendActionStatus::failure) {
        setRecommendState(previous);
        say(orDefault(result.message, wasRecommended ? kCancelRecommendFailed : kRecommendFailed));
        co_return;
    }
    const ThreadRecommendState settled =
        wasRecommended ? ThreadRecommendState::notRecommended : ThreadRecommendState::recommended;
    setRecommendState(settled);
    co_await storeRecommendState(settled, tid);
    // self is tested again because the write was another suspension during which the view model
    // may have been destroyed.
    if (self && result.status == ThreadRecommendActionStatus::duplicate &&
        !text::trimmed(result.message).isEmpty()) {
        say(text::trimmed(result.message));
    }
}

void ThreadActionsViewModel::probeRecommend()
{
    detach(runRecommendProbe(m_tid, false), this,
           QStringLiteral("probe a thread's recommend state"));
}

// Learns the state by trying to recommend. A duplicate means the thread was recommended already; a
// success means it was not, so the recommend is cancelled again; a failure tells nothing and
// restores the earlier state. silent is for the automatic probe, which settles the state without a
// message to the user.
QCoro::Task<> ThreadActionsViewModel::runRecommendProbe(QString tid, bool silent)
{
    if (!isSignedIn()) {
        if (!silent) {
            say(QStringLiteral("请先登录后再探测推荐状态"));
        }
        co_return;
    }
    if (m_recommendState == ThreadRecommendState::checking || tid != m_recommendTid) {
        co_return;
    }
    QPointer<ThreadActionsViewModel> self(this);
    const ThreadRecommendState previous = m_recommendState;
    setRecommendState(ThreadRecommendState::checking);
    // Holds the guarded pointer rather than this, since it is also called after the state was
    // stored, when the view model may be gone.
    const auto tell = [self, silent](const QString& message) {
        if (self && !silent) {
            self->say(message);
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
        tell(QStringLiteral("探测完成：当前已推荐"));
        co_return;
    }
    if (first.status == ThreadRecommendActionStatus::failure) {
        setRecommendState(previous);
        tell(orDefault(first.message, kProbeFailed));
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
    // Anything but success, a duplicate included, counts as a failed rollback.
    if (undo.status == ThreadRecommendActionStatus::success) {
        setRecommendState(ThreadRecommendState::notRecommended);
        co_await storeRecommendState(ThreadRecommendState::notRecommended, tid);
        tell(QStringLiteral("探测完成：当前未推荐"));
        co_return;
    }
    // The recommend went through and its withdrawal is not confirmed, so the thread is shown and
    // stored as recommended.
    setRecommendState(ThreadRecommendState::recommended);
    co_await storeRecommendState(ThreadRecommendState::recommended, tid);
    const QString message = text::trimmed(undo.message);
    tell(message.isEmpty() ? QStringLiteral("探测完成但回滚失败，当前视为已推荐。")
                           : QStringLiteral("探测完成但回滚失败：") + message);
}

void ThreadActionsViewModel::dislike()
{
    // A downvote works on the recommend state, so it shares the checking lock with recommending
    // and probing.
    if (m_recommendState == ThreadRecommendState::checking || m_recommendTid != m_tid) {
        return;
    }
    if (!isSignedIn()) {
        Q_EMIT signInRequired(GuardedAction::dislike);
        return;
    }
    detach(runDislike(m_tid), this, QStringLiteral("downvote a thread"));
}

QCoro::Task<> ThreadActionsViewModel::runDislike(QString tid)
{
    QPointer<ThreadActionsViewModel> self(this);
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
        say(orDefault(result.message, kDislikeFailed));
        co_return;
    }
    // Success and duplicate both end as notRecommended, whatever the state was before, so the next
    // toggleRecommend recommends the thread.
    setRecommendState(ThreadRecommendState::notRecommended);
    co_await storeRecommendState(ThreadRecommendState::notRecommended, tid);
    if (self && result.status == ThreadRecommendActionStatus::duplicate &&
        !text::trimmed(result.message).isEmpty()) {
        say(text::trimmed(result.message));
    }
}

// Reports ------------------------------------------------------------------------------------

bool& ThreadActionsViewModel::reportBusy(ReportTarget target)
{
    // Returns a reference so that runReport can write the flag through it. The two kinds have
    // separate flags, so a report of a reply can run beside one of the main post.
    return target == ReportTarget::mainPost ? m_mainReportBusy : m_replyReportBusy;
}

void ThreadActionsViewModel::requestReport(ReportTarget target, const QString& pid)
{
    if (reportBusy(target)) {
        return;
    }
    if (!isSignedIn()) {
        Q_EMIT signInRequired(target == ReportTarget::mainPost ? GuardedAction::mainReport
                                                               : GuardedAction::replyReport);
        return;
    }
    Q_EMIT reportReasonRequested(target, pid);
}

void ThreadActionsViewModel::report(ReportTarget target, const QString& pid,
                                    const ThreadReportReason& reason)
{
    // Checked again although requestReport did so: the user chooses the reason in between, and
    // another report of the same kind may have started by then.
    if (reportBusy(target)) {
        return;
    }
    detach(runReport(target, pid, reason), this,
           target == ReportTarget::mainPost ? QStringLiteral("report a thread")
                                            : QStringLiteral("report a reply"));
}

QCoro::Task<> ThreadActionsViewModel::runReport(ReportTarget target, QString pid,
                                                ThreadReportReason reason)
{
    QPointer<ThreadActionsViewModel> self(this);
    const bool mainPost = target == ReportTarget::mainPost;
    reportBusy(target) = true;
    notifyListeners();

    const QString tid = m_tid;
    // Without a loaded page the topic id is sent as an empty string instead of the field's initial
    // 0.
    const QString topicId = m_hasDetail ? QString::number(m_topicId) : QString();
    // Stays empty when there is no service, the tid is not a number or the call throws; the end of
    // the method turns that into the general failure sentence.
    std::optional<Result<QString>> result;
    auto* service = m_context.tryRead<ThreadReportService>();
    try {
        if (service && text::isDigitsOnly(tid)) {
            if (mainPost) {
                result = co_await service->reportThread(reason.label, tid, topicId, reason.code);
            } else {
                result =
                    co_await service->reportReply(reason.label, pid, tid, topicId, reason.code);
            }
        }
    } catch (...) {
        logFailure(mainPost ? "report a thread" : "report a reply");
    }
    // The thread is not compared here: the busy flag belongs to the view model, and leaving early
    // after a change of thread would keep reports of this kind blocked.
    if (!self) {
        co_return;
    }
    reportBusy(target) = false;
    notifyListeners();
    if (!result || result->isFailure()) {
        say(orDefault(result ? result->message() : QString(), kReportFailed));
        co_return;
    }
    say(reportSuccessMessage(result->data()));
}

// Link and edit ------------------------------------------------------------------------------

void ThreadActionsViewModel::copyLink()
{
    const auto* client = m_context.tryRead<AppHttpClient>();
    // Without a numeric tid or a client there is no address to build, and nothing is emitted, not
    // even a message.
    if (!text::isDigitsOnly(m_tid) || !client) {
        return;
    }
    const ForumEndpoints& endpoints = client->endpoints();
    // The address is the web host's origin, a slash and the tid, so thread 123 ends in "/123".
    Q_EMIT clipboardTextRequested(endpoints.origin(endpoints.forumWebHost) + QLatin1Char('/') +
                                  m_tid);
    say(QStringLiteral("已复制链接"));
}

void ThreadActionsViewModel::editThread()
{
    if (text::isDigitsOnly(m_tid)) {
        Q_EMIT editThreadRequested(m_tid);
    }
}
