#pragma once

#include "viewModels/list/paged_list_view_model_base.h"

#include <QList>
#include <QPointer>

#include <exception>
#include <optional>
#include <utility>
#include <variant>

// What a paged list asks its source for.
template <typename Key>
struct PageRequest {
    Key page{};
    // A further page, appended under the rows shown; otherwise the page replaces them.
    bool furtherPage = false;
    // The load's number: its answer counts only while isCurrentLoad(generation).
    quint64 generation = 0;
};

// One answer of a paged list's source.
template <typename Item, typename Key = int, typename Extra = std::monostate>
struct ListPage {
    QList<Item> items;
    // The page that follows; none at the end of the list.
    std::optional<Key> next;
    // The page the answer says it is, when it says; else it is the one asked for.
    std::optional<Key> page;
    // What else the answer carries (totals, counts), for pageArrived().
    Extra extra{};
};

// The rows of a paged list and its loads (see PagedListViewModelBase for the rules), over the
// page source that a subclass implements in fetchPage(). Item: one row; Key: what names a page
// (a page number, a cursor); Extra: what else an answer carries that the subclass keeps.
//
// Listeners hear once when a load starts and once when its answer has been applied or its
// failure recorded; a subclass sets its own fields first and then calls the operation, so each
// step is one notification. While a load runs the rows shown stay.
template <typename Item, typename Key = int, typename Extra = std::monostate>
class PagedListViewModel : public PagedListViewModelBase {
public:
    using Page = ListPage<Item, Key, Extra>;
    using Request = PageRequest<Key>;

    const QList<Item>& items() const { return m_items; }
    qsizetype itemCount() const override { return m_items.size(); }
    // Of a paginated list, the page shown, or the one asked for while it loads; of an appended
    // list, the last page appended.
    const Key& currentPage() const { return m_page; }
    const std::optional<Key>& nextPage() const { return m_next; }

    QCoro::Task<> refresh() override
    {
        if (hasRunningLoad()) {
            auto waiting = waitForRunningLoad();
            co_await std::move(waiting);
            co_return;
        }
        auto loading = reload(paging() == Paging::append ? m_firstPage : m_page);
        co_await std::move(loading);
    }

    QCoro::Task<> loadMore() override
    {
        if (paging() != Paging::append || isBusy() || !m_next) {
            co_return;
        }
        auto loading = start({*m_next, true, 0}, std::nullopt);
        co_await std::move(loading);
    }

    // Loads the page (the first one when none is given) in place of the rows at once, even
    // over a running load, whose answer is then dropped. The rows stay until the answer
    // replaces them; when it fails, a paginated list stays on the page asked for.
    QCoro::Task<> reload(std::optional<Key> page = std::nullopt)
    {
        auto loading = start({page.value_or(m_firstPage), false, 0}, std::nullopt);
        co_await std::move(loading);
    }

    // Shows another page of a paginated list; nothing while a load runs or for the page shown.
    // The page counts as shown at once and goes back to the one before when its load fails.
    QCoro::Task<> goToPage(Key page)
    {
        if (paging() != Paging::pages || isBusy() || page == m_page) {
            co_return;
        }
        const Key before = m_page;
        auto loading = start({std::move(page), false, 0}, before);
        co_await std::move(loading);
    }

    // Back to the start: no rows, the first page, no further page, no load, no error; the
    // answer of a running load is dropped. Notifies.
    void reset()
    {
        dropLoads();
        m_items.clear();
        m_page = m_firstPage;
        setNextPage(std::nullopt);
        notifyListeners();
    }

protected:
    PagedListViewModel(Paging paging, Key firstPage, QObject* parent = nullptr)
        : PagedListViewModelBase(paging, parent)
        , m_firstPage(firstPage)
        , m_page(std::move(firstPage))
    {}

    // Asks the source for a page; throws when that fails. It starts right after listeners
    // heard that the load started. A source that awaits more than once checks
    // isCurrentLoad(request.generation) in between, and a QPointer to itself, so that a stale
    // load asks for nothing more.
    virtual QCoro::Task<Page> fetchPage(Request request) = 0;
    // The newest load's answer is about to replace or extend the rows; keeps what else it
    // carries. Listeners hear after.
    virtual void pageArrived(const Request&, const Page&) {}
    // The newest load failed and its sentence is kept. Listeners hear after.
    virtual void pageFailed(const Request&, const std::exception_ptr&) {}
    // The newest load's answer has replaced or extended the rows, and listeners have heard;
    // for work that follows from the rows shown (not while the model is disposed).
    virtual void pageApplied(const Request&) {}

    // None of these notifies.
    void setNextPage(std::optional<Key> next)
    {
        m_next = std::move(next);
        setHasNextPage(m_next.has_value());
    }
    void setCurrentPage(Key page) { m_page = std::move(page); }
    void setItems(QList<Item> items) { m_items = std::move(items); }

private:
    // pageBefore: the page to go back to when the load fails.
    QCoro::Task<> start(Request request, std::optional<Key> pageBefore)
    {
        const SharedTask<void> running(run(std::move(request), std::move(pageBefore)));
        setRunningLoad(running);
        co_await running;
    }

    QCoro::Task<> run(Request request, std::optional<Key> pageBefore);

    Key m_firstPage;
    Key m_page;
    std::optional<Key> m_next;
    QList<Item> m_items;
};

template <typename Item, typename Key, typename Extra>
QCoro::Task<> PagedListViewModel<Item, Key, Extra>::run(Request request,
                                                        std::optional<Key> pageBefore)
{
    request.generation = beginLoad(request.furtherPage);
    if (!request.furtherPage && paging() == Paging::pages) {
        m_page = request.page;
    }
    notifyListeners();

    QPointer<PagedListViewModelBase> self(this);
    std::optional<Page> answer;
    std::exception_ptr failure;
    try {
        auto fetching = fetchPage(request);
        answer.emplace(co_await std::move(fetching));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrentLoad(request.generation)) {
        co_return;
    }
    endLoad();
    if (failure) {
        const std::optional<QString> sentence = failureText(failure, request.furtherPage);
        failLoad(request.furtherPage, sentence);
        if (pageBefore) {
            m_page = *pageBefore;
        }
        pageFailed(request, failure);
        notifyListeners();
        if (!sentence) {
            std::rethrow_exception(failure);
        }
        co_return;
    }
    pageArrived(request, *answer);
    m_page = answer->page.value_or(request.page);
    setNextPage(answer->next);
    if (request.furtherPage) {
        m_items.append(answer->items);
    } else {
        m_items = std::move(answer->items);
    }
    notifyListeners();
    if (self && !isDisposed()) {
        pageApplied(request);
    }
}
