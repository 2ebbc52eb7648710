/*
 * Turns the user's identity into an euid and uses it to append pages of favourites to one list.
 * init() and refresh() lead to loadMore(), which repeats loadPage(); that resolves the euid, asks
 * the service and lets decideNextPage() choose the end or the next number. m_isLoading guards the
 * page number, end flag and list, so one load at a time writes them. After a wait, members are
 * touched only once a QPointer shows that the model still exists. Saved title edits reach the same
 * list through a signal, apart from loading.
 */
#include "viewModels/user/user_favorites_view_model.h"

#include "models/thread_rows_renaming.h"
#include "services/thread/thread_edit_notices.h"
#include "services/user_home/user_home_service.h"
#include "utils/app_context.h"
#include "utils/text_rules.h"
#include "utils/user_facing_exception.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "viewModels/user/current_user_profile_view_model.h"

#include <QDebug>
#include <QPointer>

#include <limits>

UserFavoritesViewModel::UserFavoritesViewModel(std::optional<qint64> identityEuid,
                                               std::optional<QString> puid,
                                               std::optional<qint64> profileEuid,
                                               UserHomeService& service, QObject* parent)
    : ChangeNotifier(parent)
    , m_service(service)
    , m_identityEuid(identityEuid)
    , m_profileEuid(profileEuid)
    , m_puid(std::move(puid))
{}

// The euids and the puid are read once here, so a later change of identity or profile does not
// reach this model. The Qt parent owns the result; with a null parent the caller does.
UserFavoritesViewModel* UserFavoritesViewModel::fromContext(AppContext& context, QObject* parent)
{
    auto* service = context.tryRead<UserHomeService>();
    if (!service) {
        return nullptr;
    }
    const auto* identities = context.tryRead<CurrentUserIdentityController>();
    const CurrentUserIdentity identity =
        identities ? identities->identity() : CurrentUserIdentity::unauthenticated();
    const auto* profiles = context.tryRead<CurrentUserProfileViewModel>();
    const std::optional<qint64> profileEuid = profiles && profiles->profile()
                                                  ? std::optional<qint64>(profiles->profile()->euid)
                                                  : std::nullopt;
    auto* model =
        new UserFavoritesViewModel(identity.euid, identity.puid, profileEuid, *service, parent);
    if (auto* notices = context.tryRead<ThreadEditNotices>()) {
        model->followThreadEdits(*notices);
    }
    return model;
}

void UserFavoritesViewModel::showEditedTitle(const QString& tid, const QString& title)
{
    if (!isDisposed() && renameThreadRows(m_threads, tid, title)) {
        notifyListeners();
    }
}

void UserFavoritesViewModel::followThreadEdits(ThreadEditNotices& notices)
{
    // With this as the receiver, Qt drops the connection when either object is destroyed. A second
    // call would connect a second time.
    connect(&notices, &ThreadEditNotices::threadEdited, this,
            &UserFavoritesViewModel::showEditedTitle);
}

QCoro::Task<> UserFavoritesViewModel::init()
{
    if (m_isInitialized) {
        co_return;
    }
    // Set before the first wait, so another init() during the first load returns at once. It stays
    // set after a failure, and a retry then has to go through refresh().
    m_isInitialized = true;
    auto refreshing = refresh();
    co_await std::move(refreshing);
}

QCoro::Task<> UserFavoritesViewModel::refresh()
{
    // A running load still has to write its page into m_threads and m_page; resetting them under
    // it would mix old and new pages.
    if (m_isLoading) {
        co_return;
    }
    m_threads.clear();
    m_isEnd = false;
    m_errorMessage.reset();
    // Forces a new lookup by puid. The identity's and the profile's euid are fixed members, so
    // those two give the same answer again.
    m_cachedEuid.reset();
    m_page = 1;
    // Has to be zero before loadMore(): a count still at the limit would stop its loop after one
    // page that adds nothing visible.
    m_emptyInARow = 0;
    notifyListeners();
    auto loading = loadMore();
    co_await std::move(loading);
}

void UserFavoritesViewModel::resumeAutoLoad()
{
    // Lifts the pause but loads nothing itself; a listener or the page has to call loadMore().
    if (m_emptyInARow > 0) {
        m_emptyInARow = 0;
        notifyListeners();
    }
}

// Tries the sources from cheapest to dearest: the kept value, the two known numbers, then a
// request by puid. A blank kept value is passed over, so the sources are tried again. A missing
// puid and a failed lookup both give nullopt, and loadPage() treats them alike.
QCoro::Task<std::optional<QString>> UserFavoritesViewModel::resolveAuthorEuid()
{
    // Each answer is a copy: the compiler moves a member named by co_return.
    if (m_cachedEuid && !text::trimmed(*m_cachedEuid).isEmpty()) {
        co_return std::optional<QString>(*m_cachedEuid);
    }
    if (m_identityEuid) {
        m_cachedEuid = QString::number(*m_identityEuid);
        co_return std::optional<QString>(*m_cachedEuid);
    }
    if (m_profileEuid) {
        m_cachedEuid = QString::number(*m_profileEuid);
        co_return std::optional<QString>(*m_cachedEuid);
    }
    const QString puid = m_puid ? text::trimmed(*m_puid) : QString();
    if (puid.isEmpty()) {
        co_return std::nullopt;
    }
    QPointer<UserFavoritesViewModel> self(this);
    try {
        auto reading = m_service.getAuthorHomeByPuid(puid);
        const UserHome home = co_await std::move(reading);
        // The model may be gone after the wait, so only the cache write depends on it; the answer
        // comes from the coroutine's own local.
        if (self) {
            m_cachedEuid = home.euid;
        }
        co_return home.euid;
    } catch (...) {
        qWarning().noquote() << "Failed to resolve euid from puid:"
                             << describeException(std::current_exception());
        co_return std::nullopt;
    }
}

// Loads one page, and goes on only while the list is still empty. With entries already held, one
// call adds one page even if that page shows nothing new.
QCoro::Task<> UserFavoritesViewModel::loadMore()
{
    if (m_isLoading || m_isEnd) {
        co_return;
    }
    // Raised before the first wait, so a second call made meanwhile returns at the guard above.
    m_isLoading = true;
    m_errorMessage.reset();
    notifyListeners();
    QPointer<UserFavoritesViewModel> self(this);
    while (true) {
        auto loading = loadPage();
        const bool goOn = co_await std::move(loading);
        if (!self || isDisposed()) {
            co_return;
        }
        // Starting from an empty list and a zero count, ten empty pages bring m_emptyInARow to 10
        // and end the loop. Another loadMore() without resumeAutoLoad() still asks for one page,
        // reaches 11 and stops again.
        if (!goOn || !m_threads.isEmpty() || m_isEnd || isAutoLoadPaused()) {
            break;
        }
    }
    m_isLoading = false;
    notifyListeners();
}

QCoro::Task<bool> UserFavoritesViewModel::loadPage()
{
    QPointer<UserFavoritesViewModel> self(this);
    auto resolving = resolveAuthorEuid();
    const std::optional<QString> euid = co_await std::move(resolving);
    if (!self || isDisposed()) {
        co_return false;
    }
    if (!euid) {
        m_errorMessage = unresolvedMessage;
        // Without an euid no page can be asked for, so loadMore() does nothing more until
        // refresh() clears the end.
        m_isEnd = true;
        co_return false;
    }
    UserHomeFavoritesPage page;
    try {
        auto loading = m_service.loadFavoritesPage(*euid, m_page);
        page = co_await std::move(loading);
    } catch (...) {
        if (self && !isDisposed()) {
            qWarning().noquote() << "Failed to load favorites page:"
                                 << describeException(std::current_exception());
            // m_page has not moved, so the next loadMore() asks for the same page again.
            m_errorMessage = loadFailedMessage;
        }
        co_return false;
    }
    if (!self || isDisposed()) {
        co_return false;
    }
    m_threads += page.threads;
    // Counts entries that can be shown, not the raw count: a full page of which none is shown
    // still adds one, and a single shown entry sets it back to 0.
    m_emptyInARow = page.threads.isEmpty() ? m_emptyInARow + 1 : 0;
    // The decision rests on the page number in the answer, not on m_page.
    const PagingDecision next =
        decideNextPage(page.page, page.pageSize, page.totalElements, page.totalPage, page.rawCount);
    if (next.end) {
        m_isEnd = true;
    } else {
        // m_page is an int while the answer's number is 64-bit, so a larger number is capped
        // instead of wrapping.
        m_page = int(std::min<qint64>(next.nextPage, std::numeric_limits<int>::max()));
    }
    co_return true;
}

UserFavoritesViewModel::PagingDecision
UserFavoritesViewModel::decideNextPage(qint64 page, qint64 pageSize, qint64 totalElements,
                                       qint64 totalPage, qint64 rawCount)
{
    // The next page's number would not fit: nothing follows.
    if (page == std::numeric_limits<qint64>::max()) {
        return {true, 0};
    }
    // Both the page count and the total must leave room for another page. With page 2, size 30,
    // total 61 and 3 pages, pagesNeeded is 2 + 1 = 3, so page 3 follows. With total 60 it is 2,
    // and the list ends although the page count says 3. The check on pageSize also keeps the
    // division below from dividing by zero.
    if (page >= 1 && pageSize >= 1 && totalElements >= 0 && totalPage >= 1) {
        if (page >= totalPage) {
            return {true, 0};
        }
        // page × pageSize >= totalElements, compared without multiplying.
        const qint64 pagesNeeded = totalElements / pageSize + (totalElements % pageSize ? 1 : 0);
        if (page >= pagesNeeded) {
            return {true, 0};
        }
        return {false, page + 1};
    }
    // Used when the paging figures make no sense: 30 raw entries mean another page, 29 mean the
    // end. The class name is needed because the parameter pageSize hides the constant.
    if (rawCount >= UserFavoritesViewModel::pageSize) {
        return {false, page + 1};
    }
    return {true, 0};
}
