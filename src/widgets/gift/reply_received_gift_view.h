#pragma once

#include "models/thread/thread_gift_detail_page.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class ClampedLabel;
class ImageLoader;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class ReplyReceivedGiftFooter;
class ReplyReceivedGiftRow;
class StatePanel;
class ThreadGiftService;

// The content of the received gifts sheet: the title with a summary and a close button, then
// the gifts one reply received, 20 a page. The next page loads when the list is scrolled to
// within 220 of its end, or when the list is that short; until the first page is there the body is
// a state view (loading, failure with "重试", nothing received).
class ReplyReceivedGiftView final : public QWidget {
    Q_OBJECT

public:
    // Distance to the end of the list below which the next page loads.
    static constexpr int kLoadMoreDistance = 220;

    ReplyReceivedGiftView(ThreadGiftService& service, QString pid, QString tid, ImageLoader* images,
                          QWidget* parent = nullptr);

    // Loads page 1 again, replacing the list.
    void reload();
    // Loads the page after the last one when one is due and nothing loads.
    void tryLoadMore();

    const QList<ThreadGiftDetailItem>& items() const { return m_items; }
    int lastPage() const { return m_lastPage; }
    bool isInitialLoading() const { return m_initialLoading; }
    bool isLoadingMore() const { return m_loadingMore; }
    QString summaryText() const;

Q_SIGNALS:
    void closeRequested();

private:
    QCoro::Task<> loadPage(int page, bool replace);
    void render();
    void appendRows(const QList<ThreadGiftDetailItem>& items);
    void clearRows();
    // Loads more near the end; scrolled tells a move of the list from a change of its size.
    void checkLoadMore(bool scrolled);
    void applyStyle();

    ThreadGiftService& m_service;
    QString m_pid;
    QString m_tid;
    ImageLoader* m_images;

    QList<ThreadGiftDetailItem> m_items;
    int m_lastPage = 0;
    bool m_hasNextPage = false;
    qint64 m_total = 0;
    qint64 m_totalPages = 0;
    bool m_initialLoading = true;
    bool m_loadingMore = false;
    std::optional<QString> m_initialError;
    std::optional<QString> m_loadMoreError;
    // A reload drops the answers of the loads before it.
    quint64 m_generation = 0;

    ClampedLabel* m_title;
    ClampedLabel* m_summary;
    QToolButton* m_close;
    QWidget* m_divider;
    StatePanel* m_state;
    QScrollArea* m_list;
    QVBoxLayout* m_rowsLayout;
    QList<ReplyReceivedGiftRow*> m_rows;
    ReplyReceivedGiftFooter* m_footer;
};
