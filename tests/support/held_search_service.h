#pragma once

#include "services/search/thread_search_service.h"

#include <QList>
#include <QString>

#include <coroutine>
#include <map>

// One result page with one hit whose title is the given text.
inline SearchResults searchResultsOf(int page, int totalPage, const QString& title)
{
    SearchResults results;
    results.query.q = title;
    results.query.pageText = QString::number(page);
    results.searchRes.count = 10L * totalPage;
    results.searchRes.totalPage = totalPage;
    SingleResult hit;
    hit.id = QStringLiteral("101");
    hit.title = title;
    hit.fid = QStringLiteral("788");
    results.searchRes.data = {hit};
    return results;
}

// Search answers that wait until the test gives them. Calls are numbered from 0 in the order
// they were made; answer() resumes the waiting search at once.
class HeldSearchService final : public ThreadSearchService {
public:
    struct Call {
        QString query;
        int page = 1;
        ThreadSearchSort sort = ThreadSearchSort::general;
    };

    using ThreadSearchService::ThreadSearchService;

    QList<Call> calls;

    QCoro::Task<Result<SearchResults>> searchThreads(QString query, int page,
                                                     ThreadSearchSort sort) override
    {
        const int index = int(calls.size());
        calls.append({query, page, sort});
        co_await Wait{this, index};
        co_return m_answers.find(index)->second;
    }

    // Ends every search still waiting, so none is left hanging.
    void answerRest()
    {
        for (int i = 0; i < calls.size(); ++i) {
            if (m_answers.find(i) == m_answers.end()) {
                answer(i, Result<SearchResults>::failure(QStringLiteral("closed")));
            }
        }
    }

    void answer(int index, Result<SearchResults> result)
    {
        m_answers.insert_or_assign(index, std::move(result));
        const auto waiter = m_waiters.find(index);
        if (waiter != m_waiters.end()) {
            const std::coroutine_handle<> handle = waiter->second;
            m_waiters.erase(waiter);
            handle.resume();
        }
    }

private:
    struct Wait {
        HeldSearchService* service;
        int index;

        bool await_ready() const { return service->m_answers.count(index) != 0; }
        void await_suspend(std::coroutine_handle<> handle) { service->m_waiters[index] = handle; }
        void await_resume() const noexcept {}
    };

    std::map<int, Result<SearchResults>> m_answers;
    std::map<int, std::coroutine_handle<>> m_waiters;
};
