/*
 * Holds what the user's own taps changed on a thread's replies, laid over the server's counts and
 * the recorded lit pids. A tap goes through a handler that marks the pid as busy and starts a
 * static coroutine; the coroutine talks to the services and then, if the model still exists,
 * stores the result, frees the pid and notifies. Light state and gift totals have separate busy
 * sets and separate revisions, so each can be announced apart from the other. The recorded lit
 * pids are looked up again when the tracked replies or the current user change.
 */
#include "viewModels/thread/thread_reply_interactions_view_model.h"

#include "services/thread/reply_light_action_service.h"
#include "services/thread/reply_light_record_service.h"
#include "services/thread/thread_gift_service.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "viewModels/user/current_user_identity_controller.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace {

// What one light action says and does.
struct LightActionTexts {
    QString signedOut;
    QString failure;
    // Used when the server answers with neither success nor failure, for example that the reply
    // was lit before.
    QString otherDone;
};

// Callers pass the pid trimmed; the model's tid was trimmed in the constructor.
bool idsUsable(const QString& pid, const QString& tid)
{
    return text::isDigitsOnly(pid) && text::isDigitsOnly(tid);
}

// The list and ids are taken by value so that they live in the coroutine while the lookup runs.
// Without a record service nothing counts as recorded.
QCoro::Task<QSet<QString>> findRecorded(ReplyLightRecordService* records,
                                        std::optional<QString> actorKey, QStringList pids,
                                        QString tid)
{
    if (!records) {
        co_return QSet<QString>();
    }
    co_return co_await records->findThreadLightedPids(std::move(actorKey), std::move(pids),
                                                      std::move(tid));
}

} // namespace

// Carries an action's answer from lightTask() to applyLightOutcome(). The count is the one the
// reply had when tapped, used as the base if no override exists yet.
struct ThreadReplyInteractionsViewModel::LightOutcome {
    LightAction action;
    QString pid;
    int ownCount = 0;
    ReplyLightActionResult result;
};

namespace {

// The numbers are LightAction values cast by the callers, so light must stay 0 and cancelLight 1;
// everything else gets the unlight texts.
LightActionTexts textsOf(int action)
{
    switch (action) {
    case 0:
        return {QStringLiteral("请先登录后再点亮"), ReplyLightActionService::lightFailureText,
                QStringLiteral("你已经点亮过这个回帖了")};
    case 1:
        return {QStringLiteral("请先登录后再取消点亮"),
                ReplyLightActionService::cancelLightFailureText,
                QStringLiteral("请先点亮后再操作")};
    default:
        return {QStringLiteral("请先登录后再点灭"), ReplyLightActionService::unlightFailureText,
                ReplyLightActionService::alreadyUnlightedText};
    }
}

} // namespace

ThreadReplyInteractionsViewModel::ThreadReplyInteractionsViewModel(AppContext& context, QString tid,
                                                                   QObject* parent)
    : ChangeNotifier(parent)
    , m_context(context)
    , m_tid(text::trimmed(tid))
    , m_lightRevision(new ThreadReplyRevision(this))
    , m_giftRevision(new ThreadReplyRevision(this))
{
    if (auto* identity = m_context.tryRead<CurrentUserIdentityController>()) {
        connect(identity, &ChangeNotifier::changed, this, [this] {
            // Before the first trackReplies() there are no pids to look up, so a change of user is
            // ignored until then.
            if (m_lookupStarted) {
                startRecordedLookup();
            }
        });
    }
}

ThreadReplyInteractionsViewModel::~ThreadReplyInteractionsViewModel()
{
    m_lightRevision->dispose();
    m_giftRevision->dispose();
}

std::optional<QString> ThreadReplyInteractionsViewModel::actorKey() const
{
    const auto* identity = m_context.tryRead<CurrentUserIdentityController>();
    if (!identity) {
        return std::nullopt;
    }
    // The controller's own key wins; a blank one falls back to the puid, so puid 123 gives
    // "puid:123". With neither there is no actor, and light actions are not recorded.
    if (const auto key = text::trimOrAbsent(identity->currentActorKey())) {
        return key;
    }
    const QString puid = currentPuid();
    return puid.isEmpty() ? std::nullopt : std::optional<QString>(QStringLiteral("puid:") + puid);
}

QString ThreadReplyInteractionsViewModel::currentPuid() const
{
    const auto* identity = m_context.tryRead<CurrentUserIdentityController>();
    return identity ? text::trimmed(identity->identity().puid.value_or(QString())) : QString();
}

void ThreadReplyInteractionsViewModel::trackReplies(const QStringList& pids)
{
    m_trackedPids = pids;
    startRecordedLookup();
}

// Starts a lookup only if the actor, the thread or the set of tracked pids differs from the last
// one. Sorting makes the order of the pids irrelevant: 9, 10 and 10, 9 both end the key with
// "10,9".
void ThreadReplyInteractionsViewModel::startRecordedLookup()
{
    const std::optional<QString> actor = actorKey();
    QStringList sorted = m_trackedPids;
    sorted.sort();
    const QString key = actor.value_or(QString()) + QLatin1Char('|') + m_tid + QLatin1Char('|') +
                        sorted.join(QLatin1Char(','));
    if (m_lookupStarted && key == m_recordedKey) {
        return;
    }
    m_lookupStarted = true;
    m_recordedKey = key;
    // Each lookup takes a new number, and an answer carrying an older one is dropped, so a slow
    // lookup for the previous user cannot overwrite the current result.
    const quint64 generation = ++m_lookupGeneration;
    if (!m_recorded.isEmpty()) {
        // Cleared at once rather than when the answer arrives, so marks of the previous key are
        // not shown in the meantime.
        m_recorded.clear();
        notifyListeners();
    }
    detach(findRecorded(m_context.tryRead<ReplyLightRecordService>(), actor, m_trackedPids, m_tid),
           this, QStringLiteral("look up lit replies"), [this, generation](QSet<QString> found) {
               if (generation != m_lookupGeneration || found == m_recorded) {
                   return;
               }
               m_recorded = std::move(found);
               notifyListeners();
           });
}

// The user's own action in this model beats the record in both directions: after a cancelled light
// the override is false and the reply shows as unlit even if the recorded set still contains it.
bool ThreadReplyInteractionsViewModel::isLighted(const QString& pid,
                                                 const QSet<QString>& recorded) const
{
    const auto own = m_lightOverrides.constFind(pid);
    return own != m_lightOverrides.cend() ? own.value() : recorded.contains(pid);
}

std::optional<int> ThreadReplyInteractionsViewModel::lightCountOverride(const QString& pid) const
{
    const auto found = m_countOverrides.constFind(pid);
    return found != m_countOverrides.cend() ? std::optional<int>(found.value()) : std::nullopt;
}

int ThreadReplyInteractionsViewModel::effectiveLightCount(const SingleReplyFloor& reply) const
{
    // The override is a full count, not a difference, so it replaces the reply's own count.
    return m_countOverrides.value(reply.pid, reply.count);
}

QString ThreadReplyInteractionsViewModel::giftTotalText(const QString& pid) const
{
    // A total that was never loaded gives the placeholder text, while a loaded total of zero gives
    // "0".
    const auto found = m_giftTotals.constFind(pid);
    return found == m_giftTotals.cend() ? noGiftTotalText
                                        : QString::number(std::max<qint64>(0, found.value()));
}

QSet<QString> ThreadReplyInteractionsViewModel::effectiveLitPids(const QStringList& pids) const
{
    QSet<QString> lit;
    for (const QString& pid : pids) {
        if (isLighted(pid)) {
            lit.insert(pid);
        }
    }
    return lit;
}

ThreadReplyInteractionsViewModel::Action
ThreadReplyInteractionsViewModel::lightTapFor(const SingleReplyFloor& reply,
                                              const QSet<QString>& recorded)
{
    // An empty action means the card has nothing to call while a request for this pid runs. The
    // callbacks are to be asked for again after each light change.
    if (m_inFlight.contains(reply.pid)) {
        return {};
    }
    return [self = QPointer(this), reply, recorded] {
        // The card may replace this callback while it runs.
        const QPointer<ThreadReplyInteractionsViewModel> owner = self;
        const SingleReplyFloor target = reply;
        if (!owner) {
            return;
        }
        // Decided at the moment of the tap: overrides are read from the live model, while the
        // recorded set is the copy taken when the callback was made.
        if (owner->isLighted(target.pid, recorded)) {
            owner->handleCancelLightTap(target);
        } else {
            owner->handleLightTap(target);
        }
    };
}

ThreadReplyInteractionsViewModel::Action
ThreadReplyInteractionsViewModel::unlightTapFor(const SingleReplyFloor& reply)
{
    if (m_inFlight.contains(reply.pid)) {
        return {};
    }
    // Holds the model weakly and the reply by value, so a tap after the model is gone does
    // nothing.
    return [self = QPointer(this), reply] {
        const QPointer<ThreadReplyInteractionsViewModel> owner = self;
        const SingleReplyFloor target = reply;
        if (owner) {
            owner->handleUnlightTap(target);
        }
    };
}

ThreadReplyInteractionsViewModel::Action
ThreadReplyInteractionsViewModel::giftTotalRefreshTapFor(const SingleReplyFloor& reply)
{
    return [self = QPointer(this), reply] {
        const QPointer<ThreadReplyInteractionsViewModel> owner = self;
        const SingleReplyFloor target = reply;
        if (owner) {
            owner->handleGiftTotalRefreshTap(target);
        }
    };
}

void ThreadReplyInteractionsViewModel::handleLightTap(const SingleReplyFloor& reply)
{
    runLightAction(LightAction::light, reply);
}

void ThreadReplyInteractionsViewModel::handleCancelLightTap(const SingleReplyFloor& reply)
{
    runLightAction(LightAction::cancelLight, reply);
}

void ThreadReplyInteractionsViewModel::handleUnlightTap(const SingleReplyFloor& reply)
{
    runLightAction(LightAction::unlight, reply);
}

// Checks in order: signed in, not already running, usable ids. The first and last failures tell
// the user why; a repeated tap is dropped silently.
void ThreadReplyInteractionsViewModel::runLightAction(LightAction action,
                                                      const SingleReplyFloor& reply)
{
    // Copies: the card's callback that holds the reply goes with the change announced below.
    const QString pid = reply.pid;
    const int ownCount = reply.count;
    const LightActionTexts texts = textsOf(int(action));
    const QString puid = currentPuid();
    if (puid.isEmpty()) {
        Q_EMIT messageRequested(texts.signedOut);
        return;
    }
    // Checked again here because a callback made before the running action started can still be
    // called.
    if (m_inFlight.contains(pid)) {
        return;
    }
    // Only the ids sent to the services are trimmed. The busy set and the overrides keep the pid
    // as the reply has it, since the cards look it up in that form.
    if (!idsUsable(text::trimmed(pid), m_tid)) {
        Q_EMIT messageRequested(texts.failure);
        return;
    }
    // Must precede the notification, so that cards rebuilt by it get an empty action for this pid.
    m_inFlight.insert(pid);
    notifyLightChanged();
    // Has no owner, so the request and its record finish even if the page closes. The puid and
    // actor key are fixed now, so a change of user during the request does not credit another
    // account.
    detach(lightTask(QPointer(this), m_context, action, pid, puid, m_tid, actorKey(), ownCount),
           nullptr, QStringLiteral("send a reply light"));
}

QCoro::Task<> ThreadReplyInteractionsViewModel::lightTask(
    QPointer<ThreadReplyInteractionsViewModel> self, AppContext& context, LightAction action,
    QString pid, QString puid, QString tid, std::optional<QString> actorKey, int ownCount)
{
    // Read now: the services outlive the page, the page may not outlive the answer.
    auto* lights = context.tryRead<ReplyLightActionService>();
    auto* records = context.tryRead<ReplyLightRecordService>();
    const LightActionTexts texts = textsOf(int(action));
    // Starts as a failure, which is also the final outcome when there is no light service.
    LightOutcome outcome{action, pid, ownCount, {ReplyLightActionStatus::failure, texts.failure}};
    try {
        if (lights) {
            const QString sentPid = text::trimmed(pid);
            switch (action) {
            case LightAction::light:
                outcome.result = co_await lights->lightReply(sentPid, puid, tid);
                break;
            case LightAction::cancelLight:
                outcome.result = co_await lights->cancelLight(sentPid, puid, tid);
                break;
            case LightAction::unlight:
                outcome.result = co_await lights->unlightReply(sentPid, puid, tid);
                break;
            }
        }
    } catch (...) {
        qWarning().noquote() << "Failed to send a reply light:"
                             << describeException(std::current_exception());
        // An exception becomes an ordinary failure, so the code below still runs and the pid
        // leaves the busy set.
        outcome.result = {ReplyLightActionStatus::failure, texts.failure};
    }
    const ReplyLightActionStatus status = outcome.result.status;
    // An answer that the wanted state already held counts as done as well: alreadyLighted after a
    // light proves the reply is lit, so the local record is brought into line with the server.
    const bool done =
        status == ReplyLightActionStatus::success ||
        (action == LightAction::light && status == ReplyLightActionStatus::alreadyLighted) ||
        (action == LightAction::cancelLight && status == ReplyLightActionStatus::notLighted) ||
        (action == LightAction::unlight && status == ReplyLightActionStatus::alreadyUnlighted);
    if (done && actorKey && records) {
        // The record is written also when the page has gone meanwhile; its errors are ignored.
        try {
            const QString recordPid = text::trimmed(pid);
            if (action == LightAction::light) {
                co_await records->markLighted(*actorKey, recordPid, tid);
            } else {
                // Both cancelling a light and unlighting leave the reply without the user's light,
                // so both remove the record.
                co_await records->unmarkLighted(*actorKey, recordPid, tid);
            }
        } catch (...) {
            qWarning().noquote() << "Failed to record a reply light:"
                                 << describeException(std::current_exception());
        }
    }
    // Tested after the last await, because the model may have been destroyed during either the
    // request or the record.
    if (self) {
        self->applyLightOutcome(outcome);
    }
}

void ThreadReplyInteractionsViewModel::applyLightOutcome(const LightOutcome& outcome)
{
    const LightActionTexts texts = textsOf(int(outcome.action));
    const QString& pid = outcome.pid;
    const ReplyLightActionStatus status = outcome.result.status;
    // Freed before the notification below, so that rebuilt cards get working actions again. This
    // happens for failures too, which allows another try.
    m_inFlight.remove(pid);
    std::optional<QString> message;
    const auto given = text::trimOrAbsent(outcome.result.message);
    if (status == ReplyLightActionStatus::failure) {
        // A failure leaves the lit state and the count as they were.
        message = given.value_or(texts.failure);
    } else {
        // Set for success and for the "already" answers alike, since both tell the actual state.
        m_lightOverrides.insert(pid, outcome.action == LightAction::light);
        if (status == ReplyLightActionStatus::success) {
            // Builds on an earlier override if there is one. With an own count of 5, a light
            // stores 6 and a following cancel starts from 6 and stores 5.
            const int count = m_countOverrides.value(pid, outcome.ownCount);
            switch (outcome.action) {
            case LightAction::light:
                m_countOverrides.insert(pid, count + 1);
                break;
            case LightAction::cancelLight:
                // Stops at zero, so cancelling at 0 leaves 0.
                m_countOverrides.insert(pid, std::max(0, count - 1));
                break;
            case LightAction::unlight:
                // Has no lower limit, unlike cancelling: 0 becomes -1.
                m_countOverrides.insert(pid, count - 1);
                break;
            }
        } else {
            // Nothing changed on the server, so the count does not move: 5 stays 5. Storing it
            // pins the value the user saw, and an existing override is kept.
            if (!m_countOverrides.contains(pid)) {
                m_countOverrides.insert(pid, outcome.ownCount);
            }
            message = given.value_or(texts.otherDone);
        }
    }
    notifyLightChanged();
    if (message) {
        Q_EMIT messageRequested(*message);
    }
}

// Needs no signed-in user, unlike the light actions. A second tap while the total loads is
// ignored.
void ThreadReplyInteractionsViewModel::handleGiftTotalRefreshTap(const SingleReplyFloor& reply)
{
    const QString pid = reply.pid;
    if (m_giftRefreshing.contains(pid)) {
        return;
    }
    if (!idsUsable(text::trimmed(pid), m_tid)) {
        Q_EMIT messageRequested(ThreadGiftService::giftDetailInvalidText);
        return;
    }
    m_giftRefreshing.insert(pid);
    notifyGiftChanged();
    detach(giftTotalTask(QPointer(this), m_context, pid, m_tid), nullptr,
           QStringLiteral("load a gift total"));
}

QCoro::Task<>
ThreadReplyInteractionsViewModel::giftTotalTask(QPointer<ThreadReplyInteractionsViewModel> self,
                                                AppContext& context, QString pid, QString tid)
{
    auto* gifts = context.tryRead<ThreadGiftService>();
    std::optional<qint64> total;
    // Preset to the general failure text, which then covers a missing service and an exception;
    // success clears it, and a failed result replaces it only with a non-blank message.
    QString message = ThreadGiftService::giftDetailFailureText;
    try {
        if (gifts) {
            // The first page is enough, as only the total is read from it.
            const Result<ThreadGiftDetailPage> result =
                co_await gifts->getThreadGiftDetailList(1, text::trimmed(pid), tid);
            if (result.isSuccess()) {
                total = std::max<qint64>(0, result.data().total);
                message.clear();
            } else if (const QString given = text::trimmed(result.message()); !given.isEmpty()) {
                message = given;
            }
        }
    } catch (...) {
        qWarning().noquote() << "Failed to load a gift total:"
                             << describeException(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    self->m_giftRefreshing.remove(pid);
    // After a failure the total loaded earlier stays, so the card keeps its last number.
    if (total) {
        self->m_giftTotals.insert(pid, *total);
    }
    self->notifyGiftChanged();
    if (!message.isEmpty()) {
        Q_EMIT self->messageRequested(message);
    }
}

// Tells listeners of the whole model as well as those that follow only the light revision. Callers
// update the busy set and overrides first.
void ThreadReplyInteractionsViewModel::notifyLightChanged()
{
    notifyListeners();
    m_lightRevision->raise();
}

void ThreadReplyInteractionsViewModel::notifyGiftChanged()
{
    notifyListeners();
    m_giftRevision->raise();
}

ThreadReplyChainViewModel::LoadLightedPids
ThreadReplyInteractionsViewModel::lightedPidsLookup() const
{
    // Captures the service, actor and tid instead of the model, so the returned function does not
    // depend on the model's lifetime. The actor is the one at the time of this call; after a
    // change of user a new function has to be asked for.
    return [records = m_context.tryRead<ReplyLightRecordService>(), actor = actorKey(),
            tid = m_tid](QSet<QString> pids) {
        return findRecorded(records, actor, pids.values(), tid);
    };
}
