/*
 * Runs a paged thread search and keeps its query, sort and last answer. Submitting, changing page
 * and changing sort go through startSearch() to runSearch(), which stores query and sort before it
 * reloads, because fetchPage() reads them from the members. A successful answer is kept whole in
 * m_searchResults, which later sets the limits for page requests. A failed one clears both that
 * answer and the rows. Collapsing the search returns everything to its starting state.
 */
#include "viewModels/list/thread_search_view_model.h"

#include "models/thread_rows_renaming.h"
#include "services/search/thread_search_service.h"
#include "services/thread/thread_edit_notices.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "utils/user_facing_exception.h"

#include <algorithm>

std::unique_ptr<ThreadSearchViewModel> ThreadSearchViewModel::fromContext(AppContext& context,
                                                                          QObject* parent)
{
    auto model =
        std::make_unique<ThreadSearchViewModel>(context.read<ThreadSearchService>(), parent);
    if (auto* notices = context.tryRead<ThreadEditNotices>()) {
        model->followThreadEdits(*notices);
    }
    return model;
}

void ThreadSearchViewModel::showEditedTitle(const QString& tid, const QString& title)
{
    QList<SingleResult> hits = items();
    // Hits are matched by openableTid(), and the plain title is escaped first, so that characters
    // such as < and & in it are not read as HTML.
    if (renameThreadRows(hits, tid, title.toHtmlEscaped(),
                         [](const SingleResult& hit) { return hit.openableTid(); })) {
        setItems(std::move(hits));
        notifyListeners();
    }
}

void ThreadSearchViewModel::followThreadEdits(ThreadEditNotices& notices)
{
    connect(&notices, &ThreadEditNotices::threadEdited, this,
            &ThreadSearchViewModel::showEditedTitle);
}

ThreadSearchViewModel::ThreadSearchViewModel(ThreadSearchService& service, QObject* parent)
    : PagedListViewModel(Paging::pages, 1, parent)
    , m_service(service)
{}

ThreadSearchViewModel::~ThreadSearchViewModel() = default;

void ThreadSearchViewModel::setSearchText(const QString& text)
{
    m_searchText = text;
}

void ThreadSearchViewModel::toggleSearch()
{
    if (isSearchEngaged()) {
        collapseSearch();
    } else {
        expandSearch();
    }
}

void ThreadSearchViewModel::expandSearch()
{
    if (m_isSearchExpanded) {
        return;
    }
    m_isSearchExpanded = true;
    notifyListeners();
}

void ThreadSearchViewModel::collapseSearch()
{
    if (!isSearchEngaged()) {
        return;
    }
    // The search's own state is cleared before reset(), which also makes a running search stale,
    // so a late answer cannot bring results back.
    m_isSearchExpanded = false;
    m_isSearchActive = false;
    m_searchQuery.reset();
    m_searchResults.reset();
    m_searchSort = ThreadSearchSort::general;
    m_searchText.clear();
    reset();
}

bool ThreadSearchViewModel::submitSearch(const QString& text)
{
    const QString query = text::trimmed(text);
    // Text of spaces alone is refused, and the search shown before stays untouched.
    if (query.isEmpty()) {
        return false;
    }
    m_searchText = query;
    // A new query starts on page 1; the missing sort means the current one is kept.
    startSearch(query, 1, std::nullopt);
    return true;
}

void ThreadSearchViewModel::startSearch(const QString& query, std::optional<int> page,
                                        std::optional<ThreadSearchSort> sort)
{
    detach(runSearch(query, page, sort), this, QStringLiteral("search threads"));
}

QCoro::Task<> ThreadSearchViewModel::runSearch(QString query, std::optional<int> page,
                                               std::optional<ThreadSearchSort> sort)
{
    const QString trimmed = text::trimmed(query);
    if (trimmed.isEmpty()) {
        co_return;
    }
    // Without a page the current one is loaded again: a refresh on page 3 asks for page 3.
    const int chosenPage = page.value_or(currentPage());
    m_isSearchExpanded = true;
    m_isSearchActive = true;
    // Query and sort must be stored before reload(), since fetchPage() takes both from the members
    // and gets only the page through its request.
    m_searchQuery = trimmed;
    m_searchSort = sort.value_or(m_searchSort);
    auto loading = reload(chosenPage);
    co_await std::move(loading);
}

QCoro::Task<ThreadSearchViewModel::Page> ThreadSearchViewModel::fetchPage(Request request)
{
    // The members are read before the wait and not after it, so a query changed meanwhile cannot
    // mix with this answer.
    auto searching =
        m_service.searchThreads(m_searchQuery.value_or(QString()), request.page, m_searchSort);
    const Result<SearchResults> result = co_await std::move(searching);
    if (result.isFailure()) {
        // Turns a failed result into an exception, the form in which a load reports failure;
        // failureText() later takes the message out again.
        throw UserFacingException(result.message());
    }
    const SearchResults& results = result.data();
    // The page number is the one the answer reports, not the one requested. Page 2 of 5 gives 3 as
    // the next page, and page 5 of 5 gives none.
    const int page = results.currentPage();
    co_return Page{results.searchRes.data,
                   page < results.searchRes.totalPage ? std::optional<int>(page + 1) : std::nullopt,
                   page, results};
}

void ThreadSearchViewModel::pageArrived(const Request&, const Page& page)
{
    m_searchResults = page.extra;
}

void ThreadSearchViewModel::pageFailed(const Request&, const std::exception_ptr&)
{
    // Unlike the base class's usual handling, a failure leaves no old rows. Without an answer
    // onSearchPageRequested() does nothing, so a new search, sort change or refresh is needed to
    // go on.
    m_searchResults.reset();
    setItems({});
}

std::optional<QString> ThreadSearchViewModel::failureText(const std::exception_ptr& error,
                                                          bool) const
{
    // Rethrowing is how the type behind an exception_ptr is found; the pointer must not be null.
    // Only a UserFacingException gives a sentence, and anything else goes on to the caller
    // awaiting the load.
    try {
        std::rethrow_exception(error);
    } catch (const UserFacingException& e) {
        return e.message();
    } catch (...) {
    }
    return std::nullopt;
}

QString ThreadSearchViewModel::currentQuery() const
{
    // The submitted query wins over the text in the field, so typing "b" after searching for "a"
    // still pages and sorts the results of "a" until "b" is submitted.
    return m_searchQuery ? *m_searchQuery : text::trimmed(m_searchText);
}

void ThreadSearchViewModel::onSearchPageRequested(int page)
{
    const QString query = currentQuery();
    // The test for at least one page also protects the clamp below, whose upper bound must not be
    // less than 1.
    if (isLoading() || query.isEmpty() || !m_searchResults ||
        m_searchResults->searchRes.totalPage < 1) {
        return;
    }
    // With 5 pages, a request for 9 becomes 5 and one for 0 becomes 1. The comparison comes after
    // the clamp, so asking for 9 while on page 5 sends nothing.
    const int clamped = int(std::clamp<qint64>(page, 1, m_searchResults->searchRes.totalPage));
    if (clamped == m_searchResults->currentPage()) {
        return;
    }
    startSearch(query, clamped, m_searchSort);
}

void ThreadSearchViewModel::onSearchSortChanged(ThreadSearchSort sort)
{
    if (sort == m_searchSort) {
        return;
    }
    const QString query = currentQuery();
    if (query.isEmpty()) {
        // With nothing to search for, the sort is only remembered; the next submitSearch() uses
        // it.
        m_searchSort = sort;
        setCurrentPage(1);
        notifyListeners();
        return;
    }
    // m_searchSort is left to runSearch(), which sets it together with the query.
    startSearch(query, 1, sort);
}

QCoro::Task<> ThreadSearchViewModel::refreshSearchResults()
{
    const QString query = currentQuery();
    if (query.isEmpty()) {
        co_return;
    }
    // Joins the running load instead of sending a second request. Its failure goes to the caller
    // that started it, not to this one.
    if (isLoading() && hasRunningLoad()) {
        auto waiting = waitForRunningLoad();
        co_await std::move(waiting);
        co_return;
    }
    auto searching = runSearch(query, std::nullopt, m_searchSort);
    co_await std::move(searching);
}
