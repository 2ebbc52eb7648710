/*
 * Reads one user's home, then fills its three lists page by page, each with a TabState of its own.
 * init() has to store the home first, because the loaders need its euid and return at once without
 * it. A loader raises its flag, awaits the service, puts the longer list into the home and hands
 * the counts to finishPage(), which moves the paging state and notifies. Failures are rethrown to
 * whoever awaits the loader. After a wait, members are touched only once a QPointer shows that the
 * model still exists.
 */
#include "viewModels/user/user_home_view_model.h"

#include "models/thread_rows_renaming.h"
#include "services/thread/thread_edit_notices.h"
#include "services/user_home/user_home_service.h"
#include "utils/app_context.h"
#include "utils/detach.h"

#include <QPointer>

UserHomeViewModel::UserHomeViewModel(UserHomeService& service, AuthorIdentity identity,
                                     QObject* parent)
    : ChangeNotifier(parent)
    , m_service(service)
    , m_identity(std::move(identity))
{}

UserHomeViewModel* UserHomeViewModel::fromContext(AppContext& context,
                                                  const AuthorIdentity& identity, QObject* parent)
{
    auto* service = context.tryRead<UserHomeService>();
    if (!service) {
        return nullptr;
    }
    auto* model = new UserHomeViewModel(*service, identity, parent);
    if (auto* notices = context.tryRead<ThreadEditNotices>()) {
        model->followThreadEdits(*notices);
    }
    return model;
}

void UserHomeViewModel::showEditedTitle(const QString& tid, const QString& title)
{
    if (!m_userHome || isDisposed()) {
        return;
    }
    // Three separate calls, so that each list is renamed. Joined directly by ||, the first list
    // that changed would keep the later ones from being visited.
    const bool threads = renameThreadRows(m_userHome->threads, tid, title);
    const bool recommends = renameThreadRows(m_userHome->recommendThreads, tid, title);
    const bool replies = renameThreadRows(m_userHome->replies, tid, title);
    if (threads || recommends || replies) {
        notifyListeners();
    }
}

void UserHomeViewModel::followThreadEdits(ThreadEditNotices& notices)
{
    // Qt drops the connection when either object is destroyed; a second call would make each edit
    // arrive twice.
    connect(&notices, &ThreadEditNotices::threadEdited, this, &UserHomeViewModel::showEditedTitle);
}

// Any tab other than threads and replies gets the recommends state. The reference points into this
// model and must not be used after a wait until the model is known to exist.
UserHomeViewModel::TabState& UserHomeViewModel::state(DisplayStatus tab)
{
    return tab == DisplayStatus::threads   ? m_threads
           : tab == DisplayStatus::replies ? m_replies
                                           : m_recommends;
}

const UserHomeViewModel::TabState& UserHomeViewModel::state(DisplayStatus tab) const
{
    // The other overload only picks a member and writes nothing, so the cast changes no state, and
    // the result is const again.
    return const_cast<UserHomeViewModel*>(this)->state(tab);
}

qsizetype UserHomeViewModel::entryCount(DisplayStatus tab) const
{
    if (!m_userHome) {
        return 0;
    }
    switch (tab) {
    case DisplayStatus::threads:
        return m_userHome->threads.size();
    case DisplayStatus::replies:
        return m_userHome->replies.size();
    case DisplayStatus::recommends:
        break;
    }
    return m_userHome->recommendThreads.size();
}

QCoro::Task<> UserHomeViewModel::init()
{
    QPointer<UserHomeViewModel> self(this);
    auto reading = m_service.getAuthorHomeByIdentity(m_identity);
    // A failure leaves the coroutine here, before m_userHome is set, so the loaders keep returning
    // at once.
    UserHome home = co_await std::move(reading);
    if (!self || isDisposed()) {
        co_return;
    }
    m_userHome = std::move(home);
    auto loading = loadMoreThreads();
    co_await std::move(loading);
    if (!self || isDisposed()) {
        co_return;
    }
    // Not reached when the threads page fails; the loader has then already notified and its
    // exception passes through.
    notifyListeners();
}

// Not a coroutine itself: it hands back the chosen loader's task. A QCoro task starts running when
// it is called, so the loader's flag is already up when this returns.
QCoro::Task<> UserHomeViewModel::loadMore(DisplayStatus tab)
{
    switch (tab) {
    case DisplayStatus::threads:
        return loadMoreThreads();
    case DisplayStatus::replies:
        return loadMoreReplies();
    case DisplayStatus::recommends:
        break;
    }
    return loadMoreRecommends();
}

QCoro::Task<> UserHomeViewModel::loadMoreUnlessPaused(DisplayStatus tab)
{
    // Only this entry respects the pause; loadMore() and the three loaders load a paused tab all
    // the same.
    if (isAutoLoadPaused(tab)) {
        co_return;
    }
    auto loading = loadMore(tab);
    co_await std::move(loading);
}

QCoro::Task<> UserHomeViewModel::loadMoreThreads()
{
    TabState& tab = m_threads;
    if (tab.end || tab.loading || !m_userHome) {
        co_return;
    }
    // Raised before the first wait, so a second call for this tab stops at the guard above. The
    // other tabs have their own flags and may load at the same time.
    tab.loading = true;
    tab.failed = false;
    notifyListeners();
    QPointer<UserHomeViewModel> self(this);
    UserHomeThreadsPage page;
    try {
        auto loading = m_service.loadThreadsPage(m_userHome->euid, tab.page, ThreadListType::post);
        page = co_await std::move(loading);
    } catch (...) {
        if (self && !isDisposed()) {
            // Has to be cleared here, since finishPage() is not reached; otherwise the tab would
            // refuse each later load. The page number stays, so the next call asks for the same
            // page.
            tab.loading = false;
            tab.failed = true;
            notifyListeners();
        }
        throw;
    }
    if (!self || isDisposed()) {
        co_return;
    }
    // Appends to the list as it is after the wait, so titles renamed and other tabs' pages added
    // meanwhile are kept.
    m_userHome = m_userHome->copyWith({.threads = m_userHome->threads + page.threads});
    finishPage(DisplayStatus::threads, page.rawCount, threadsPageSize, page.threads.size());
}

QCoro::Task<> UserHomeViewModel::loadMoreRecommends()
{
    TabState& tab = m_recommends;
    if (tab.end || tab.loading || !m_userHome) {
        co_return;
    }
    tab.loading = true;
    tab.failed = false;
    notifyListeners();
    QPointer<UserHomeViewModel> self(this);
    UserHomeThreadsPage page;
    try {
        // Same course as the threads loader, with the recommend list type and this tab's own page
        // number.
        auto loading =
            m_service.loadThreadsPage(m_userHome->euid, tab.page, ThreadListType::recommend);
        page = co_await std::move(loading);
    } catch (...) {
        if (self && !isDisposed()) {
            tab.loading = false;
            tab.failed = true;
            notifyListeners();
        }
        throw;
    }
    if (!self || isDisposed()) {
        co_return;
    }
    m_userHome =
        m_userHome->copyWith({.recommendThreads = m_userHome->recommendThreads + page.threads});
    finishPage(DisplayStatus::recommends, page.rawCount, recommendsPageSize, page.threads.size());
}

QCoro::Task<> UserHomeViewModel::loadMoreReplies()
{
    TabState& tab = m_replies;
    if (tab.end || tab.loading || !m_userHome) {
        co_return;
    }
    tab.loading = true;
    tab.failed = false;
    notifyListeners();
    QPointer<UserHomeViewModel> self(this);
    UserHomeRepliesPage page;
    try {
        // Sends both the cursor and the page number. Neither moves on a failure, so a retry
        // repeats the same request.
        auto loading = m_service.loadRepliesPage(m_userHome->euid, m_lastMaxTime, tab.page);
        page = co_await std::move(loading);
    } catch (...) {
        if (self && !isDisposed()) {
            tab.loading = false;
            tab.failed = true;
            notifyListeners();
        }
        throw;
    }
    if (!self || isDisposed()) {
        co_return;
    }
    m_userHome = m_userHome->copyWith({.replies = m_userHome->replies + page.replies});
    // Stored before finishPage(), which clears the loading flag and notifies: a listener that
    // starts the next page at once must already find the new cursor.
    m_lastMaxTime = page.lastMaxTime;
    finishPage(DisplayStatus::replies, page.rawCount, repliesPageSize, page.replies.size());
}

// Moves only the paging state; the caller has already appended the entries. The raw count decides
// the end and the added count the pause. For replies, 20 raw entries with none added move to the
// next page and count one empty page, while 19 end the list.
void UserHomeViewModel::finishPage(DisplayStatus status, qint64 rawCount, int pageSize,
                                   qsizetype added)
{
    TabState& tab = state(status);
    if (rawCount >= pageSize) {
        ++tab.page;
    } else {
        tab.end = true;
    }
    tab.emptyInARow = added > 0 ? 0 : tab.emptyInARow + 1;
    // Cleared before notifying, so a listener can start the next page from within the
    // notification.
    tab.loading = false;
    notifyListeners();
}

void UserHomeViewModel::changeDisplayTo(DisplayStatus status)
{
    // Choosing the current tab again does nothing, so it neither lifts a pause nor retries a
    // failed load.
    if (status == m_displayStatus) {
        return;
    }
    m_displayStatus = status;
    state(status).emptyInARow = 0;
    notifyListeners();
    // The loader keeps its own guards: before the home is read, or on an empty list that has
    // ended, the call returns without a request.
    if (!m_userHome || entryCount(status) == 0) {
        detach(loadMore(status), this, QStringLiteral("load the user home list"));
    }
}

void UserHomeViewModel::resumeAutoLoad(DisplayStatus tab)
{
    // Only lifts the pause and notifies; it starts no load.
    if (state(tab).emptyInARow > 0) {
        state(tab).emptyInARow = 0;
        notifyListeners();
    }
}
