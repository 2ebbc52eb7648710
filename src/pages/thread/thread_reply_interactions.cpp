#include "pages/thread/thread_reply_interactions.h"

#include "services/thread/reply_light_action_service.h"
#include "services/thread/reply_light_record_service.h"
#include "services/thread/thread_gift_service.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/single_line_text.h"
#include "utils/text_rules.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/gift/reply_gift_sheet.h"
#include "widgets/thread/reply_chain/thread_reply_sheet.h"

#include <QDebug>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace {

// Forum texts in a snack bar stay one short line.
constexpr qsizetype kMessageMaxLength = 160;

const QString kNoGiftTotal = QStringLiteral("--");

// What one light action says and does.
struct LightActionTexts {
    QString signedOut;
    QString failure;
    QString otherDone;
};

bool idsUsable(const QString& pid, const QString& tid)
{
    return text::isDigitsOnly(pid) && text::isDigitsOnly(tid);
}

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

struct ThreadReplyInteractions::LightOutcome {
    LightAction action;
    QString pid;
    int ownCount = 0;
    ReplyLightActionResult result;
};

namespace {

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

ThreadReplyInteractions::ThreadReplyInteractions(AppContext& context, QWidget* page, QString tid,
                                                 QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_page(page)
    , m_tid(text::trimmed(tid))
    , m_lightRevision(new ThreadReplyRevision(this))
    , m_giftRevision(new ThreadReplyRevision(this))
{
    if (auto* identity = m_context.tryRead<CurrentUserIdentityController>()) {
        connect(identity, &ChangeNotifier::changed, this, [this] {
            if (m_lookupStarted) {
                startRecordedLookup();
            }
        });
    }
}

ThreadReplyInteractions::~ThreadReplyInteractions()
{
    m_lightRevision->dispose();
    m_giftRevision->dispose();
}

std::optional<QString> ThreadReplyInteractions::actorKey() const
{
    const auto* identity = m_context.tryRead<CurrentUserIdentityController>();
    if (!identity) {
        return std::nullopt;
    }
    if (const auto key = text::trimOrAbsent(identity->currentActorKey())) {
        return key;
    }
    const QString puid = currentPuid();
    return puid.isEmpty() ? std::nullopt : std::optional<QString>(QStringLiteral("puid:") + puid);
}

QString ThreadReplyInteractions::currentPuid() const
{
    const auto* identity = m_context.tryRead<CurrentUserIdentityController>();
    return identity ? text::trimmed(identity->identity().puid.value_or(QString())) : QString();
}

void ThreadReplyInteractions::trackReplies(const QStringList& pids)
{
    m_trackedPids = pids;
    startRecordedLookup();
}

void ThreadReplyInteractions::startRecordedLookup()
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
    const quint64 generation = ++m_lookupGeneration;
    if (!m_recorded.isEmpty()) {
        m_recorded.clear();
        Q_EMIT changed();
    }
    detach(findRecorded(m_context.tryRead<ReplyLightRecordService>(), actor, m_trackedPids, m_tid),
           this, QStringLiteral("look up lit replies"), [this, generation](QSet<QString> found) {
               if (generation != m_lookupGeneration || found == m_recorded) {
                   return;
               }
               m_recorded = std::move(found);
               Q_EMIT changed();
           });
}

bool ThreadReplyInteractions::isLighted(const QString& pid, const QSet<QString>& recorded) const
{
    const auto own = m_lightOverrides.constFind(pid);
    return own != m_lightOverrides.cend() ? own.value() : recorded.contains(pid);
}

std::optional<int> ThreadReplyInteractions::lightCountOverride(const QString& pid) const
{
    const auto found = m_countOverrides.constFind(pid);
    return found != m_countOverrides.cend() ? std::optional<int>(found.value()) : std::nullopt;
}

int ThreadReplyInteractions::effectiveLightCount(const SingleReplyFloor& reply) const
{
    return m_countOverrides.value(reply.pid, reply.count);
}

QString ThreadReplyInteractions::giftTotalText(const QString& pid) const
{
    const auto found = m_giftTotals.constFind(pid);
    return found == m_giftTotals.cend() ? kNoGiftTotal
                                        : QString::number(std::max<qint64>(0, found.value()));
}

QSet<QString> ThreadReplyInteractions::effectiveLitPids(const QStringList& pids) const
{
    QSet<QString> lit;
    for (const QString& pid : pids) {
        if (isLighted(pid)) {
            lit.insert(pid);
        }
    }
    return lit;
}

ThreadReplyInteractions::Action ThreadReplyInteractions::lightTapFor(const SingleReplyFloor& reply,
                                                                     const QSet<QString>& recorded)
{
    if (m_inFlight.contains(reply.pid)) {
        return {};
    }
    return [self = QPointer(this), reply, recorded] {
        // The card may replace this callback while it runs.
        const QPointer<ThreadReplyInteractions> owner = self;
        const SingleReplyFloor target = reply;
        if (!owner) {
            return;
        }
        if (owner->isLighted(target.pid, recorded)) {
            owner->handleCancelLightTap(target);
        } else {
            owner->handleLightTap(target);
        }
    };
}

ThreadReplyInteractions::Action
ThreadReplyInteractions::unlightTapFor(const SingleReplyFloor& reply)
{
    if (m_inFlight.contains(reply.pid)) {
        return {};
    }
    return [self = QPointer(this), reply] {
        const QPointer<ThreadReplyInteractions> owner = self;
        const SingleReplyFloor target = reply;
        if (owner) {
            owner->handleUnlightTap(target);
        }
    };
}

ThreadReplyInteractions::Action
ThreadReplyInteractions::giftTotalRefreshTapFor(const SingleReplyFloor& reply)
{
    return [self = QPointer(this), reply] {
        const QPointer<ThreadReplyInteractions> owner = self;
        const SingleReplyFloor target = reply;
        if (owner) {
            owner->handleGiftTotalRefreshTap(target);
        }
    };
}

ThreadReplyInteractions::Action ThreadReplyInteractions::giftTapFor(const SingleReplyFloor& reply)
{
    return [self = QPointer(this), reply] {
        const QPointer<ThreadReplyInteractions> owner = self;
        const SingleReplyFloor target = reply;
        if (owner) {
            owner->handleGiftTap(target);
        }
    };
}

void ThreadReplyInteractions::handleLightTap(const SingleReplyFloor& reply)
{
    runLightAction(LightAction::light, reply);
}

void ThreadReplyInteractions::handleCancelLightTap(const SingleReplyFloor& reply)
{
    runLightAction(LightAction::cancelLight, reply);
}

void ThreadReplyInteractions::handleUnlightTap(const SingleReplyFloor& reply)
{
    runLightAction(LightAction::unlight, reply);
}

void ThreadReplyInteractions::runLightAction(LightAction action, const SingleReplyFloor& reply)
{
    // Copies: the card's callback that holds the reply goes with the change announced below.
    const QString pid = reply.pid;
    const int ownCount = reply.count;
    const LightActionTexts texts = textsOf(int(action));
    const QString puid = currentPuid();
    if (puid.isEmpty()) {
        showMessage(texts.signedOut);
        return;
    }
    if (m_inFlight.contains(pid)) {
        return;
    }
    if (!idsUsable(text::trimmed(pid), m_tid)) {
        showMessage(texts.failure);
        return;
    }
    m_inFlight.insert(pid);
    notifyLightChanged();
    detach(lightTask(QPointer(this), m_context, action, pid, puid, m_tid, actorKey(), ownCount),
           nullptr, QStringLiteral("send a reply light"));
}

QCoro::Task<> ThreadReplyInteractions::lightTask(QPointer<ThreadReplyInteractions> self,
                                                 AppContext& context, LightAction action,
                                                 QString pid, QString puid, QString tid,
                                                 std::optional<QString> actorKey, int ownCount)
{
    // Read now: the services outlive the page, the page may not outlive the answer.
    auto* lights = context.tryRead<ReplyLightActionService>();
    auto* records = context.tryRead<ReplyLightRecordService>();
    const LightActionTexts texts = textsOf(int(action));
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
        outcome.result = {ReplyLightActionStatus::failure, texts.failure};
    }
    const ReplyLightActionStatus status = outcome.result.status;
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
                co_await records->unmarkLighted(*actorKey, recordPid, tid);
            }
        } catch (...) {
            qWarning().noquote() << "Failed to record a reply light:"
                                 << describeException(std::current_exception());
        }
    }
    if (self) {
        self->applyLightOutcome(outcome);
    }
}

void ThreadReplyInteractions::applyLightOutcome(const LightOutcome& outcome)
{
    const LightActionTexts texts = textsOf(int(outcome.action));
    const QString& pid = outcome.pid;
    const ReplyLightActionStatus status = outcome.result.status;
    m_inFlight.remove(pid);
    std::optional<QString> message;
    const auto given = text::trimOrAbsent(outcome.result.message);
    if (status == ReplyLightActionStatus::failure) {
        message = given.value_or(texts.failure);
    } else {
        m_lightOverrides.insert(pid, outcome.action == LightAction::light);
        if (status == ReplyLightActionStatus::success) {
            const int count = m_countOverrides.value(pid, outcome.ownCount);
            switch (outcome.action) {
            case LightAction::light:
                m_countOverrides.insert(pid, count + 1);
                break;
            case LightAction::cancelLight:
                m_countOverrides.insert(pid, std::max(0, count - 1));
                break;
            case LightAction::unlight:
                m_countOverrides.insert(pid, count - 1);
                break;
            }
        } else {
            if (!m_countOverrides.contains(pid)) {
                m_countOverrides.insert(pid, outcome.ownCount);
            }
            message = given.value_or(texts.otherDone);
        }
    }
    notifyLightChanged();
    if (message) {
        showMessage(*message);
    }
}

void ThreadReplyInteractions::handleGiftTotalRefreshTap(const SingleReplyFloor& reply)
{
    const QString pid = reply.pid;
    if (m_giftRefreshing.contains(pid)) {
        return;
    }
    if (!idsUsable(text::trimmed(pid), m_tid)) {
        showMessage(ThreadGiftService::giftDetailInvalidText);
        return;
    }
    m_giftRefreshing.insert(pid);
    notifyGiftChanged();
    detach(giftTotalTask(QPointer(this), m_context, pid, m_tid), nullptr,
           QStringLiteral("load a gift total"));
}

QCoro::Task<> ThreadReplyInteractions::giftTotalTask(QPointer<ThreadReplyInteractions> self,
                                                     AppContext& context, QString pid, QString tid)
{
    auto* gifts = context.tryRead<ThreadGiftService>();
    std::optional<qint64> total;
    QString message = ThreadGiftService::giftDetailFailureText;
    try {
        if (gifts) {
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
    if (total) {
        self->m_giftTotals.insert(pid, *total);
    }
    self->notifyGiftChanged();
    if (!message.isEmpty()) {
        self->showMessage(message);
    }
}

void ThreadReplyInteractions::handleGiftTap(const SingleReplyFloor& reply)
{
    const QPointer<ThreadReplyInteractions> self(this);
    replyGiftSheet::showReplyGiftBottomSheetForReply(m_page, m_context, m_tid, reply,
                                                     [self](const QString& message) {
                                                         if (self) {
                                                             self->showMessage(message);
                                                         }
                                                     });
}

ThreadReplySheetInputs ThreadReplyInteractions::chainSheetInputs(const SingleReplyFloor& reply,
                                                                 std::optional<int> floorNumber)
{
    const ChainHooks& hooks = m_hooks;
    ThreadReplySheetInputs inputs;
    inputs.tid = m_tid;
    inputs.sourceReply = reply;
    inputs.sourceFloorNumber = floorNumber;
    const auto* settings = m_context.tryRead<AppSettingsViewModel>();
    inputs.hideSourceQuote = settings ? settings->settings().hideReplySheetSourceQuote()
                                      : AppSettings().hideReplySheetSourceQuote();
    inputs.lightRevision = m_lightRevision;
    inputs.giftTotalRevision = m_giftRevision;
    const QPointer self(this);
    inputs.isLightedFor = [self](const SingleReplyFloor& r, const QSet<QString>& recorded) {
        return self && self->isLighted(r.pid, recorded);
    };
    inputs.isLightPendingFor = [self](const SingleReplyFloor& r) {
        return self && self->isLightPending(r.pid);
    };
    inputs.lightCountFor = [self](const SingleReplyFloor& r) {
        return self ? self->effectiveLightCount(r) : r.count;
    };
    inputs.giftTotalTextFor = [self](const SingleReplyFloor& r) {
        return self ? self->giftTotalText(r.pid) : kNoGiftTotal;
    };
    inputs.isGiftTotalRefreshingFor = [self](const SingleReplyFloor& r) {
        return self && self->isGiftTotalRefreshing(r.pid);
    };
    inputs.lightTapFor = [self](const SingleReplyFloor& r, const QSet<QString>& recorded) {
        return self ? self->lightTapFor(r, recorded) : Action();
    };
    inputs.unlightTapFor = [self](const SingleReplyFloor& r) {
        return self ? self->unlightTapFor(r) : Action();
    };
    inputs.giftTotalRefreshTapFor = [self](const SingleReplyFloor& r) {
        return self ? self->giftTotalRefreshTapFor(r) : Action();
    };
    inputs.loadLightedPids = [records = m_context.tryRead<ReplyLightRecordService>(),
                              actor = actorKey(), tid = m_tid](QSet<QString> pids) {
        return findRecorded(records, actor, pids.values(), tid);
    };
    inputs.onReply = hooks.onReply;
    inputs.onReport = hooks.onReport;
    inputs.onLinkTapped = hooks.onLinkTapped;
    inputs.onOpenPhotoGallery = hooks.onOpenPhotoGallery;
    inputs.onUserHome = hooks.onUserHome;
    return inputs;
}

void ThreadReplyInteractions::openReplyChain(const SingleReplyFloor& reply,
                                             std::optional<int> floorNumber)
{
    if (!m_page || !idsUsable(text::trimmed(reply.pid), m_tid)) {
        return;
    }
    threadReplySheet::showThreadReplySheet(m_page, m_context, chainSheetInputs(reply, floorNumber));
}

void ThreadReplyInteractions::notifyLightChanged()
{
    Q_EMIT changed();
    m_lightRevision->raise();
}

void ThreadReplyInteractions::notifyGiftChanged()
{
    Q_EMIT changed();
    m_giftRevision->raise();
}

void ThreadReplyInteractions::showMessage(const QString& message) const
{
    if (m_page) {
        showFloatingSnackBar(m_page, text::singleLine(message, kMessageMaxLength));
    }
}
