/*
 * Loads a mention feed page by page. init() and loadMore() only decide whether a load may start;
 * load() fetches, stores and reports for both. The generation number ties an answer to the feed it
 * was asked for, and the page string of the last stored page leads to the next one.
 */
#include "viewModels/message/mention_view_model.h"

#include "models/mention/mention_light.h"
#include "models/mention/mention_reply.h"
#include "services/mention/mention_service.h"

#include <QPointer>

template <typename T>
MentionViewModel<T>::MentionViewModel(MentionService<T>& service, QObject* parent)
    : ChangeNotifier(parent)
    , m_service(service)
{}

template <typename T>
QCoro::Task<> MentionViewModel<T>::init()
{
    if (m_isLoading) {
        co_return;
    }
    auto loading = load(true);
    co_await std::move(loading);
}

template <typename T>
QCoro::Task<> MentionViewModel<T>::loadMore()
{
    if (m_isLoading || !m_hasNextPage) {
        co_return;
    }
    auto loading = load(false);
    co_await std::move(loading);
}

template <typename T>
void MentionViewModel<T>::clear()
{
    ++m_generation;
    m_newList.clear();
    m_oldList.clear();
    m_pageStr.reset();
    m_hasNextPage = false;
    // Lets init() start a new load at once although the old request may still be running; the old
    // answer carries the earlier generation and is dropped.
    m_isLoading = false;
    m_errorMessage.reset();
    notifyListeners();
}

template <typename T>
QCoro::Task<> MentionViewModel<T>::load(bool firstPage)
{
    const quint64 generation = m_generation;
    m_isLoading = true;
    m_errorMessage.reset();
    notifyListeners();
    const QPointer<QObject> self(this);
    std::optional<MentionPage<T>> page;
    try {
        // A failed load leaves the stored page string alone, so the next loadMore() asks for the
        // same page again.
        auto fetching = m_service.getList(firstPage ? std::nullopt : m_pageStr);
        page = co_await std::move(fetching);
    } catch (...) {
        // self is tested first because reading m_generation needs a living object.
        if (!self || generation != m_generation) {
            // The feed it was for has been cleared: nobody waits for its failure.
            co_return;
        }
        m_isLoading = false;
        m_errorMessage = firstPage ? firstPageFailureText : furtherPageFailureText;
        notifyListeners();
        throw;
    }
    if (!self || generation != m_generation) {
        co_return;
    }
    if (firstPage) {
        m_newList = std::move(page->newList);
        m_oldList = std::move(page->oldList);
    } else {
        m_newList.append(std::move(page->newList));
        m_oldList.append(std::move(page->oldList));
    }
    m_pageStr = std::move(page->pageStr);
    m_hasNextPage = page->hasNextPage;
    ++m_loadCount;
    m_isLoading = false;
    notifyListeners();
}

// The member definitions live in this source file, so another item type needs its own line here to
// link.
template class MentionViewModel<MentionReply>;
template class MentionViewModel<MentionLight>;
