#include "viewModels/list/thread_list_view_model.h"

#include "models/strict_json_reading.h"
#include "network/http_response.h"
#include "services/thread/thread_list_service.h"
#include "utils/detach.h"
#include "utils/user_facing_exception.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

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
    model->startRefresh();
    return model;
}

ThreadListViewModel::ThreadListViewModel(ThreadListService& service, QObject* parent)
    : ChangeNotifier(parent)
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
    m_scrollOffsetByBoard[board] = std::isnan(offset) || offset < 0 ? 0.0 : offset;
}

void ThreadListViewModel::setBoard(ThreadListBoard board)
{
    if (board == m_board) {
        return;
    }
    m_board = board;
    startRefresh();
}

void ThreadListViewModel::setSortType(SortType sort)
{
    const std::optional<qint64> key = zoneKeyOf(m_board);
    if (!key || (sort != SortType::newestPublish && sort != SortType::newestReply)) {
        return;
    }
    if (currentSortType() == sort) {
        return;
    }
    m_sortByZone[*key] = sort;
    m_pageByBoard[m_board] = 1;
    startRefresh();
}

QCoro::Task<> ThreadListViewModel::toPage(int page)
{
    if (m_isLoading) {
        co_return;
    }
    page = std::max(page, 1);
    const int pageBefore = currentBoardPaginationCurrentPage();
    if (page == pageBefore) {
        co_return;
    }
    m_pageByBoard[m_board] = page;
    auto loading = load(pageBefore);
    co_await std::move(loading);
}

QCoro::Task<> ThreadListViewModel::toNextPage()
{
    if (!m_hasNextPage) {
        co_return;
    }
    auto paging = toPage(currentBoardPaginationCurrentPage() + 1);
    co_await std::move(paging);
}

QCoro::Task<> ThreadListViewModel::toPrevPage()
{
    const int page = currentBoardPaginationCurrentPage();
    if (page <= 1) {
        co_return;
    }
    auto paging = toPage(page - 1);
    co_await std::move(paging);
}

QCoro::Task<> ThreadListViewModel::refresh()
{
    if (m_isLoading && m_running.isValid() && !m_running.isDone()) {
        const SharedTask<void> running = m_running;
        try {
            co_await running;
        } catch (...) {
            // The caller that started the load hears of its failure.
        }
        co_return;
    }
    auto loading = load(std::nullopt);
    co_await std::move(loading);
}

QUrl ThreadListViewModel::generateURL() const
{
    return m_service.threadListUrl(currentBoardPaginationCurrentPage(),
                                   sortTypeTabType(currentSortType()), requestZoneOf(m_board));
}

QCoro::Task<QList<SingleThreadTitle>> ThreadListViewModel::getPinnedThreads()
{
    return m_service.getPinnedThreads();
}

QCoro::Task<QList<SingleThreadTitle>> ThreadListViewModel::getNormalThreads()
{
    const ThreadListBoard board = m_board;
    QPointer<ThreadListViewModel> self(this);
    auto fetching = m_service.getNormalThreads(generateURL());
    const NormalThreadList page = co_await std::move(fetching);
    if (self) {
        m_hasNextPage = page.hasNextPage;
    }
    co_return filterByZone(board, page.threads);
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
        if ((row.zoneId == SingleThreadTitle::theaterZoneId) == theater) {
            kept.append(row);
        }
    }
    return kept;
}

QCoro::Task<> ThreadListViewModel::load(std::optional<int> pageBefore)
{
    const SharedTask<void> running(loadRows(pageBefore));
    m_running = running;
    co_await running;
}

QCoro::Task<> ThreadListViewModel::loadRows(std::optional<int> pageBefore)
{
    const quint64 generation = ++m_generation;
    const ThreadListBoard board = m_board;
    const QUrl url = generateURL();
    ThreadListService& service = m_service;
    QPointer<ThreadListViewModel> self(this);
    m_isLoading = true;
    notifyListeners();

    try {
        QList<SingleThreadTitle> rows;
        if (board != ThreadListBoard::essence) {
            auto pinning = service.getPinnedThreads();
            rows = co_await std::move(pinning);
            if (!self || !isCurrentLoad(generation)) {
                co_return;
            }
        }
        auto fetching = service.getNormalThreads(url);
        const NormalThreadList page = co_await std::move(fetching);
        if (!self || !isCurrentLoad(generation)) {
            co_return;
        }
        rows.append(filterByZone(board, page.threads));
        m_threads = std::move(rows);
        m_hasNextPage = page.hasNextPage;
        m_isLoading = false;
        notifyListeners();
    } catch (...) {
        if (!self || !isCurrentLoad(generation)) {
            co_return;
        }
        if (pageBefore) {
            m_pageByBoard[board] = *pageBefore;
        }
        m_isLoading = false;
        notifyListeners();
        throw;
    }
}

QString ThreadListViewModel::loadFailureText(const std::exception_ptr& error)
{
    QString reason = QStringLiteral("未知错误。");
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const ThreadListHttpException& e) {
        reason = QStringLiteral("服务器返回了错误（HTTP %1），请稍后重试。").arg(e.statusCode());
    } catch (const HttpTransportException&) {
        reason = QStringLiteral("网络连接失败，请检查网络后重试。");
    } catch (const JsonFormatException&) {
        reason = QStringLiteral("服务器返回的数据无法识别。");
    } catch (const UserFacingException& e) {
        reason = e.message();
    } catch (...) {
    }
    return QStringLiteral("帖子列表加载失败：") + reason;
}

bool ThreadListViewModel::isCurrentLoad(quint64 generation) const
{
    return !isDisposed() && generation == m_generation;
}

void ThreadListViewModel::startRefresh()
{
    // A new board or sort loads at once, even over a load that runs.
    detach(load(std::nullopt), this, QStringLiteral("load the thread list"));
}
