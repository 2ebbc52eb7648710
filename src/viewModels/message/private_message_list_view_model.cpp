#include "viewModels/message/private_message_list_view_model.h"

#include "services/private_message/private_message_list_service.h"
#include "utils/user_facing_exception.h"
#include "viewModels/message/private_message_paging.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

#include <exception>

PrivateMessageListViewModel::PrivateMessageListViewModel(PrivateMessageListService& service,
                                                         QObject* parent)
    : ChangeNotifier(parent)
    , m_service(service)
{}

PrivateMessageListViewModel::~PrivateMessageListViewModel() = default;

QCoro::Task<> PrivateMessageListViewModel::refresh()
{
    if (m_isLoading) {
        co_return;
    }
    auto fetching = fetchPage(1, true);
    co_await std::move(fetching);
}

QCoro::Task<> PrivateMessageListViewModel::loadMore()
{
    if (m_isLoading || m_hasReachedEnd) {
        co_return;
    }
    auto fetching = fetchPage(m_nextPage, false);
    co_await std::move(fetching);
}

QCoro::Task<> PrivateMessageListViewModel::setUnreadOnly(bool unreadOnly)
{
    if (unreadOnly == m_unreadOnly) {
        co_return;
    }
    m_unreadOnly = unreadOnly;
    notifyListeners();
    auto refreshing = refresh();
    co_await std::move(refreshing);
}

void PrivateMessageListViewModel::clearState()
{
    ++m_generation;
    m_messageList.reset();
    m_isLoading = false;
    m_errorMessage.reset();
    m_hasReachedEnd = false;
    m_nextPage = 1;
    notifyListeners();
}

QCoro::Task<> PrivateMessageListViewModel::fetchPage(qint64 page, bool reset)
{
    const int generation = m_generation;
    m_isLoading = true;
    if (reset) {
        m_errorMessage.reset();
    }
    notifyListeners();

    const QPointer<PrivateMessageListViewModel> self(this);
    std::optional<PrivateMessageList> answer;
    std::exception_ptr failure;
    try {
        auto fetching = m_service.getList(page, m_unreadOnly);
        answer = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_generation) {
        co_return;
    }

    if (answer) {
        const qsizetype received = answer->dataList.size();
        QList<PrivateMessagePeek> conversations;
        if (reset || !m_messageList) {
            conversations = std::move(answer->dataList);
        } else {
            conversations = m_messageList->dataList;
            QSet<qint64> seen;
            seen.reserve(conversations.size() + received);
            for (const PrivateMessagePeek& peek : std::as_const(conversations)) {
                seen.insert(peek.sid);
            }
            for (PrivateMessagePeek& peek : answer->dataList) {
                if (!seen.contains(peek.sid)) {
                    seen.insert(peek.sid);
                    conversations.append(std::move(peek));
                }
            }
        }
        m_messageList = PrivateMessageList{answer->page, std::move(conversations)};
        m_nextPage = private_message_paging::nextPageAfter(answer->page);
        m_hasReachedEnd = private_message_paging::reachedEnd(answer->page, received);
        m_errorMessage.reset();
        ++m_loadVersion;
    } else {
        m_errorMessage = reset ? firstPageFailureText : loadMoreFailureText;
        qWarning().noquote() << QStringLiteral("Failed to fetch private message list: ") +
                                    describeException(failure);
    }
    m_isLoading = false;
    notifyListeners();
}
