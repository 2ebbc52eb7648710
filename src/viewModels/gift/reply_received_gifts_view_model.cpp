/*
 * Keeps the rows and the paging state of one reply's received gifts. reload() and loadMore() both
 * end in loadPage(), which raises a loading flag, asks the service, then applies the page or
 * records the error. m_generation rises with a reload, which makes the answers of loads begun
 * earlier stale.
 */
#include "viewModels/gift/reply_received_gifts_view_model.h"

#include "services/thread/thread_gift_service.h"
#include "utils/app_context.h"
#include "utils/text_rules.h"

#include <QPointer>

ReplyReceivedGiftsViewModel::ReplyReceivedGiftsViewModel(AppContext& context, QString pid,
                                                         QString tid, QObject* parent)
    : ChangeNotifier(parent)
    , m_service(context.tryRead<ThreadGiftService>())
    , m_pid(std::move(pid))
    , m_tid(std::move(tid))
{}

std::optional<QString> ReplyReceivedGiftsViewModel::unusableIdsText(const QString& pid,
                                                                    const QString& tid)
{
    if (text::isDigitsOnly(pid) && text::isDigitsOnly(tid)) {
        return std::nullopt;
    }
    return ThreadGiftService::giftDetailInvalidText;
}

QString ReplyReceivedGiftsViewModel::summaryText() const
{
    if (m_total > 0) {
        return QStringLiteral("共 ") + QString::number(m_total) + QStringLiteral(" 个礼物");
    }
    if (m_totalPages >= 1) {
        return QStringLiteral("共 ") + QString::number(m_totalPages) + QStringLiteral(" 页");
    }
    return QStringLiteral("礼物明细");
}

QCoro::Task<> ReplyReceivedGiftsViewModel::reload()
{
    return loadPage(1, true);
}

QCoro::Task<> ReplyReceivedGiftsViewModel::loadMore()
{
    // m_lastPage is 0 until a page has loaded, so the first page can come only from reload().
    // After page 2 this asks for page 3.
    if (m_initialLoading || m_loadingMore || !m_hasNextPage || m_lastPage < 1) {
        co_return;
    }
    co_await loadPage(m_lastPage + 1, false);
}

QCoro::Task<> ReplyReceivedGiftsViewModel::loadPage(int page, bool replace)
{
    if (isDisposed()) {
        co_return;
    }
    QPointer<ReplyReceivedGiftsViewModel> guard(this);
    if (replace) {
        ++m_generation;
        m_initialLoading = true;
        // A further page still under way will be dropped as stale and won't lower this flag
        // itself.
        m_loadingMore = false;
        m_initialError.reset();
        m_loadMoreError.reset();
    } else {
        m_loadingMore = true;
        m_loadMoreError.reset();
    }
    // Taken after the increment: a reload at generation 4 runs as 5, while a further page keeps
    // the current number.
    const quint64 generation = m_generation;
    notifyListeners();
    // Without a service this failure stands and takes the ordinary error path below.
    Result<ThreadGiftDetailPage> result =
        Result<ThreadGiftDetailPage>::failure(ThreadGiftService::giftDetailFailureText);
    if (m_service) {
        result = co_await m_service->getThreadGiftDetailList(page, m_pid, m_tid);
    }
    if (!guard || isDisposed() || generation != m_generation) {
        co_return;
    }
    if (result.isFailure()) {
        if (replace) {
            m_initialLoading = false;
            m_initialError = result.message();
            // The old rows stay, but loadMore() is blocked until a reload succeeds.
            m_hasNextPage = false;
        } else {
            m_loadingMore = false;
            // m_lastPage and m_hasNextPage are unchanged, so the next loadMore() asks for the same
            // page again.
            m_loadMoreError = result.message();
        }
        notifyListeners();
        co_return;
    }
    const ThreadGiftDetailPage& loaded = result.data();
    // Must be read before appending: with 20 rows present, the new ones start at index 20.
    const qsizetype first = replace ? 0 : m_items.size();
    if (replace) {
        m_items = loaded.items;
    } else {
        m_items.append(loaded.items);
    }
    m_lastPage = page;
    m_hasNextPage = loaded.nextPage;
    m_lastPageHadRows = !loaded.items.isEmpty();
    m_total = loaded.total;
    m_totalPages = loaded.totalPage;
    m_initialLoading = false;
    m_loadingMore = false;
    m_initialError.reset();
    m_loadMoreError.reset();
    if (replace) {
        Q_EMIT itemsReplaced();
    } else {
        Q_EMIT itemsAppended(first);
    }
    notifyListeners();
}
