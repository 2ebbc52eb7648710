/*
 * Runs the thread list screen and its search. User input from the top bar, the veil, the Escape
 * key and the back action goes to the search view model, whose changed signal brings
 * applySearchState(), the one place that puts the views in line with it. That method compares the
 * new flags with those last shown to catch the moments when the search opens or closes. The body
 * area holds one body at a time, either list or results, and showBody() destroys the old one and
 * builds the other. The veil and the create button lie outside the layouts and are placed by hand.
 */
#include "pages/thread/thread_list_page.h"

#include "navigation/app_navigation_extensions.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "viewModels/list/pinned_thread_shortcuts_view_model.h"
#include "viewModels/list/thread_list_view_model.h"
#include "viewModels/list/thread_search_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "widgets/common/tab_order.h"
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

namespace {

constexpr int kButtonMargin = 16;

} // namespace

// The top bar is built from references to the list and pinned view models, so those members must
// stay declared before it in the class.
ThreadListPage::ThreadListPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(ThreadListViewModel::defaultList(context))
    , m_search(ThreadSearchViewModel::fromContext(context))
    , m_pinned(std::make_unique<PinnedThreadShortcutsViewModel>(context))
    , m_topBar(new TopBar(*m_model, *m_pinned, this))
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

    ThreadSearchViewModel* search = m_search.get();
    connect(search, &ChangeNotifier::changed, this, &ThreadListPage::applySearchState);
    connect(m_topBar, &TopBar::toggleSearchRequested, search, &ThreadSearchViewModel::toggleSearch);
    connect(m_topBar, &TopBar::collapseSearchRequested, search,
            &ThreadSearchViewModel::collapseSearch);
    connect(m_topBar, &TopBar::searchSubmitted, this, [this](const QString& text) {
        if (m_search->submitSearch(text)) {
            m_topBar->searchEdit()->end(false); // the caret goes after the trimmed text
        }
    });
    // Text flows both ways between field and model. The loop ends because applySearchState()
    // writes to the field only when the texts differ.
    connect(m_topBar->searchEdit(), &QLineEdit::textChanged, search,
            &ThreadSearchViewModel::setSearchText);
    connect(m_topBar, &TopBar::openThreadRequested, this, &ThreadListPage::openThread);
    connect(m_veil, &SearchVeil::tapped, search, &ThreadSearchViewModel::collapseSearch);
    connect(m_createButton, &QAbstractButton::clicked, this, [this] {
        detach(AppNavigationExtensions::pushCreateThread(this), this,
               QStringLiteral("open the thread composer"));
    });
    // A body is made first, then the search state is applied, which swaps the body if a search is
    // already active and gives the overlays their first position.
    showBody(false);
    applySearchState();
}

// Left to QWidget, the bodies would be deleted as children after the unique_ptr members are gone.
// Deleting them here keeps the view models alive for them; at most one of the two pointers is set,
// and deleting null does nothing.
ThreadListPage::~ThreadListPage()
{
    // The bodies read the view model while they go.
    delete m_listBody.data();
    delete m_searchBody.data();
}

bool ThreadListPage::interceptBack()
{
    if (!m_search->isSearchEngaged()) {
        return false;
    }
    m_search->collapseSearch();
    return true;
}

// Escape counts only without modifiers and while the search is engaged; otherwise the key goes on
// to the base class.
void ThreadListPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        m_search->isSearchEngaged()) {
        m_search->collapseSearch();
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

// The veil follows the body area and leaves the top bar free, while the button is measured from
// the page's own corner, 16 pixels in from the right and bottom. Both are children of the page, so
// raise() is what keeps the button above the veil.
void ThreadListPage::placeOverlays()
{
    const QRect body = m_bodyArea->geometry();
    m_veil->setGeometry(body);
    m_createButton->setRestingPosition(QPoint(width() - CreateThreadButton::size - kButtonMargin,
                                              height() - CreateThreadButton::size - kButtonMargin));
    m_createButton->raise();
}

// A result without an openable id is ignored, so tapping it does nothing.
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
    // Switching means the other body is up. With no body yet, as in the constructor, it is false
    // but the early return is passed over as well, so the first body is built. When the wanted
    // body is already there, the call ends without touching it, which matters because this runs on
    // each change of the search model.
    const bool switching = (searching && m_listBody) || (!searching && m_searchBody);
    if (!switching && (m_listBody || m_searchBody)) {
        return;
    }
    // The overlay is started while the old body still stands; a page that is not visible skips it.
    if (switching && isVisible()) {
        (new ThemeFadeOverlay(m_bodyArea))->start();
    }
    // The body that goes is replaced, not hidden: the list starts afresh when it comes back.
    delete m_listBody.data();
    // Deleting clears the QPointer at once, so the test above sees exactly one body on the next
    // call.
    delete m_searchBody.data();
    if (searching) {
        ThreadSearchViewModel* search = m_search.get();
        m_searchBody = new ThreadSearchResultsBody(*search, m_bodyArea);
        m_searchBody->setObjectName(QStringLiteral("thread-list-search-results-body"));
        connect(m_searchBody, &ThreadSearchResultsBody::sortChangeRequested, search,
                &ThreadSearchViewModel::onSearchSortChanged);
        connect(m_searchBody, &ThreadSearchResultsBody::pageRequested, search,
                &ThreadSearchViewModel::onSearchPageRequested);
        connect(m_searchBody, &ThreadSearchResultsBody::openResultRequested, this,
                &ThreadListPage::openSearchResultDetail);
        m_bodyArea->layout()->addWidget(m_searchBody);
    } else {
        m_listBody = new TitleListPageBody(
            *m_model, m_context.read<CurrentUserIdentityController>(), m_bodyArea);
        m_listBody->setObjectName(QStringLiteral("thread-list-default-body"));
        connect(m_listBody, &TitleListPageBody::openThreadRequested, this,
                &ThreadListPage::openThread);
        m_bodyArea->layout()->addWidget(m_listBody);
    }
    // Tab goes through the bar, the new body, then the new-thread button.
    tabOrder::followScreen(this);
}

// Focus acts on transitions, not on states: it is dropped when engaged goes from true to false and
// requested when expanded goes from false to true. Other changes, such as typing, leave it alone.
void ThreadListPage::applySearchState()
{
    const ThreadSearchViewModel& search = *m_search;
    QLineEdit* field = m_topBar->searchEdit();
    if (m_shownEngaged && !search.isSearchEngaged()) {
        field->clearFocus();
    }
    const bool opening = !m_shownExpanded && search.isSearchExpanded();
    // The flags are stored before setText() below, which can come back here through textChanged
    // and the model. A nested run then compares with the new state and does not see the same
    // transition again.
    m_shownExpanded = search.isSearchExpanded();
    m_shownEngaged = search.isSearchEngaged();

    m_topBar->setSearchState(search.isSearchExpanded(), search.isSearchActive());
    showBody(search.isSearchActive());
    // The veil belongs to the stage between opening the field and having results: expanded, but
    // not yet active.
    m_veil->setShown(search.isSearchExpanded() && !search.isSearchActive());
    m_createButton->setPutAway(search.isSearchEngaged());
    placeOverlays();
    // QLineEdit::setText() moves the caret to the end and clears the undo history, so calling it
    // with equal text would disturb someone typing in the middle.
    if (field->text() != search.searchText()) {
        field->setText(search.searchText());
    }
    if (opening) {
        // The field takes the focus once it is laid out.
        QTimer::singleShot(0, this, [this] {
            // The search may have closed or the page been hidden before the timer fires, so both
            // are checked again. A destroyed page cancels the call, being its context object.
            if (isVisible() && m_search->isSearchExpanded()) {
                m_topBar->searchEdit()->setFocus(Qt::OtherFocusReason);
            }
        });
    }
}
