#pragma once

#include "models/thread_list/single_thread_title.h"
#include "models/thread_list/sort_type.h"
#include "models/thread_list/thread_list_board.h"
#include "utils/change_notifier.h"
#include "utils/shared_task.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>

#include <exception>
#include <map>
#include <memory>
#include <optional>

class ThreadListService;

// The home screen's thread list: the board shown, the sort of each zone, the page and scroll
// offset of each board, and the rows of the current board and page (pinned rows first).
//
// Listeners hear of a refresh when it starts and when the newest running one ends; board, sort
// and page changes are announced through the refresh they start. A refresh overtaken by a newer
// one applies nothing and ends quietly. A failed load keeps the rows shown, passes its error on
// and, after a page change, puts the page back to the one whose rows are shown. A refresh asked
// for while a load runs sends nothing: it waits for that load, which is always of the current
// board, sort and page.
class ThreadListViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    static constexpr qint64 mainZoneKey = 0;
    static constexpr qint64 theaterZoneKey = SingleThreadTitle::theaterZoneId;

    // Starts the first refresh without waiting; its error is logged.
    static std::unique_ptr<ThreadListViewModel> defaultList(ThreadListService& service,
                                                            QObject* parent = nullptr);

    // Starting state only; nothing is loaded.
    explicit ThreadListViewModel(ThreadListService& service, QObject* parent = nullptr);
    ~ThreadListViewModel() override;

    const QList<SingleThreadTitle>& threads() const { return m_threads; }
    ThreadListBoard board() const { return m_board; }
    bool hasNextPage() const { return m_hasNextPage; }
    bool isLoading() const { return m_isLoading; }

    SortType currentSortType() const;
    int boardPaginationCurrentPage(ThreadListBoard board) const;
    int currentBoardPaginationCurrentPage() const { return boardPaginationCurrentPage(m_board); }
    double boardScrollOffset(ThreadListBoard board) const;

    // A negative offset is stored as 0. Does not notify.
    void saveBoardScrollOffset(ThreadListBoard board, double offset);
    // Each starts a refresh without waiting when it changes something.
    void setBoard(ThreadListBoard board);
    void setSortType(SortType sort);

    // Do nothing while a load runs; otherwise wait for the load they start.
    QCoro::Task<> toPage(int page);
    QCoro::Task<> toNextPage();
    QCoro::Task<> toPrevPage();
    // While a load runs, completes when it ends (its error goes to its own caller only).
    QCoro::Task<> refresh();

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

private:
    // pageBefore: the page to go back to when this load fails.
    QCoro::Task<> load(std::optional<int> pageBefore);
    QCoro::Task<> loadRows(std::optional<int> pageBefore);
    bool isCurrentLoad(quint64 generation) const;
    void startRefresh();

    ThreadListService& m_service;
    QList<SingleThreadTitle> m_threads;
    std::map<qint64, SortType> m_sortByZone;
    std::map<ThreadListBoard, double> m_scrollOffsetByBoard;
    std::map<ThreadListBoard, int> m_pageByBoard;
    ThreadListBoard m_board = ThreadListBoard::main;
    bool m_hasNextPage = false;
    bool m_isLoading = false;
    quint64 m_generation = 0;
    // The newest load.
    SharedTask<void> m_running;
};
