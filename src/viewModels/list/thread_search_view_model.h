#pragma once

#include "models/search/search_results.h"
#include "models/search/thread_search_sort.h"
#include "viewModels/list/paged_list_view_model.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class AppContext;
class ThreadEditNotices;
class ThreadSearchService;

// The home screen's thread search: whether the search field is open, whether a search is shown,
// the field's text, and the query, sort, page, results and error of the current search.
//
// States: browsing (neither flag), typing (expanded only) and searching (active and expanded);
// the search is engaged in the last two. Listeners hear of every change of the flags, query,
// sort, page, loading flag, results or error; the field's text, set by the view as the user
// types, is stored without a notification.
//
// Every request is numbered. Only the answer of the newest one is applied: an answer overtaken
// by a newer request, by closing the search or by disposal changes nothing. Requests are never
// cancelled. A page request is refused while a request runs; sort changes and submits are not.
// A refresh while a request runs sends nothing and waits for that request, which asks for the
// same query, page and sort. A failure drops the results and keeps the asked page, so a refresh
// asks for it again.
//
// It is a paginated list (PagedListViewModel) of the current search's hits; its refresh() is
// refreshSearchResults().
class ThreadSearchViewModel final : public PagedListViewModel<SingleResult, int, SearchResults> {
    Q_OBJECT

public:
    // Over the context's ThreadSearchService, following the context's thread edits.
    static std::unique_ptr<ThreadSearchViewModel> fromContext(AppContext& context,
                                                              QObject* parent = nullptr);

    explicit ThreadSearchViewModel(ThreadSearchService& service, QObject* parent = nullptr);
    ~ThreadSearchViewModel() override;

    bool isSearchExpanded() const { return m_isSearchExpanded; }
    bool isSearchActive() const { return m_isSearchActive; }
    bool isSearchEngaged() const { return m_isSearchExpanded || m_isSearchActive; }
    bool isSearchLoading() const { return isLoading(); }
    int searchPage() const { return currentPage(); }
    // Trimmed; absent until the first search and after closing.
    const std::optional<QString>& searchQuery() const { return m_searchQuery; }
    ThreadSearchSort searchSort() const { return m_searchSort; }
    const std::optional<SearchResults>& searchResults() const { return m_searchResults; }
    const std::optional<QString>& searchError() const { return error(); }
    // The text of the search field.
    const QString& searchText() const { return m_searchText; }

    // The view's echo of the field; does not notify.
    void setSearchText(const QString& text);

    // Closes an engaged search, opens it otherwise.
    void toggleSearch();
    // Opens the field; nothing when it is open already.
    void expandSearch();
    // Back to browsing with an empty field and the general sort; the running request's answer
    // is dropped. Nothing when the search is not engaged.
    void collapseSearch();
    // Trims the text; a blank text changes nothing and gives false. Otherwise the field shows
    // the trimmed text and its search starts at page 1 with the current sort.
    bool submitSearch(const QString& text);

    // Starts a request with the trimmed query and the given page and sort (else the current
    // ones) and completes once its answer has been applied or dropped. A blank query does
    // nothing. The previous results stay while the request runs.
    QCoro::Task<> runSearch(QString query, std::optional<int> page = std::nullopt,
                            std::optional<ThreadSearchSort> sort = std::nullopt);
    // Asks for a page, clamped to the results' pages, unless a request runs, there are no
    // results or the page is the one shown.
    void onSearchPageRequested(int page);
    // A new sort searches again from page 1; without a query it is only kept.
    void onSearchSortChanged(ThreadSearchSort sort);
    // Repeats the current query, page and sort; completes once that answer is handled, at once
    // without a query. While a request runs, waits for it instead.
    QCoro::Task<> refreshSearchResults();
    QCoro::Task<> refresh() override { return refreshSearchResults(); }

    // The hits of the thread tid show its title as an edit saved it (as a snippet, without
    // highlights); notifies when one changed.
    void showEditedTitle(const QString& tid, const QString& title);
    // Each saved edit of a thread from now on renames its hits.
    void followThreadEdits(ThreadEditNotices& notices);

protected:
    // The search of the current query, page and sort; a failed one throws its sentence.
    QCoro::Task<Page> fetchPage(Request request) override;
    void pageArrived(const Request& request, const Page& page) override;
    // The hits go with the failure.
    void pageFailed(const Request& request, const std::exception_ptr& error) override;
    std::optional<QString> failureText(const std::exception_ptr& error,
                                       bool furtherPage) const override;

private:
    // The query the callbacks repeat: the current one, else the field's text, trimmed.
    QString currentQuery() const;
    void startSearch(const QString& query, std::optional<int> page,
                     std::optional<ThreadSearchSort> sort);

    ThreadSearchService& m_service;
    bool m_isSearchExpanded = false;
    bool m_isSearchActive = false;
    std::optional<QString> m_searchQuery;
    std::optional<SearchResults> m_searchResults;
    ThreadSearchSort m_searchSort = ThreadSearchSort::general;
    QString m_searchText;
};
