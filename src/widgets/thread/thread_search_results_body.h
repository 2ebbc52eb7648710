#pragma once

#include "models/search/search_results.h"
#include "models/search/thread_search_sort.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ClampedLabel;
class LazyCardColumn;
class LinearProgressIndicator;
class PullToRefresh;
class QScrollArea;
class QVBoxLayout;
class SearchSortStrip;
class StatePanel;
class ThreadPaginationBar;
class ThreadSearchResultCard;

// The home screen's body while a search is shown: the sort strip, a one-line summary, then the
// loading, error or empty state, or the hit cards with a pagination bar, in one vertical scroll
// area that can be pulled to refresh. It draws the state the page hands it through setState and
// reports every user action through the callbacks given to the constructor (or setCallbacks);
// an empty callback does nothing. Only the hit cards near the visible part exist
// (LazyCardColumn), so a page of thousands of hits shows at once.
class ThreadSearchResultsBody final : public QWidget {
    Q_OBJECT

public:
    struct State {
        std::optional<QString> query;
        ThreadSearchSort sort = ThreadSearchSort::general;
        bool isLoading = false;
        std::optional<QString> errorMessage;
        std::optional<SearchResults> results;
    };

    struct Callbacks {
        // A sort chip was tapped, the selected one included.
        std::function<void(ThreadSearchSort)> onSortChanged;
        // Pull-to-refresh, retry and search again; the pull spinner runs until it completes.
        std::function<QCoro::Task<>()> onRefresh;
        std::function<void(const SingleResult&)> onOpenResult;
        std::function<void(int)> onPageRequested;
    };

    explicit ThreadSearchResultsBody(Callbacks callbacks = {}, QWidget* parent = nullptr);
    ~ThreadSearchResultsBody() override;

    void setCallbacks(Callbacks callbacks);
    // Updates only what changed; the cards stay while the hits are the same, and so does the
    // scroll position. New hits scroll back to the top.
    void setState(const State& state);
    const State& state() const { return m_state; }

    QScrollArea* scrollArea() const { return m_scroll; }
    PullToRefresh* pullToRefresh() const { return m_pull; }
    // The hit cards that exist now, in hit order: only those near the visible part.
    QList<ThreadSearchResultCard*> cards() const;

    // The summary line: quoted query, count and page parts joined by " · ".
    static QString summaryText(const std::optional<QString>& query,
                               const std::optional<SearchResults>& results);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Section { loading, error, hits, empty };

    Section sectionFor(const State& state) const;
    void showSection(Section section);
    void rebuildCards(const QList<SingleResult>& hits);
    ThreadSearchResultCard* makeCard(qsizetype index, QWidget* column);
    void updatePagination();
    void updateSideMargins();
    void requestRefresh();
    QCoro::Task<> runRefresh();

    Callbacks m_callbacks;
    State m_state;
    QList<SingleResult> m_shownHits;

    QScrollArea* m_scroll = nullptr;
    PullToRefresh* m_pull = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    SearchSortStrip* m_sortStrip = nullptr;
    ClampedLabel* m_summary = nullptr;
    StatePanel* m_loading = nullptr;
    StatePanel* m_error = nullptr;
    StatePanel* m_empty = nullptr;
    QWidget* m_hitsSection = nullptr;
    LinearProgressIndicator* m_progress = nullptr;
    LazyCardColumn* m_cards = nullptr;
    ThreadPaginationBar* m_pagination = nullptr;
};
