#pragma once

#include "models/search/search_results.h"
#include "models/search/thread_search_sort.h"
#include "router/back_interceptor.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppContext;
class CreateThreadButton;
class SearchVeil;
class ThreadListViewModel;
class ThreadSearchResultsBody;
class TitleListPageBody;
class TopBar;
struct SingleResult;

// The home screen: the top bar, the board's thread list or, while a search is shown, the search
// results, a veil over the list while the search field is open, and the new-thread button.
// It owns the list's view model and the search state. Overtaken search answers are dropped by
// a generation number.
class ThreadListPage final : public QWidget, public BackInterceptor {
    Q_OBJECT

public:
    ThreadListPage(AppContext& context, QWidget* parent = nullptr);
    ~ThreadListPage() override;

    ThreadListViewModel& viewModel() const { return *m_model; }

    bool isSearchEngaged() const { return m_isSearchExpanded || m_isSearchActive; }
    bool isSearchExpanded() const { return m_isSearchExpanded; }
    bool isSearchActive() const { return m_isSearchActive; }
    bool isSearchLoading() const { return m_isSearchLoading; }
    int searchPage() const { return m_searchPage; }
    const std::optional<QString>& searchQuery() const { return m_searchQuery; }
    ThreadSearchSort searchSort() const { return m_searchSort; }
    const std::optional<SearchResults>& searchResults() const { return m_searchResults; }
    const std::optional<QString>& searchError() const { return m_searchError; }

    // While the search is engaged, back closes it and the page stays.
    bool interceptBack() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void toggleSearch();
    void expandSearch();
    void collapseSearch();
    void submitSearch(const QString& text);
    QCoro::Task<> runSearch(QString query, std::optional<int> page = std::nullopt,
                            std::optional<ThreadSearchSort> sort = std::nullopt);
    void onSearchPageRequested(int page);
    void onSearchSortChanged(ThreadSearchSort sort);
    QCoro::Task<> refreshSearchResults();
    void openSearchResultDetail(const SingleResult& result);
    void openThread(const QString& tid);
    void startSearch(const QString& query, std::optional<int> page,
                     std::optional<ThreadSearchSort> sort);
    // The query the search callbacks repeat: the current one, else the field's text.
    QString currentQuery() const;

    // Puts the views in line with the search state.
    void applySearchState();
    void showBody(bool searching);
    void placeOverlays();

    AppContext& m_context;
    std::unique_ptr<ThreadListViewModel> m_model;
    TopBar* m_topBar;
    QWidget* m_bodyArea;
    QPointer<TitleListPageBody> m_listBody;
    QPointer<ThreadSearchResultsBody> m_searchBody;
    SearchVeil* m_veil;
    CreateThreadButton* m_createButton;

    bool m_isSearchExpanded = false;
    bool m_isSearchActive = false;
    bool m_isSearchLoading = false;
    int m_searchGeneration = 0;
    int m_searchPage = 1;
    std::optional<QString> m_searchQuery;
    std::optional<QString> m_searchError;
    std::optional<SearchResults> m_searchResults;
    ThreadSearchSort m_searchSort = ThreadSearchSort::general;
};
