/*
 * Keeps a map of levels by pid and a stack of pids whose last entry is the level shown, and
 * forwards load requests to the levels. Opening a reply first makes or finds its level, then
 * pushes the pid, announces the change and starts the first page; stepping back only pops the
 * stack, so the level and its replies stay in the map. Level changes come back through one
 * connection per level and go out as levelChanged() plus a listener notification. After dispose()
 * the load requests and the opening of replies do nothing.
 */
#include "viewModels/thread/thread_reply_chain_view_model.h"

#include "network/failure_reason.h"
#include "services/thread/thread_reply_service.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "utils/user_facing_exception.h"

#include <QDebug>

#include <algorithm>

ThreadReplyChainViewModel::ThreadReplyChainViewModel(ThreadReplyService& service, QString tid,
                                                     SingleReplyFloor source,
                                                     std::optional<int> sourceFloorNumber,
                                                     LoadLightedPids loadLightedPids,
                                                     QObject* parent)
    : ChangeNotifier(parent)
    , m_service(service)
    , m_tid(std::move(tid))
    , m_loadLightedPids(std::move(loadLightedPids))
{
    // Runs in the body because levelFor() hands m_service, m_tid and m_loadLightedPids to the new
    // level. It also makes the stack non-empty, which currentLevel() relies on.
    m_stack.append(levelFor(source, sourceFloorNumber)->pid());
}

ThreadReplyChainViewModel::~ThreadReplyChainViewModel() = default;

ThreadReplyChainViewModel*
ThreadReplyChainViewModel::fromContext(AppContext& context, QString tid, SingleReplyFloor source,
                                       std::optional<int> sourceFloorNumber,
                                       LoadLightedPids loadLightedPids, QObject* parent)
{
    auto* service = context.tryRead<ThreadReplyService>();
    if (!service) {
        return nullptr;
    }
    // Belongs to the given parent; without a parent the caller owns it.
    return new ThreadReplyChainViewModel(*service, std::move(tid), std::move(source),
                                         sourceFloorNumber, std::move(loadLightedPids), parent);
}

const ReplyChainLevel& ThreadReplyChainViewModel::currentLevel() const
{
    // The pointer is never null: a pid is pushed only after levelFor() has put its level in the
    // map, and levels are not removed.
    return *m_levels.value(m_stack.constLast());
}

const ReplyChainLevel* ThreadReplyChainViewModel::level(const QString& pid) const
{
    return m_levels.value(pid);
}

ReplyChainLevel* ThreadReplyChainViewModel::level(const QString& pid)
{
    return m_levels.value(pid);
}

ReplyChainLevel* ThreadReplyChainViewModel::levelFor(const SingleReplyFloor& source,
                                                     std::optional<int> floorNumber)
{
    // A known level is returned as it is, so a different floor number or source passed later has
    // no effect on it.
    if (ReplyChainLevel* known = m_levels.value(source.pid)) {
        return known;
    }
    auto* made =
        new ReplyChainLevel(m_service, m_tid, source, floorNumber, m_loadLightedPids, this);
    m_levels.insert(source.pid, made);
    // The lambda holds its own copy of the pid, since the source reply may be gone when the level
    // changes.
    connect(made, &ChangeNotifier::changed, this, [this, pid = source.pid] { announceLevel(pid); });
    return made;
}

void ThreadReplyChainViewModel::announceLevel(const QString& pid)
{
    if (isDisposed()) {
        return;
    }
    Q_EMIT levelChanged(pid);
    notifyListeners();
}

void ThreadReplyChainViewModel::dispose()
{
    // Comes before the levels so that a change announced while they are being disposed stops at
    // the check in announceLevel().
    ChangeNotifier::dispose();
    for (ReplyChainLevel* made : std::as_const(m_levels)) {
        made->dispose();
    }
}

void ThreadReplyChainViewModel::openReplyChain(const SingleReplyFloor& reply)
{
    if (isDisposed()) {
        return;
    }
    levelFor(reply, reply.serverFloorNumber);
    // The same pid may be pushed twice: opening B from A and then A again gives A, B, A, a depth
    // of 3 over two levels.
    m_stack.append(reply.pid);
    Q_EMIT stackChanged();
    notifyListeners();
    startLoad(reply.pid);
}

bool ThreadReplyChainViewModel::back()
{
    // The source reply is never popped, which keeps the stack non-empty.
    if (m_stack.size() <= 1) {
        return false;
    }
    m_stack.removeLast();
    if (!isDisposed()) {
        Q_EMIT stackChanged();
        notifyListeners();
    }
    return true;
}

void ThreadReplyChainViewModel::startLoad(const QString& pid)
{
    detach(ensureLoaded(pid), this, QStringLiteral("load the replies of %1").arg(pid));
}

// Takes the pid by value because the coroutine can outlive the caller's string. Nothing of the
// model is used after the await.
QCoro::Task<> ThreadReplyChainViewModel::ensureLoaded(QString pid)
{
    ReplyChainLevel* shown = level(pid);
    if (isDisposed() || !shown) {
        co_return;
    }
    auto loading = shown->ensureLoaded();
    co_await std::move(loading);
}

QCoro::Task<> ThreadReplyChainViewModel::loadMore(QString pid)
{
    ReplyChainLevel* shown = level(pid);
    if (isDisposed() || !shown) {
        co_return;
    }
    auto loading = shown->loadMore();
    co_await std::move(loading);
}

QCoro::Task<> ThreadReplyChainViewModel::ensurePersistedLightedPidsLoaded(QString pid)
{
    ReplyChainLevel* shown = level(pid);
    if (isDisposed() || !shown) {
        co_return;
    }
    auto looking = shown->ensurePersistedLightedPidsLoaded();
    co_await std::move(looking);
}

QString ThreadReplyChainViewModel::persistedLightedRequestKeyFor(const QSet<QString>& pids)
{
    QStringList ids;
    for (const QString& pid : pids) {
        const QString id = text::trimmed(pid);
        if (!id.isEmpty()) {
            ids.append(id);
        }
    }
    // Needed although the input is a set: "10" and " 10" are distinct there but equal once
    // trimmed.
    ids.removeDuplicates();
    // A QSet has no fixed order, so sorting gives equal sets equal keys. The order is textual: 9
    // and 10 give "10,9".
    std::sort(ids.begin(), ids.end());
    return ids.join(QLatin1Char(','));
}

QString ThreadReplyChainViewModel::failureText(const std::exception_ptr& error)
{
    // The reason in Chinese for the sheet; what the network or the parser said, for the log.
    qWarning().noquote() << "Failed to load replies:" << describeException(error);
    const QString text = failureReason(error);
    return text.isEmpty() ? ThreadReplyService::defaultFailureMessage : text;
}
