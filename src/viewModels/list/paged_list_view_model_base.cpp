/*
 * Holds the load state that the typed list builds on: the flags, the errors and the load number.
 * beginLoad() hands out a new number, and an answer counts only while isCurrentLoad() still
 * matches it.
 */
#include "viewModels/list/paged_list_view_model_base.h"

#include "utils/detach.h"

PagedListViewModelBase::PagedListViewModelBase(Paging paging, QObject* parent)
    : ChangeNotifier(parent)
    , m_paging(paging)
{}

bool PagedListViewModelBase::isCurrentLoad(quint64 generation) const
{
    return !isDisposed() && generation == m_generation;
}

bool PagedListViewModelBase::canLoadMore() const
{
    // A failed load stops the unasked loading of fillViewport(), which could otherwise repeat the
    // failure; beginLoad() lifts this.
    return m_paging == Paging::append && m_hasNextPage && !isBusy() && !m_lastLoadFailed &&
           !isDisposed();
}

void PagedListViewModelBase::fillViewport()
{
    if (canLoadMore()) {
        detach(loadMore(), this, QStringLiteral("load more of the list"));
    }
}

std::optional<QString> PagedListViewModelBase::failureText(const std::exception_ptr&, bool) const
{
    // With no sentence, the typed list's run() rethrows the failure to whoever awaits the load.
    return std::nullopt;
}

quint64 PagedListViewModelBase::beginLoad(bool furtherPage)
{
    m_loading = !furtherPage;
    m_loadingMore = furtherPage;
    m_lastLoadFailed = false;
    m_error.reset();
    m_loadMoreError.reset();
    return ++m_generation;
}

void PagedListViewModelBase::endLoad()
{
    m_loading = false;
    m_loadingMore = false;
}

void PagedListViewModelBase::failLoad(bool furtherPage, const std::optional<QString>& sentence)
{
    m_lastLoadFailed = true;
    (furtherPage ? m_loadMoreError : m_error) = sentence;
}

void PagedListViewModelBase::dropLoads()
{
    // Raising the number without starting a load makes a running one stale.
    ++m_generation;
    endLoad();
    m_lastLoadFailed = false;
    m_error.reset();
    m_loadMoreError.reset();
}

bool PagedListViewModelBase::hasRunningLoad() const
{
    return isBusy() && m_running.isValid() && !m_running.isDone();
}

QCoro::Task<> PagedListViewModelBase::waitForRunningLoad()
{
    if (!hasRunningLoad()) {
        co_return;
    }
    // The copy keeps the awaited task, as m_running may be replaced by a newer load meanwhile.
    const SharedTask<void> running = m_running;
    try {
        co_await running;
    } catch (...) {
        // The caller that started the load hears of its failure.
    }
}
