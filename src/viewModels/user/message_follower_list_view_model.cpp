#include "viewModels/user/message_follower_list_view_model.h"

#include "services/message/message_follower_list_service.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/text_rules.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

MessageFollowerListViewModel::MessageFollowerListViewModel(MessageFollowerListService& service,
                                                           QString puid, QObject* parent)
    : PagedListViewModelBase(Paging::append, parent)
    , m_service(service)
    , m_puid(std::move(puid))
{}

MessageFollowerListViewModel*
MessageFollowerListViewModel::fromContext(AppContext& context, const QString& puid, QObject* parent)
{
    auto* service = context.tryRead<MessageFollowerListService>();
    return service ? new MessageFollowerListViewModel(*service, puid, parent) : nullptr;
}

QCoro::Task<> MessageFollowerListViewModel::init()
{
    auto refreshing = refresh();
    co_await std::move(refreshing);
}

QCoro::Task<> MessageFollowerListViewModel::retryInitialLoad()
{
    auto refreshing = refresh();
    co_await std::move(refreshing);
}

QCoro::Task<> MessageFollowerListViewModel::refresh()
{
    if (isBusy()) {
        co_return;
    }
    auto fetching = fetchPage(std::nullopt, true);
    co_await std::move(fetching);
}

QCoro::Task<> MessageFollowerListViewModel::loadMore()
{
    if (isBusy() || m_reachedEnd) {
        co_return;
    }
    const QString cursor = m_nextCursor ? text::trimmed(*m_nextCursor) : QString();
    if (cursor.isEmpty()) {
        m_reachedEnd = true;
        setHasNextPage(false);
        notifyListeners();
        co_return;
    }
    auto fetching = fetchPage(cursor, false);
    co_await std::move(fetching);
}

QCoro::Task<> MessageFollowerListViewModel::fetchPage(std::optional<QString> cursor, bool isRefresh)
{
    const bool hadFollowers = itemCount() > 0;
    const quint64 generation = beginLoad(!isRefresh);
    if (isRefresh && !hadFollowers) {
        m_errorMessage.reset();
    }
    notifyListeners();

    QPointer<MessageFollowerListViewModel> self(this);
    std::optional<MessageFollowerList> page;
    QString error;
    try {
        auto fetching = m_service.fetchList(cursor, m_puid);
        page = co_await std::move(fetching);
    } catch (...) {
        error = describeException(std::current_exception());
    }
    if (!self || !isCurrentLoad(generation)) {
        co_return;
    }
    endLoad();
    if (page) {
        if (isRefresh) {
            m_newFollowers = page->newList;
            m_historyFollowers = page->hisList;
        } else {
            m_newFollowers = mergeFollowers(m_newFollowers, page->newList);
            m_historyFollowers = mergeFollowers(m_historyFollowers, page->hisList);
        }
        m_nextCursor = text::trimOrAbsent(page->pageStr);
        m_reachedEnd = !(page->hasNextPage && !page->hisList.isEmpty() && m_nextCursor);
        m_errorMessage.reset();
    } else {
        m_errorMessage = !isRefresh     ? loadMoreFailed
                         : hadFollowers ? refreshFailed
                                        : initialLoadFailed;
        qWarning().noquote() << "Failed to fetch follower list:" << error;
        // Only a first load without followers gives way to the full-page error; the others
        // keep the rows, and the page shows the sentence above them.
        failLoad(!isRefresh, isRefresh && !hadFollowers ? m_errorMessage : std::nullopt);
    }
    setHasNextPage(!m_reachedEnd);
    m_loadedOnce = true;
    notifyListeners();
}

int MessageFollowerListViewModel::mutualFollowCount() const
{
    int count = 0;
    for (const QList<SingleFollower>* list : {&m_newFollowers, &m_historyFollowers}) {
        for (const SingleFollower& follower : *list) {
            count += follower.isMutual() ? 1 : 0;
        }
    }
    return count;
}

bool MessageFollowerListViewModel::hasInitialLoadError() const
{
    return m_loadedOnce && m_errorMessage && m_newFollowers.isEmpty() &&
           m_historyFollowers.isEmpty() && !isBusy();
}

QList<SingleFollower>
MessageFollowerListViewModel::mergeFollowers(const QList<SingleFollower>& held,
                                             const QList<SingleFollower>& incoming)
{
    QList<SingleFollower> merged;
    merged.reserve(held.size() + incoming.size());
    QSet<qint64> seen;
    for (const QList<SingleFollower>* list : {&held, &incoming}) {
        for (const SingleFollower& follower : *list) {
            if (!seen.contains(follower.id)) {
                seen.insert(follower.id);
                merged.append(follower);
            }
        }
    }
    return merged;
}
