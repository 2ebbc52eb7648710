#pragma once

#include "widgets/common/deferred_widget.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class InlineStateRow;
class LazyCardColumn;
class LinearProgressIndicator;
class PagedListViewModelBase;
class PullToRefresh;
class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;
class ScrollContentSizer;
class ScrollKeys;
class StatePanel;

// The measures of a paged list body.
struct PagedListMetrics {
    // The column is centred and at most this wide, with at least the side padding.
    int maxContentWidth = 920;
    int sidePadding = 16;
    // ... below this viewport width, at least the narrow side padding.
    int narrowWidth = 520;
    int narrowSidePadding = 10;
    int topPadding = 12;
    int bottomPadding = 24;
    // Between the parts of the rows and between the cards.
    int cardGap = 10;
    int estimatedCardHeight = 120;
    // An appended list loads its next page when its rows end within this distance below
    // the viewport.
    int loadMoreDistance = 200;
    // Over rows, the hidden progress line keeps its place, so the rows do not move when it
    // shows.
    bool progressKeepsItsPlace = true;
    // Pulling past the top and F5 reload the list; without, it reloads only from its panels.
    bool pullToRefresh = true;
    // The list sits on the page's surface (the palette's window colour): the viewport paints
    // it, and a scroll step moves what is painted and paints only the strip that comes into
    // view. Off, the viewport is transparent and a step paints all that is in view.
    bool opaqueSurface = false;
};

// The body of a list screen: one vertical scroll area holding an optional header and then,
// while the list has no rows, the state panel of the moment (loading, empty, or the error with
// "重试"), else the rows: a progress line while they are reloaded, an optional list header, the
// cards (a LazyCardColumn: only the cards near the viewport exist), the load-more row, the end
// row and an optional list footer. A state panel fills the viewport's height under the header.
//
// It reads a paged list view model and renders it on every changed(), with cards from a card
// factory. Pull to refresh and F5 run the model's refresh() (unless switched off), and so do
// the empty and error panels' buttons; the reader's scroll keys work (ScrollKeys). An appended
// list loads its next page when the reader scrolls near the end, and after a layout whose rows
// end within that distance of the viewport's bottom (the model's fillViewport()); the load-more
// row shows the further page loading or its failure with a retry, and the end row the end of
// the list. The body never navigates: taps on cards go wherever the factory connects them.
//
// Its parts are reachable, so that a screen gives them its keys, texts and icons; a screen
// sets the texts that follow its own state from its own slot on the model's changed(). The state
// panels are built the first time they show (or are asked for): a screen that sets them up ahead
// does so through configure...(), which keeps a list whose states never show free of them.
class PagedListBody final : public QWidget {
    Q_OBJECT

public:
    using Metrics = PagedListMetrics;

    struct RowKeys {
        // One per row, in row order: the objectName of the row's card. A row whose key stays
        // keeps its card.
        QStringList keys;
        // The rows are new content: every card is made anew, from the top of the list.
        bool newContent = false;
    };

    struct CardFactory {
        // Called each time the body draws the model's rows. The indexes that create and update
        // get from then on are those of the rows of this moment, so a screen that hands rows
        // out by index takes its copy of them here.
        std::function<RowKeys()> rows;
        // The card of the row at the index, as a child of the column.
        std::function<QWidget*(qsizetype index, QWidget* column)> create;
        // Brings a kept card up to date with the row now at the index; may be empty.
        std::function<void(QWidget* card, qsizetype index)> update;
        // The keys are the cards' objectNames; off for cards that name themselves.
        bool namesCards = true;
    };

    PagedListBody(PagedListViewModelBase& model, CardFactory factory, Metrics metrics = {},
                  QWidget* parent = nullptr);
    ~PagedListBody() override;

    // The body takes these widgets; one given again replaces the one before.
    // Above the panels and the rows, whatever the state (unless it hides itself).
    void setHeader(QWidget* header);
    // Above and below the cards, while there are rows.
    void setListHeader(QWidget* header);
    void setListFooter(QWidget* footer);
    // The end row's text once an appended list has no further page, and while it has one and
    // none loads; a blank text shows nothing.
    void setEndTexts(const QString& end, const QString& more = {});
    // The load-more row's text while a further page loads.
    void setLoadingMoreText(const QString& text);
    // The load-more row's title after a further page failed; by default the failure's sentence.
    void setLoadMoreErrorText(const QString& text);
    // The action named in the log when a refresh started by the panels' buttons fails.
    void setRefreshAction(const QString& action);

    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* content() const { return m_content; }
    // Built when asked for.
    StatePanel* loadingPanel() const { return m_loading.get(); }
    StatePanel* emptyPanel() const { return m_empty.get(); }
    StatePanel* errorPanel() const { return m_error.get(); }
    // Set up now when built, else as it is built.
    void configureLoadingPanel(DeferredWidget<StatePanel>::Setup setup);
    void configureEmptyPanel(DeferredWidget<StatePanel>::Setup setup);
    void configureErrorPanel(DeferredWidget<StatePanel>::Setup setup);
    // None until built.
    StatePanel* builtEmptyPanel() const { return m_empty.built(); }
    // The rows' part, shown while there are rows.
    QWidget* rowsSection() const { return m_rows; }
    LinearProgressIndicator* progress() const { return m_progress; }
    LazyCardColumn* cardColumn() const { return m_cards; }
    InlineStateRow* loadMoreRow() const { return m_loadMore; }
    InlineStateRow* endRow() const { return m_end; }
    // None without pull to refresh.
    PullToRefresh* pullToRefresh() const { return m_pull; }
    ScrollKeys* scrollKeys() const { return m_scrollKeys; }

    // The cards that exist now, in row order.
    QList<QWidget*> cards() const;
    // The rows drawn, with or without a card.
    qsizetype rowCount() const;

    // Draws the model's state; runs on every changed().
    void sync();
    // Sizes the content to the viewport now, e.g. before a scroll position is set.
    void updateContentSize();
    // Drops every card and goes to the top: the rows drawn next are new content.
    void restartCards();
    // Nothing when at the top already.
    void scrollToTop(bool animated);

protected:
    void showEvent(QShowEvent* event) override;

private:
    StatePanel* makePanel(const QString& name);
    void syncCards();
    void syncEndRows();
    QWidget* makeCard(qsizetype index, QWidget* column);
    void refresh();
    void loadMore();
    void loadMoreNearEnd();
    // At most one check per turn of the event loop, after the layout.
    void scheduleFillCheck();
    int distanceToEnd() const;

    PagedListViewModelBase& m_model;
    CardFactory m_factory;
    Metrics m_metrics;
    QString m_endText;
    QString m_moreText;
    QString m_loadingMoreText;
    QString m_loadMoreErrorText;
    QString m_refreshAction;

    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_column;
    ScrollContentSizer* m_sizer = nullptr;
    // The height the state panels fill.
    int m_panelHeight = 0;
    DeferredWidget<StatePanel> m_loading;
    DeferredWidget<StatePanel> m_empty;
    DeferredWidget<StatePanel> m_error;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    LinearProgressIndicator* m_progress;
    LazyCardColumn* m_cards;
    InlineStateRow* m_loadMore;
    InlineStateRow* m_end;
    PullToRefresh* m_pull = nullptr;
    ScrollKeys* m_scrollKeys;
    QPropertyAnimation* m_scrollAnimation;
    QWidget* m_header = nullptr;
    QWidget* m_listHeader = nullptr;
    QWidget* m_listFooter = nullptr;
    // The keys of the rows drawn.
    QStringList m_shownKeys;
    bool m_fillCheckScheduled = false;
};
