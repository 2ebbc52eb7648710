#include "viewModels/thread/thread_reply_chain_view_model.h"

#include "services/thread/thread_reply_service.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "utils/user_facing_exception.h"

#include <QPointer>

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
    auto level = std::make_unique<ReplyChainLevel>();
    level->sourceReply = std::move(source);
    level->floorNumber = sourceFloorNumber;
    const QString pid = level->pid();
    m_levels.emplace(pid, std::move(level));
    m_stack.append(pid);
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
    return new ThreadReplyChainViewModel(*service, std::move(tid), std::move(source),
                                         sourceFloorNumber, std::move(loadLightedPids), parent);
}

const ReplyChainLevel& ThreadReplyChainViewModel::currentLevel() const
{
    return *m_levels.at(m_stack.constLast());
}

const ReplyChainLevel* ThreadReplyChainViewModel::level(const QString& pid) const
{
    const auto it = m_levels.find(pid);
    return it == m_levels.end() ? nullptr : it->second.get();
}

ReplyChainLevel* ThreadReplyChainViewModel::mutableLevel(const QString& pid)
{
    const auto it = m_levels.find(pid);
    return it == m_levels.end() ? nullptr : it->second.get();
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
    ChangeNotifier::dispose();
}

void ThreadReplyChainViewModel::openReplyChain(const SingleReplyFloor& reply)
{
    if (isDisposed()) {
        return;
    }
    if (!m_levels.contains(reply.pid)) {
        auto level = std::make_unique<ReplyChainLevel>();
        level->sourceReply = reply;
        level->floorNumber = reply.serverFloorNumber;
        m_levels.emplace(reply.pid, std::move(level));
    }
    m_stack.append(reply.pid);
    Q_EMIT stackChanged();
    notifyListeners();
    startLoad(reply.pid);
}

bool ThreadReplyChainViewModel::back()
{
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

void ThreadReplyChainViewModel::startLightLookup(const QString& pid)
{
    detach(ensurePersistedLightedPidsLoaded(pid), this,
           QStringLiteral("look up the lit replies of %1").arg(pid));
}

QCoro::Task<> ThreadReplyChainViewModel::ensureLoaded(QString pid)
{
    ReplyChainLevel* level = mutableLevel(pid);
    if (isDisposed() || !level || level->loaded || level->loading) {
        co_return;
    }
    level->loading = true;
    level->error.reset();
    announceLevel(pid);

    QPointer<ThreadReplyChainViewModel> guard(this);
    std::optional<ThreadReplyPage> page;
    std::exception_ptr failure;
    try {
        page = co_await m_service.getReplyPage(pid, m_tid);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard || isDisposed()) {
        co_return;
    }
    level = mutableLevel(pid);
    level->loading = false;
    if (!page) {
        level->error = failureText(failure);
        announceLevel(pid);
        co_return;
    }
    level->loaded = true;
    level->replies = std::move(page->replies);
    level->nextPage = page->nextPage;
    level->loadMoreError.reset();
    announceLevel(pid);
    startLightLookup(pid);
}

QCoro::Task<> ThreadReplyChainViewModel::loadMore(QString pid)
{
    ReplyChainLevel* level = mutableLevel(pid);
    if (isDisposed() || !level || level->loading || level->loadingMore || level->nextPage <= 0) {
        co_return;
    }
    const int pageNumber = level->nextPage;
    level->loadingMore = true;
    level->loadMoreError.reset();
    announceLevel(pid);

    QPointer<ThreadReplyChainViewModel> guard(this);
    std::optional<ThreadReplyPage> page;
    std::exception_ptr failure;
    try {
        page = co_await m_service.getReplyPage(pid, m_tid, pageNumber);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard || isDisposed()) {
        co_return;
    }
    level = mutableLevel(pid);
    level->loadingMore = false;
    if (!page) {
        level->loadMoreError = failureText(failure);
        announceLevel(pid);
        co_return;
    }
    level->replies.append(page->replies);
    level->nextPage = page->nextPage;
    announceLevel(pid);
    startLightLookup(pid);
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
    ids.removeDuplicates();
    std::sort(ids.begin(), ids.end());
    return ids.join(QLatin1Char(','));
}

QCoro::Task<> ThreadReplyChainViewModel::ensurePersistedLightedPidsLoaded(QString pid)
{
    ReplyChainLevel* level = mutableLevel(pid);
    if (isDisposed() || !level) {
        co_return;
    }
    QSet<QString> ids;
    for (const SingleReplyFloor& reply : std::as_const(level->replies)) {
        const QString id = text::trimmed(reply.pid);
        if (!id.isEmpty()) {
            ids.insert(id);
        }
    }
    const QString key = persistedLightedRequestKeyFor(ids);
    if (level->persistedLightedRequestKey == key) {
        co_return;
    }
    level->persistedLightedRequestKey = key;
    if (ids.isEmpty()) {
        level->persistedLightedPids.clear();
        announceLevel(pid);
        co_return;
    }
    announceLevel(pid);

    QSet<QString> found;
    if (m_loadLightedPids) {
        QPointer<ThreadReplyChainViewModel> guard(this);
        // A copy: the lookup may outlive this model.
        const LoadLightedPids lookup = m_loadLightedPids;
        try {
            found = co_await lookup(ids);
        } catch (...) {
            qWarning().noquote() << "Failed to look up the lit replies:"
                                 << describeException(std::current_exception());
            found.clear();
        }
        if (!guard) {
            co_return;
        }
    }
    level = mutableLevel(pid);
    if (isDisposed() || !level || level->persistedLightedRequestKey != key) {
        co_return;
    }
    level->persistedLightedPids = std::move(found);
    announceLevel(pid);
}

QString ThreadReplyChainViewModel::failureText(const std::exception_ptr& error)
{
    const QString text = describeException(error);
    return text.isEmpty() ? ThreadReplyService::defaultFailureMessage : text;
}
