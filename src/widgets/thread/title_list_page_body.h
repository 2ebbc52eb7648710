#pragma once

#include "models/thread_list/single_thread_title.h"
#include "models/thread_list/thread_list_board.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class CurrentUserIdentityController;
class LazyCardColumn;
class LinearProgressIndicator;
class PullToRefresh;
class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;
class SingleThreadTitleCard;
class StatePanel;
class ThreadListViewModel;
class ThreadPaginationBar;

// The home screen's scrolling thread list: a loading or an empty state, or the cards of the
// current board between two pagination bars. Offers pull-to-refresh, scrolls to the top when the
// page changes, and keeps each board's scroll offset in the view model. Only the cards near the
// visible part exist (LazyCardColumn). A failed page change shows one snack bar.
class TitleListPageBody final : public QWidget {
    Q_OBJECT

public:
    TitleListPageBody(ThreadListViewModel& model, CurrentUserIdentityController& identity,
                      QWidget* parent = nullptr);
    ~TitleListPageBody() override;

    QScrollArea* scrollArea() const { return m_scroll; }
    // The cards that exist now, in row order.
    QList<SingleThreadTitleCard*> cards() const;
    // The rows shown, with or without a card.
    qsizetype rowCount() const { return m_shownRows.size(); }

Q_SIGNALS:
    void openThreadRequested(const QString& tid);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    using PageOperation = std::function<QCoro::Task<>()>;

    void rebuild();
    void onBoardChanged();
    void updatePagination(int page, bool backEnabled, bool nextEnabled);
    void syncCards(bool essence, const std::optional<QString>& puid);
    SingleThreadTitleCard* makeCard(qsizetype index, QWidget* column);
    void syncContentMargins();
    void syncContentSize();
    void restoreOffsetIfNeeded(bool rowsReady);
    void saveCurrentBoardOffset();
    void openThread(const SingleThreadTitle& thread);
    void changePage(PageOperation operation);
    QCoro::Task<> changePageAndScrollToTop(PageOperation operation);
    void scrollToTop();

    ThreadListViewModel& m_model;
    CurrentUserIdentityController& m_identity;

    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_column;
    StatePanel* m_loadingState;
    StatePanel* m_emptyState;
    LinearProgressIndicator* m_progress;
    ThreadPaginationBar* m_topBar;
    LazyCardColumn* m_cardColumn;
    ThreadPaginationBar* m_bottomBar;
    PullToRefresh* m_pullToRefresh;
    QPropertyAnimation* m_scrollAnimation;

    QList<SingleThreadTitle> m_shownRows;
    // The card key of each shown row.
    QStringList m_keys;
    bool m_essence = false;
    std::optional<QString> m_puid;
    std::optional<ThreadListBoard> m_lastBoard;
    bool m_restorePending = false;
    struct PaginationState {
        int page = 0;
        bool back = false;
        bool next = false;
        bool operator==(const PaginationState&) const = default;
    };
    std::optional<PaginationState> m_pagination;
};
