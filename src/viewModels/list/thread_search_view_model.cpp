#include "viewModels/list/thread_search_view_model.h"

#include "services/search/thread_search_service.h"
#include "utils/detach.h"
#include "utils/text_rules.h"

#include <QPointer>

#include <algorithm>

ThreadSearchViewModel::ThreadSearchViewModel(ThreadSearchService& service, QObject* parent)
    : ChangeNotifier(parent)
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
    ++m_searchGeneration;
    m_isSearchExpanded = false;
    m_isSearchActive = false;
    m_isSearchLoading = false;
    m_searchPage = 1;
    m_searchQuery.reset();
    m_searchError.reset();
    m_searchResults.reset();
    m_searchSort = ThreadSearchSort::general;
    m_searchText.clear();
    notifyListeners();
}

bool ThreadSearchViewModel::submitSearch(const QString& text)
{
    const QString query = text::trimmed(text);
    if (query.isEmpty()) {
        return false;
    }
    m_searchText = query;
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
    const SharedTask<void> running(
        request(trimmed, page.value_or(m_searchPage), sort.value_or(m_searchSort)));
    m_running = running;
    co_await running;
}

QCoro::Task<> ThreadSearchViewModel::request(QString trimmed, int chosenPage,
                                             ThreadSearchSort chosenSort)
{
    const quint64 generation = ++m_searchGeneration;
    m_isSearchExpanded = true;
    m_isSearchActive = true;
    m_searchQuery = trimmed;
    m_searchError.reset();
    m_isSearchLoading = true;
    m_searchSort = chosenSort;
    m_searchPage = chosenPage;
    notifyListeners();

    QPointer<ThreadSearchViewModel> self(this);
    auto searching = m_service.searchThreads(trimmed, chosenPage, chosenSort);
    Result<SearchResults> result = co_await std::move(searching);
    if (!self || isDisposed() || generation != m_searchGeneration) {
        co_return;
    }
    m_isSearchLoading = false;
    result.when(
        [this](const SearchResults& results) {
            m_searchResults = results;
            m_searchPage = results.currentPage();
            m_searchError.reset();
        },
        [this](const QString& message, const std::exception_ptr&) {
            m_searchResults.reset();
            m_searchError = message;
        });
    notifyListeners();
}

QString ThreadSearchViewModel::currentQuery() const
{
    return m_searchQuery ? *m_searchQuery : text::trimmed(m_searchText);
}

void ThreadSearchViewModel::onSearchPageRequested(int page)
{
    const QString query = currentQuery();
    if (m_isSearchLoading || query.isEmpty() || !m_searchResults ||
        m_searchResults->searchRes.totalPage < 1) {
        return;
    }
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
        m_searchSort = sort;
        m_searchPage = 1;
        notifyListeners();
        return;
    }
    startSearch(query, 1, sort);
}

QCoro::Task<> ThreadSearchViewModel::refreshSearchResults()
{
    const QString query = currentQuery();
    if (query.isEmpty()) {
        co_return;
    }
    if (m_isSearchLoading && m_running.isValid() && !m_running.isDone()) {
        const SharedTask<void> running = m_running;
        co_await running;
        co_return;
    }
    auto searching = runSearch(query, std::nullopt, m_searchSort);
    co_await std::move(searching);
}
