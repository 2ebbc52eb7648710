/*
 * Keeps a page and a scroll offset for each board and a sort for each zone, and turns them into
 * requests for the thread list. Changing the board or sort updates this state first and then calls
 * startRefresh(), which reloads the page now set. Page moves go through toPage(), which refuses to
 * run over another load and reports a failure to the user as well as to its caller. fetchPage()
 * reads the board and sort and builds the rows, pinned ones first, and filterByZone() drops rows
 * of the wrong zone.
 */
#include "viewModels/list/thread_list_view_model.h"

#include "models/strict_json_reading.h"
#include "models/thread_rows_renaming.h"
#include "network/failure_reason.h"
#include "network/http_response.h"
#include "services/thread/thread_edit_notices.h"
#include "services/thread/thread_list_service.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/user_facing_exception.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// The essence board has no key and so no stored sort: currentSortType() gives it a fixed one and
// setSortType() ignores it.
std::optional<qint64> zoneKeyOf(ThreadListBoard board)
{
    switch (board) {
    case ThreadListBoard::main:
        return ThreadListViewModel::mainZoneKey;
    case ThreadListBoard::theater:
        return ThreadListViewModel::theaterZoneKey;
    case ThreadListBoard::essence:
        break;
    }
    return std::nullopt;
}

// Unlike zoneKeyOf(), this gives the main board no zone. Its request names none, and
// filterByZone() removes theater rows from the answer.
std::optional<qint64> requestZoneOf(ThreadListBoard board)
{
    if (board == ThreadListBoard::theater) {
        return SingleThreadTitle::theaterZoneId;
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<ThreadListViewModel> ThreadListViewModel::defaultList(ThreadListService& service,
                                                                      QObject* parent)
{
    auto model = std::make_unique<ThreadListViewModel>(service, parent);
    // Only starts the load; the model is returned without waiting, so its rows may still be empty.
    model->startRefresh();
    return model;
}

std::unique_ptr<ThreadListViewModel> ThreadListViewModel::defaultList(AppContext& context,
                                                                      QObject* parent)
{
    auto model = defaultList(context.read<ThreadListService>(), parent);
    if (auto* notices = context.tryRead<ThreadEditNotices>()) {
        model->followThreadEdits(*notices);
    }
    return model;
}

void ThreadListViewModel::showEditedTitle(const QString& tid, const QString& title)
{
    // Works on a copy and puts it back only when a row was renamed, so an edit of a thread not
    // listed here causes no notification.
    QList<SingleThreadTitle> rows = items();
    if (renameThreadRows(rows, tid, title)) {
        setItems(std::move(rows));
        notifyListeners();
    }
}

void ThreadListViewModel::followThreadEdits(ThreadEditNotices& notices)
{
    connect(&notices, &ThreadEditNotices::threadEdited, this,
            &ThreadListViewModel::showEditedTitle);
}

ThreadListViewModel::ThreadListViewModel(ThreadListService& service, QObject* parent)
    : PagedListViewModel(Paging::pages, 1, parent)
    , m_service(service)
    , m_sortByZone{{mainZoneKey, SortType::newestReply}, {theaterZoneKey, SortType::newestReply}}
{
    for (const ThreadListBoard board : allThreadListBoards()) {
        m_scrollOffsetByBoard[board] = 0.0;
        m_pageByBoard[board] = 1;
    }
}

ThreadListViewModel::~ThreadListViewModel() = default;

SortType ThreadListViewModel::currentSortType() const
{
    const std::optional<qint64> key = zoneKeyOf(m_board);
    if (!key) {
        return SortType::essences;
    }
    const auto it = m_sortByZone.find(*key);
    return it == m_sortByZone.end() ? SortType::newestReply : it->second;
}

int ThreadListViewModel::boardPaginationCurrentPage(ThreadListBoard board) const
{
    // The map entry of the current board is out of date until setBoard() saves it. After moving
    // the main board from page 1 to 3, the map still says 1 and currentPage() says 3.
    if (board == m_board) {
        return currentPage();
    }
    const auto it = m_pageByBoard.find(board);
    return it == m_pageByBoard.end() ? 1 : it->second;
}

double ThreadListViewModel::boardScrollOffset(ThreadListBoard board) const
{
    const auto it = m_scrollOffsetByBoard.find(board);
    return it == m_scrollOffsetByBoard.end() ? 0.0 : it->second;
}

void ThreadListViewModel::saveBoardScrollOffset(ThreadListBoard board, double offset)
{
    // NaN needs its own test because NaN < 0 is false. So -12.5 and NaN are stored as 0, and 40 as
    // 40.
    m_scrollOffsetByBoard[board] = std::isnan(offset) || offset < 0 ? 0.0 : offset;
}

void ThreadListViewModel::setBoard(ThreadListBoard board)
{
    if (board == m_board) {
        return;
    }
    // The page must be saved before m_board changes, or it would land under the new board. Leaving
    // main on page 4 for a theater never opened stores 4 for main and loads theater page 1; going
    // back loads main page 4.
    m_pageByBoard[m_board] = currentPage();
    m_board = board;
    setCurrentPage(m_pageByBoard[board]);
    startRefresh();
}

void ThreadListViewModel::setSortType(SortType sort)
{
    const std::optional<qint64> key = zoneKeyOf(m_board);
    // Only the two sorts by time can be chosen, and only on a board that has a zone key.
    if (!key || (sort != SortType::newestPublish && sort != SortType::newestReply)) {
        return;
    }
    if (currentSortType() == sort) {
        return;
    }
    m_sortByZone[*key] = sort;
    // The old page number would point at other threads under the new sort, so the list starts
    // over. Page and sort are both set before the refresh, which reads them.
    setCurrentPage(1);
    startRefresh();
}

QCoro::Task<> ThreadListViewModel::toPage(int page)
{
    // A second tap while a page loads is dropped rather than overtaking that load.
    if (isLoading()) {
        co_return;
    }
    QPointer<ThreadListViewModel> self(this);
    try {
        // A page below 1, such as 0 or -3, asks for page 1. There is no upper limit here;
        // toNextPage() checks hasNextPage() itself.
        auto paging = goToPage(std::max(page, 1));
        co_await std::move(paging);
    } catch (...) {
        // self is tested first, because isDisposed() reads this object, which may be gone after
        // the wait.
        if (self && !isDisposed()) {
            Q_EMIT messageRequested(loadFailureText(std::current_exception()));
        }
        // Passed on as well, so that a caller awaiting the page change learns that it failed.
        throw;
    }
}

QCoro::Task<> ThreadListViewModel::toNextPage()
{
    if (!hasNextPage()) {
        co_return;
    }
    auto paging = toPage(currentPage() + 1);
    co_await std::move(paging);
}

QCoro::Task<> ThreadListViewModel::toPrevPage()
{
    const int page = currentPage();
    if (page <= 1) {
        co_return;
    }
    auto paging = toPage(page - 1);
    co_await std::move(paging);
}

QUrl ThreadListViewModel::generateURL() const
{
    return listUrl(currentPage());
}

QUrl ThreadListViewModel::listUrl(int page) const
{
    return m_service.threadListUrl(page, sortTypeTabType(currentSortType()),
                                   requestZoneOf(m_board));
}

QCoro::Task<QList<SingleThreadTitle>> ThreadListViewModel::getPinnedThreads()
{
    return m_service.getPinnedThreads();
}

QCoro::Task<QList<SingleThreadTitle>> ThreadListViewModel::getNormalThreads()
{
    // Board and page are noted before the wait, as both can change during it. The rows are then
    // filtered for the board that was asked, and page 3 gives 4 as its next page.
    const ThreadListBoard board = m_board;
    const int page = currentPage();
    QPointer<ThreadListViewModel> self(this);
    auto fetching = m_service.getNormalThreads(generateURL());
    const NormalThreadList answer = co_await std::move(fetching);
    if (self) {
        setNextPage(answer.hasNextPage ? std::optional<int>(page + 1) : std::nullopt);
    }
    co_return filterByZone(board, answer.threads);
}

QList<SingleThreadTitle> ThreadListViewModel::filterByZone(ThreadListBoard board,
                                                           const QList<SingleThreadTitle>& rows)
{
    if (board == ThreadListBoard::essence) {
        return rows;
    }
    const bool theater = board == ThreadListBoard::theater;
    QList<SingleThreadTitle> kept;
    kept.reserve(rows.size());
    for (const SingleThreadTitle& row : rows) {
        // Keeps a row when being a theater row and showing the theater board agree. The main board
        // therefore takes rows of every zone except the theater's, not just those of one zone.
        if ((row.zoneId == SingleThreadTitle::theaterZoneId) == theater) {
            kept.append(row);
        }
    }
    return kept;
}

QCoro::Task<ThreadListViewModel::Page> ThreadListViewModel::fetchPage(Request request)
{
    // Board, URL and service are taken before the first wait, so both requests belong to the same
    // board and sort. After the last wait only these locals and a static method are used, which is
    // why no further check of self follows there. The service must outlive the load.
    const ThreadListBoard board = m_board;
    const QUrl url = listUrl(request.page);
    ThreadListService& service = m_service;
    QPointer<ThreadListViewModel> self(this);

    QList<SingleThreadTitle> rows;
    // Pinned rows are fetched for every page, not only the first. If that request fails, the
    // exception ends the load before the list is asked for.
    if (board != ThreadListBoard::essence) {
        auto pinning = service.getPinnedThreads();
        rows = co_await std::move(pinning);
        if (!self || !isCurrentLoad(request.generation)) {
            // The empty page never reaches the list, since the answer of a stale load is not
            // applied.
            co_return Page{};
        }
    }
    auto fetching = service.getNormalThreads(url);
    const NormalThreadList answer = co_await std::move(fetching);
    // Only the list page is filtered by zone; the pinned rows stay as they came and keep their
    // place on top.
    rows.append(filterByZone(board, answer.threads));
    co_return Page{std::move(rows),
                   answer.hasNextPage ? std::optional<int>(request.page + 1) : std::nullopt};
}

QString ThreadListViewModel::loadFailureText(const std::exception_ptr& error)
{
    return QStringLiteral("帖子列表加载失败：") + failureReason(error);
}

// Uses reload() because refresh() would merely wait for a running load, which may be for the
// previous board or sort.
void ThreadListViewModel::startRefresh()
{
    // A new board or sort loads at once, even over a load that runs.
    detach(reload(currentPage()), this, QStringLiteral("load the thread list"));
}
