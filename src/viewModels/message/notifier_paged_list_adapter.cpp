/*
 * Turns a source's loading flag into the begin, end and fail steps of the paged list. mirror()
 * compares that flag with the adapter's own busy state on every source change and takes a step
 * only when they differ, while run() forwards a request and records beforehand whether it asks for
 * a further page.
 */
#include "viewModels/message/notifier_paged_list_adapter.h"

#include <QPointer>

NotifierPagedListAdapter::NotifierPagedListAdapter(Source source, QObject* parent)
    : PagedListViewModelBase(Paging::append, parent)
    , m_source(std::move(source))
{
    connect(m_source.notifier, &ChangeNotifier::changed, this, &NotifierPagedListAdapter::mirror);
    // Picks up a load that the source had already begun before the adapter connected.
    mirror();
}

void NotifierPagedListAdapter::mirror()
{
    const bool loading = m_source.isLoading();
    if (loading && !isBusy()) {
        m_furtherPage = m_moreRequested;
        beginLoad(m_furtherPage);
    } else if (!loading && isBusy()) {
        endLoad();
        const std::optional<QString> error =
            m_source.errorText ? m_source.errorText() : std::nullopt;
        if (error || (m_source.failed && m_source.failed())) {
            failLoad(m_furtherPage, error);
        }
    }
    // The mark serves one source change only, so a load the source later starts by itself counts
    // as replacing the rows.
    m_moreRequested = false;
    setHasNextPage(m_source.hasNextPage());
    notifyListeners();
}

QCoro::Task<> NotifierPagedListAdapter::run(bool furtherPage)
{
    const QPointer<NotifierPagedListAdapter> guard(this);
    m_moreRequested = furtherPage;
    try {
        auto loading = furtherPage ? m_source.loadMore() : m_source.refresh();
        co_await std::move(loading);
    } catch (...) {
        if (guard) {
            m_moreRequested = false;
            // The failure the source reported as it ended keeps its sentence.
            if (!lastLoadFailed()) {
                failLoad(furtherPage, std::nullopt);
            }
            notifyListeners();
        }
        // Rethrown even when the adapter is gone, so the awaiting caller still hears of the
        // failure.
        throw;
    }
    if (guard) {
        m_moreRequested = false;
    }
}

QCoro::Task<> NotifierPagedListAdapter::refresh()
{
    return run(false);
}

QCoro::Task<> NotifierPagedListAdapter::loadMore()
{
    // Asked for, it also asks again after a failure (the automatic next page does not).
    if (!hasNextPage() || isBusy() || isDisposed() || m_source.isLoading()) {
        co_return;
    }
    auto running = run(true);
    co_await std::move(running);
}
