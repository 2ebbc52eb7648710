#pragma once

#include "models/thread/thread_gift_detail_page.h"
#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class AppContext;
class ThreadGiftService;

// The gifts one reply received, loaded page by page (20 a page) from the gift service of the
// app context. Until the first page is there the list is loading (from construction on), failed
// with the forum's sentence, or empty; further pages load one at a time, and a failure of one
// keeps the rows and waits for a retry. reload() drops the answers of the loads before it.
// Rows arrive through itemsReplaced() and itemsAppended() before changed().
class ReplyReceivedGiftsViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    ReplyReceivedGiftsViewModel(AppContext& context, QString pid, QString tid,
                                QObject* parent = nullptr);

    // The sentence when the received gifts of the reply cannot be asked for (ids that are not
    // digits); none when they can.
    static std::optional<QString> unusableIdsText(const QString& pid, const QString& tid);

    const QString& pid() const { return m_pid; }
    const QList<ThreadGiftDetailItem>& items() const { return m_items; }
    int lastPage() const { return m_lastPage; }
    bool hasNextPage() const { return m_hasNextPage; }
    // Whether the next page may load without the user asking for it (a list too short to
    // scroll): a next page exists and the last page loaded brought rows. A page without rows
    // ends that, so a forum that keeps announcing empty pages is not asked page after page;
    // the user's scrolling or retry still loads more.
    bool canLoadMoreUnasked() const { return m_hasNextPage && m_lastPageHadRows; }
    bool isInitialLoading() const { return m_initialLoading; }
    bool isLoadingMore() const { return m_loadingMore; }
    const std::optional<QString>& initialError() const { return m_initialError; }
    const std::optional<QString>& loadMoreError() const { return m_loadMoreError; }
    // "共 27 个礼物", else "共 2 页", else "礼物明细".
    QString summaryText() const;

    // Page 1 again, replacing the list.
    QCoro::Task<> reload();
    // The page after the last one when one is due and nothing loads.
    QCoro::Task<> loadMore();

Q_SIGNALS:
    // The list was replaced by page 1.
    void itemsReplaced();
    // Rows from this index on were added.
    void itemsAppended(qsizetype first);

private:
    QCoro::Task<> loadPage(int page, bool replace);

    ThreadGiftService* m_service;
    QString m_pid;
    QString m_tid;

    QList<ThreadGiftDetailItem> m_items;
    int m_lastPage = 0;
    bool m_hasNextPage = false;
    bool m_lastPageHadRows = false;
    qint64 m_total = 0;
    qint64 m_totalPages = 0;
    bool m_initialLoading = true;
    bool m_loadingMore = false;
    std::optional<QString> m_initialError;
    std::optional<QString> m_loadMoreError;
    quint64 m_generation = 0;
};
