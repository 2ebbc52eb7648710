#pragma once

#include "utils/change_notifier.h"
#include "utils/shared_task.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>

// The part of a paged list's view model that does not depend on the type of its rows: what the
// paged list body reads and calls (PagedListViewModel holds the rows and runs the loads).
//
// A list loads in one of two ways. Appended lists show the first page and add each further
// page under it (loadMore); paginated lists show one page at a time and replace it
// (goToPage). Either way a load replaces the rows when it is a first page, a reload or a page
// change (isLoading), and appends them when it is a further page (isLoadingMore).
//
// Every load is numbered. Only the newest load applies its answer: an answer overtaken by a
// newer load, by reset() or by disposal changes nothing, and its failure goes nowhere. Loads
// are never cancelled.
//
// A failure either becomes a sentence that the list shows (error() for a load that replaces the
// rows, loadMoreError() for a further page) and ends there, or, when failureText() gives none,
// goes on to the caller that awaits the load. The rows stay either way.
class PagedListViewModelBase : public ChangeNotifier {
    Q_OBJECT

public:
    enum class Paging { append, pages };

    Paging paging() const { return m_paging; }
    virtual qsizetype itemCount() const = 0;

    // A load that replaces the rows runs (the first page, a reload, a page change).
    bool isLoading() const { return m_loading; }
    // A further page that will be appended is on its way.
    bool isLoadingMore() const { return m_loadingMore; }
    bool isBusy() const { return m_loading || m_loadingMore; }
    bool hasNextPage() const { return m_hasNextPage; }
    // The sentence of the last load that replaced the rows, when it failed.
    const std::optional<QString>& error() const { return m_error; }
    // The sentence of the last further page, when it failed.
    const std::optional<QString>& loadMoreError() const { return m_loadMoreError; }
    // The last load failed, with or without a sentence; the next load clears it.
    bool lastLoadFailed() const { return m_lastLoadFailed; }

    // The number of the newest load.
    quint64 generation() const { return m_generation; }
    // The load numbered so is still the newest and the model has not been disposed.
    bool isCurrentLoad(quint64 generation) const;

    // An appended list with a further page, no load running and no failure to retry first.
    bool canLoadMore() const;

    // While a load runs, waits for it (its failure goes to its own caller only); otherwise
    // reloads: the first page of an appended list, the page shown of a paginated one.
    virtual QCoro::Task<> refresh() = 0;
    // Appends the next page. Nothing for a paginated list, while a load runs or without a
    // further page; after a failure it asks for the same page again.
    virtual QCoro::Task<> loadMore() = 0;
    // The rows shown end inside the viewport, or the reader has scrolled near their end: starts
    // loadMore() without waiting when canLoadMore(). The body reports this at most once per
    // layout, so a short first page in a tall window is followed by the next one, and so on
    // until the rows fill the viewport, the list ends or a load fails.
    void fillViewport();

protected:
    explicit PagedListViewModelBase(Paging paging, QObject* parent = nullptr);

    // The sentence shown for a failed load; none passes the failure on to the caller instead.
    // furtherPage: the failure is that of a page to append.
    virtual std::optional<QString> failureText(const std::exception_ptr& error,
                                               bool furtherPage) const;

    // Numbers a new load, making every earlier one stale, sets its flag and clears the errors.
    // Does not notify.
    quint64 beginLoad(bool furtherPage);
    // The newest load has ended. Does not notify.
    void endLoad();
    // ... in failure: keeps its sentence, when there is one. Does not notify.
    void failLoad(bool furtherPage, const std::optional<QString>& sentence);
    // Makes every load stale and clears the flags and errors. Does not notify.
    void dropLoads();
    void setHasNextPage(bool hasNextPage) { m_hasNextPage = hasNextPage; }
    // Keeps the task of the newest load, for refresh() to wait on.
    void setRunningLoad(const SharedTask<void>& running) { m_running = running; }
    // A load runs and its task is kept.
    bool hasRunningLoad() const;
    // Completes when the running load ends; at once when none runs. Never throws.
    QCoro::Task<> waitForRunningLoad();

private:
    Paging m_paging;
    quint64 m_generation = 0;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_hasNextPage = false;
    bool m_lastLoadFailed = false;
    std::optional<QString> m_error;
    std::optional<QString> m_loadMoreError;
    SharedTask<void> m_running;
};
