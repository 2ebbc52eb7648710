#pragma once

#include "models/search/search_results.h"
#include "models/search/thread_search_sort.h"
#include "widgets/common/paged_list_body.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class ClampedLabel;
class PullToRefresh;
class QScrollArea;
class SearchSortStrip;
class ThreadPaginationBar;
class ThreadSearchResultCard;
class ThreadSearchViewModel;

// The home screen's body while a search is shown: the sort strip, a one-line summary, then the
// loading, error or empty state, or the hit cards with a pagination bar, on the kit's paged
// list body (one vertical scroll area that can be pulled to refresh). It draws the search view
// model's state; pull-to-refresh and the retry buttons run its refresh, and the sort chips, the
// pagination and the cards are reported as signals. Only the hit cards near the visible part
// exist, so a page of thousands of hits shows at once. The cards stay while the hits are the
// same, and so does the scroll position; new hits scroll back to the top.
class ThreadSearchResultsBody final : public QWidget {
    Q_OBJECT

public:
    explicit ThreadSearchResultsBody(ThreadSearchViewModel& model, QWidget* parent = nullptr);
    ~ThreadSearchResultsBody() override;

    QScrollArea* scrollArea() const;
    PullToRefresh* pullToRefresh() const;
    // The hit cards that exist now, in hit order: only those near the visible part.
    QList<ThreadSearchResultCard*> cards() const;

    // The summary line: quoted query, count and page parts joined by " · "; the page part only
    // when the page has hits and the answer a page count.
    static QString summaryText(const std::optional<QString>& query,
                               const std::optional<SearchResults>& results);

Q_SIGNALS:
    // A sort chip was tapped, the selected one included.
    void sortChangeRequested(ThreadSearchSort sort);
    void pageRequested(int page);
    void openResultRequested(const SingleResult& result);

private:
    void render();
    PagedListBody::RowKeys takeHits();
    ThreadSearchResultCard* makeCard(qsizetype index, QWidget* column);
    void updatePagination();

    ThreadSearchViewModel& m_model;
    // The hits the cards are made of.
    QList<SingleResult> m_shownHits;

    // Made before the other parts, which it holds.
    PagedListBody* m_list;
    SearchSortStrip* m_sortStrip = nullptr;
    ClampedLabel* m_summary = nullptr;
    QWidget* m_paginationBox = nullptr;
    ThreadPaginationBar* m_pagination = nullptr;
};
