#pragma once

#include "models/thread_list/single_thread_title.h"
#include "models/thread_list/sort_type.h"
#include "models/thread_list/thread_list_board.h"
#include "viewModels/list/paged_list_view_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>

#include <exception>
#include <map>
#include <memory>
#include <optional>

class AppContext;
class ThreadEditNotices;
class ThreadListService;

// The home screen's thread list: the board shown, the sort of each zone, the page and scroll
// offset of each board, and the rows of the current board and page (pinned rows first).
//
// Listeners hear of a refresh when it starts and when the newest running one ends; board, sort
// and page changes are announced through the refresh they start. A refresh overtaken by a newer
// one applies nothing and ends quietly. A failed load keeps the rows shown, passes its error on
// and, after a page change, puts the page back to the one whose rows are shown. A refresh asked
// for while a load runs sends nothing: it waits for that load, which is always of the current
// board, sort and page. A failed page change also asks for its sentence to be shown
// (messageRequested). It is a paginated list (PagedListViewModel) of the current board.
class ThreadListViewModel final : public PagedListViewModel<SingleThreadTitle> {
    Q_OBJECT

public:
    static constexpr qint64 mainZoneKey = 0;
    static constexpr qint64 theaterZoneKey = SingleThreadTitle::theaterZoneId;

    // Starts the first refresh without waiting; its error is logged.
    static std::unique_ptr<ThreadListViewModel> defaultList(ThreadListService& service,
                                                            QObject* parent = nullptr);
    // The same over the context's ThreadListService, following the context's thread edits.
    static std::unique_ptr<ThreadListViewModel> defaultList(AppContext& context,
                                                            QObject* parent = nullptr);

    // Starting state only; nothing is loaded.
    explicit ThreadListViewModel(ThreadListService& service, QObject* parent = nullptr);
    ~ThreadListViewModel() override;

    const QList<SingleThreadTitle>& threads() const { return items(); }
    ThreadListBoard board() const { return m_board; }

    SortType currentSortType() const;
    int boardPaginationCurrentPage(ThreadListBoard board) const;
    int currentBoardPaginationCurrentPage() const { return boardPaginationCurrentPage(m_board); }
    double boardScrollOffset(ThreadListBoard board) const;

    // A negative offset is stored as 0. Does not notify.
    void saveBoardScrollOffset(ThreadListBoard board, double offset);
    // Each starts a refresh without waiting when it changes something.
    void setBoard(ThreadListBoard board);
    void setSortType(SortType sort);

    // Do nothing while a load runs; otherwise wait for the load they start, whose failure they
    // pass on after asking for its sentence to be shown.
    QCoro::Task<> toPage(int page);
    QCoro::Task<> toNextPage();
    QCoro::Task<> toPrevPage();
    // refresh(): while a load runs, completes when it ends (its error goes to its own caller
    // only); otherwise loads the current board, sort and page again.

    // The rows of the thread tid show its title as an edit saved it; notifies when one changed.
    void showEditedTitle(const QString& tid, const QString& title);
    // Each saved edit of a thread from now on renames its rows.
    void followThreadEdits(ThreadEditNotices& notices);

    // The list URL of the current board, page and sort.
    QUrl generateURL() const;
    QCoro::Task<QList<SingleThreadTitle>> getPinnedThreads();
    // Stores the answer's hasNextPage and gives its rows of the current board's zone.
    QCoro::Task<QList<SingleThreadTitle>> getNormalThreads();

    // The rows of a list page that belong on the board.
    static QList<SingleThreadTitle> filterByZone(ThreadListBoard board,
                                                 const QList<SingleThreadTitle>& rows);

    // The sentence for the user when a load failed: what failed and why, in Chinese.
    static QString loadFailureText(const std::exception_ptr& error);

Q_SIGNALS:
    // A sentence for the user (a snack bar).
    void messageRequested(const QString& message);

protected:
    // The pinned rows (except on the essence board) and then the list page; a load overtaken
    // after the pinned rows asks for nothing more.
    QCoro::Task<Page> fetchPage(Request request) override;

private:
    QUrl listUrl(int page) const;
    void startRefresh();

    ThreadListService& m_service;
    std::map<qint64, SortType> m_sortByZone;
    std::map<ThreadListBoard, double> m_scrollOffsetByBoard;
    // The pages of the other boards; the current board's is currentPage().
    std::map<ThreadListBoard, int> m_pageByBoard;
    ThreadListBoard m_board = ThreadListBoard::main;
};
