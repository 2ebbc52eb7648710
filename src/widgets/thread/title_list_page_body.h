#pragma once

#include "models/thread_list/single_thread_title.h"
#include "models/thread_list/thread_list_board.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/common/pager_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class CurrentUserIdentityController;
class QScrollArea;
class SingleThreadTitleCard;
class ThreadListViewModel;
class ThreadPaginationBar;

// The home screen's scrolling thread list: a loading or an empty state, or the cards of the
// current board between two pagination bars, on the kit's paged list body. Offers
// pull-to-refresh, scrolls to the top when the page changes, and keeps each board's scroll
// offset in the view model. Only the cards near the visible part exist. A failed page change
// shows one snack bar.
class TitleListPageBody final : public QWidget {
    Q_OBJECT

public:
    TitleListPageBody(ThreadListViewModel& model, CurrentUserIdentityController& identity,
                      QWidget* parent = nullptr);
    ~TitleListPageBody() override;

    QScrollArea* scrollArea() const;
    // The cards that exist now, in row order.
    QList<SingleThreadTitleCard*> cards() const;
    // The rows shown, with or without a card.
    qsizetype rowCount() const;

    // The cards' keys: tid-based; a thread both pinned and on the page keeps its plain key on
    // the page's row, the pinned card gets "-pinned", and any further repeat a number.
    static QStringList cardKeys(const QList<SingleThreadTitle>& rows);

Q_SIGNALS:
    void openThreadRequested(const QString& tid);

protected:
    void showEvent(QShowEvent* event) override;

private:
    using PageOperation = std::function<QCoro::Task<>()>;

    void rebuild();
    void onBoardChanged();
    void updatePagination(int page, bool backEnabled, bool nextEnabled);
    // The rows the list draws now, with the board's essence flag and the reader's puid.
    PagedListBody::RowKeys takeRows();
    void syncIdentity();
    SingleThreadTitleCard* makeCard(qsizetype index, QWidget* column);
    void updateCard(QWidget* card, qsizetype index);
    void restoreOffsetIfNeeded(bool rowsReady);
    void saveCurrentBoardOffset();
    void openThread(const SingleThreadTitle& thread);
    void changePage(PageOperation operation);

    ThreadListViewModel& m_model;
    CurrentUserIdentityController& m_identity;

    ThreadPaginationBar* m_topBar;
    ThreadPaginationBar* m_bottomBar;

    // The rows drawn, with the board's essence flag and the reader's puid.
    QList<SingleThreadTitle> m_shownRows;
    bool m_essence = false;
    std::optional<QString> m_puid;
    std::optional<ThreadListBoard> m_lastBoard;
    bool m_restorePending = false;
    std::optional<PagerState> m_pagination;
    // Last: it draws the rows as it is made.
    PagedListBody* m_list;
};
