#include "pages/thread/thread_list_page.h"

#include "router/app_navigation_extensions.h"
#include "services/search/thread_search_service.h"
#include "services/thread/thread_list_service.h"
#include "userdata/pinned_thread_shortcut_store.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "viewModels/current_user_identity_controller.h"
#include "viewModels/thread_list_view_model.h"
#include "widgets/common/theme_fade_overlay.h"
#include "widgets/thread/create_thread_button.h"
#include "widgets/thread/search_veil.h"
#include "widgets/thread/thread_search_results_body.h"
#include "widgets/thread/title_list_page_body.h"
#include "widgets/thread/top_bar.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kButtonMargin = 16;

} // namespace

ThreadListPage::ThreadListPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(ThreadListViewModel::defaultList(context.read<ThreadListService>()))
    , m_topBar(new TopBar(*m_model, context.read<PinnedThreadShortcutStore>(), this))
    , m_bodyArea(new QWidget(this))
    , m_veil(new SearchVeil(m_bodyArea, this))
    , m_createButton(new CreateThreadButton(this))
{
    setObjectName(QStringLiteral("thread-list-page"));
    auto* bodyLayout = new QVBoxLayout(m_bodyArea);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topBar);
    layout->addWidget(m_bodyArea, 1);

    connect(m_topBar, &TopBar::toggleSearchRequested, this, &ThreadListPage::toggleSearch);
    connect(m_topBar, &TopBar::collapseSearchRequested, this, &ThreadListPage::collapseSearch);
    connect(m_topBar, &TopBar::searchSubmitted, this, &ThreadListPage::submitSearch);
    connect(m_topBar, &TopBar::openThreadRequested, this, &ThreadListPage::openThread);
    connect(m_veil, &SearchVeil::tapped, this, &ThreadListPage::collapseSearch);
    connect(m_createButton, &QAbstractButton::clicked, this, [this] {
        detach(AppNavigationExtensions::pushCreateThread(this), this,
               QStringLiteral("open the thread composer"));
    });
    showBody(false);
    applySearchState();
}

ThreadListPage::~ThreadListPage()
{
    // The bodies read the view model while they go.
    delete m_listBody.data();
    delete m_searchBody.data();
}

bool ThreadListPage::interceptBack()
{
    if (!isSearchEngaged()) {
        return false;
    }
    collapseSearch();
    return true;
}

void ThreadListPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        isSearchEngaged()) {
        collapseSearch();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ThreadListPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void ThreadListPage::placeOverlays()
{
    const QRect body = m_bodyArea->geometry();
    m_veil->setGeometry(body);
    m_createButton->setRestingPosition(QPoint(width() - CreateThreadButton::size - kButtonMargin,
                                              height() - CreateThreadButton::size - kButtonMargin));
    m_createButton->raise();
}

void ThreadListPage::toggleSearch()
{
    if (isSearchEngaged()) {
        collapseSearch();
    } else {
        expandSearch();
    }
}

void ThreadListPage::expandSearch()
{
    if (m_isSearchExpanded) {
        return;
    }
    m_isSearchExpanded = true;
    applySearchState();
    // The field takes the focus once it is laid out.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && m_isSearchExpanded) {
            m_topBar->searchEdit()->setFocus(Qt::OtherFocusReason);
        }
    });
}

void ThreadListPage::collapseSearch()
{
    if (!isSearchEngaged()) {
        return;
    }
    ++m_searchGeneration;
    m_topBar->searchEdit()->clearFocus();
    m_isSearchExpanded = false;
    m_isSearchActive = false;
    m_isSearchLoading = false;
    m_searchPage = 1;
    m_searchQuery.reset();
    m_searchError.reset();
    m_searchResults.reset();
    m_searchSort = ThreadSearchSort::general;
    applySearchState();
    m_topBar->searchEdit()->clear();
}

void ThreadListPage::submitSearch(const QString& text)
{
    const QString query = text::trimmed(text);
    if (query.isEmpty()) {
        return;
    }
    m_topBar->searchEdit()->setText(query);
    m_topBar->searchEdit()->setCursorPosition(int(query.size()));
    startSearch(query, 1, std::nullopt);
}

void ThreadListPage::startSearch(const QString& query, std::optional<int> page,
                                 std::optional<ThreadSearchSort> sort)
{
    detach(runSearch(query, page, sort), this, QStringLiteral("search threads"));
}

QCoro::Task<> ThreadListPage::runSearch(QString query, std::optional<int> page,
                                        std::optional<ThreadSearchSort> sort)
{
    const QString trimmed = text::trimmed(query);
    if (trimmed.isEmpty()) {
        co_return;
    }
    const ThreadSearchSort chosenSort = sort.value_or(m_searchSort);
    const int chosenPage = page.value_or(m_searchPage);
    const int generation = ++m_searchGeneration;
    m_isSearchExpanded = true;
    m_isSearchActive = true;
    m_searchQuery = trimmed;
    m_searchError.reset();
    m_isSearchLoading = true;
    m_searchSort = chosenSort;
    m_searchPage = chosenPage;
    applySearchState();

    QPointer<ThreadListPage> self(this);
    auto searching =
        m_context.read<ThreadSearchService>().searchThreads(trimmed, chosenPage, chosenSort);
    Result<SearchResults> result = co_await std::move(searching);
    if (!self || generation != m_searchGeneration) {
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
    applySearchState();
}

QString ThreadListPage::currentQuery() const
{
    return m_searchQuery ? *m_searchQuery : text::trimmed(m_topBar->searchEdit()->text());
}

void ThreadListPage::onSearchPageRequested(int page)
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

void ThreadListPage::onSearchSortChanged(ThreadSearchSort sort)
{
    if (sort == m_searchSort) {
        return;
    }
    const QString query = currentQuery();
    if (query.isEmpty()) {
        m_searchSort = sort;
        m_searchPage = 1;
        applySearchState();
        return;
    }
    startSearch(query, 1, sort);
}

QCoro::Task<> ThreadListPage::refreshSearchResults()
{
    const QString query = currentQuery();
    if (query.isEmpty()) {
        co_return;
    }
    auto searching = runSearch(query, std::nullopt, m_searchSort);
    co_await std::move(searching);
}

void ThreadListPage::openSearchResultDetail(const SingleResult& result)
{
    const auto tid = result.openableTid();
    if (!tid) {
        return;
    }
    openThread(*tid);
}

void ThreadListPage::openThread(const QString& tid)
{
    detach(AppNavigationExtensions::pushThreadDetail(this, tid), this,
           QStringLiteral("open a thread"));
}

void ThreadListPage::showBody(bool searching)
{
    const bool switching = (searching && m_listBody) || (!searching && m_searchBody);
    if (!switching && (m_listBody || m_searchBody)) {
        return;
    }
    if (switching && isVisible()) {
        (new ThemeFadeOverlay(m_bodyArea))->start();
    }
    // The body that goes is replaced, not hidden: the list starts afresh when it comes back.
    delete m_listBody.data();
    delete m_searchBody.data();
    if (searching) {
        ThreadSearchResultsBody::Callbacks callbacks;
        callbacks.onSortChanged = [this](ThreadSearchSort sort) { onSearchSortChanged(sort); };
        callbacks.onRefresh = [this] { return refreshSearchResults(); };
        callbacks.onOpenResult = [this](const SingleResult& hit) { openSearchResultDetail(hit); };
        callbacks.onPageRequested = [this](int page) { onSearchPageRequested(page); };
        m_searchBody = new ThreadSearchResultsBody(std::move(callbacks), m_bodyArea);
        m_searchBody->setObjectName(QStringLiteral("thread-list-search-results-body"));
        m_bodyArea->layout()->addWidget(m_searchBody);
    } else {
        m_listBody = new TitleListPageBody(
            *m_model, m_context.read<CurrentUserIdentityController>(), m_bodyArea);
        m_listBody->setObjectName(QStringLiteral("thread-list-default-body"));
        connect(m_listBody, &TitleListPageBody::openThreadRequested, this,
                &ThreadListPage::openThread);
        m_bodyArea->layout()->addWidget(m_listBody);
    }
}

void ThreadListPage::applySearchState()
{
    m_topBar->setSearchState(m_isSearchExpanded, m_isSearchActive);
    showBody(m_isSearchActive);
    if (m_searchBody) {
        ThreadSearchResultsBody::State state;
        state.query = m_searchQuery;
        state.sort = m_searchSort;
        state.isLoading = m_isSearchLoading;
        state.errorMessage = m_searchError;
        state.results = m_searchResults;
        m_searchBody->setState(state);
    }
    m_veil->setShown(m_isSearchExpanded && !m_isSearchActive);
    m_createButton->setPutAway(isSearchEngaged());
    placeOverlays();
}
