/*
 * Shows a paged model as a scrolling column: a state panel while there are no rows, otherwise the
 * cards with a progress bar above and paging rows below. Each changed() signal runs sync(), which
 * picks the panel, brings the end rows and cards up to date and measures the content again.
 * Further pages come in two ways: scrolling near the end calls loadMore(), and a deferred check
 * calls fillViewport() when the end is already near without scrolling. The factory's rows must
 * match the model whenever changed() fires.
 */
#include "widgets/common/paged_list_body.h"

#include "theme/app_icons.h"
#include "utils/detach.h"
#include "viewModels/list/paged_list_view_model_base.h"
#include "widgets/common/blit_scroll_area.h"
#include "widgets/common/inline_state_row.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/common/linear_progress_indicator.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/scroll_area_focus_ring.h"
#include "widgets/common/scroll_content_sizer.h"
#include "widgets/common/scroll_keys.h"
#include "widgets/common/state_panel.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kScrollToTopMs = 260;

} // namespace

PagedListBody::PagedListBody(PagedListViewModelBase& model, CardFactory factory, Metrics metrics,
                             QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_factory(std::move(factory))
    , m_metrics(metrics)
    , m_refreshAction(QStringLiteral("refresh the list"))
    , m_scroll(new BlitScrollArea(this))
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
    , m_loading([this] {
        // makePanel() inserts before m_rows, which joins m_column only in the constructor's body,
        // so a panel must not be built earlier than that.
        StatePanel* panel = makePanel(QStringLiteral("paged-list-loading"));
        panel->setBusy(true);
        return panel;
    })
    , m_empty([this] {
        StatePanel* panel = makePanel(QStringLiteral("paged-list-empty"));
        connect(panel, &StatePanel::actionTriggered, this, &PagedListBody::refresh);
        return panel;
    })
    , m_error([this] {
        StatePanel* panel = makePanel(QStringLiteral("paged-list-error"));
        panel->setIcon({appIcons::alertCircleOutline, &ColorScheme::error});
        panel->setTitle(QStringLiteral("加载失败"));
        panel->setAction(QStringLiteral("重试"), appIcons::refresh);
        panel->actionButton()->setObjectName(QStringLiteral("paged-list-retry-button"));
        connect(panel, &StatePanel::actionTriggered, this, &PagedListBody::refresh);
        return panel;
    })
    , m_rows(new QWidget(m_content))
    , m_rowsLayout(new QVBoxLayout(m_rows))
    , m_progress(new LinearProgressIndicator(m_rows))
    , m_cards(new LazyCardColumn(
          m_scroll,
          {[this](qsizetype index, QWidget* column) { return makeCard(index, column); },
           [this](QWidget* card, qsizetype index) {
               // The update callback is optional; without it, a card whose key stays gets no new
               // data from here.
               if (m_factory.update) {
                   m_factory.update(card, index);
               }
           }},
          m_rows))
    , m_loadMore(new InlineStateRow(InlineStateRow::Alignment::center, m_rows))
    , m_end(new InlineStateRow(InlineStateRow::Alignment::center, m_rows))
    , m_pull(metrics.pullToRefresh
                 ? new PullToRefresh(m_scroll, [this] { return m_model.refresh(); })
                 : nullptr)
    , m_scrollKeys(new ScrollKeys(m_scroll))
    , m_scrollAnimation(new QPropertyAnimation(m_scroll->verticalScrollBar(), "value", this))
{
    setObjectName(QStringLiteral("paged-list-body"));
    m_scroll->setObjectName(QStringLiteral("paged-list-scroll"));
    new ScrollAreaFocusRing(m_scroll);
    m_content->setObjectName(QStringLiteral("paged-list-content"));
    m_rows->setObjectName(QStringLiteral("paged-list-rows"));
    m_progress->setObjectName(QStringLiteral("paged-list-progress"));
    m_cards->setObjectName(QStringLiteral("paged-list-cards"));
    m_loadMore->setObjectName(QStringLiteral("paged-list-load-more"));
    m_loadMore->retryButton()->setObjectName(QStringLiteral("paged-list-load-more-retry"));
    m_end->setObjectName(QStringLiteral("paged-list-end"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    // Margins and panel height depend on the viewport, and a taller one may have room for more
    // rows, so both are looked at again.
    m_sizer = new ScrollContentSizer(m_scroll, m_content, [this] {
        updateContentSize();
        scheduleFillCheck();
    });
    if (m_metrics.opaqueSurface) {
        m_scroll->viewport()->setBackgroundRole(QPalette::Window);
        m_scroll->viewport()->setAutoFillBackground(true);
    }

    m_column->setSpacing(0);
    m_column->addWidget(m_rows);
    // Takes up the spare height, so that a short list stays at the top.
    m_column->addStretch(1);

    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(m_metrics.cardGap);
    m_rowsLayout->addWidget(m_progress);
    m_rowsLayout->addWidget(m_cards);
    m_rowsLayout->addWidget(m_loadMore);
    m_rowsLayout->addWidget(m_end);
    m_cards->setSpacing(m_metrics.cardGap);
    m_cards->setEstimatedHeight(m_metrics.estimatedCardHeight);
    m_loadMore->hide();
    m_end->hide();

    m_scrollAnimation->setDuration(kScrollToTopMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);

    connect(m_loadMore, &InlineStateRow::retryRequested, this, &PagedListBody::loadMore);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PagedListBody::loadMoreNearEnd);
    connect(&m_model, &ChangeNotifier::changed, this, &PagedListBody::sync);

    // The model may already hold rows or be loading, so its present state is shown without waiting
    // for a signal.
    sync();
}

PagedListBody::~PagedListBody()
{
    // The child widgets are destroyed in the base class, after this class's members are gone. A
    // scroll bar that changes its value by then must not reach loadMoreNearEnd().
    m_scrollAnimation->stop();
    disconnect(m_scroll->verticalScrollBar(), nullptr, this, nullptr);
}

StatePanel* PagedListBody::makePanel(const QString& name)
{
    // With the others, above the rows; at most one of them shows.
    auto* panel = new StatePanel(m_content);
    panel->setObjectName(name);
    panel->hide();
    // Takes the height last computed, as updateContentSize() could not set it on a panel that did
    // not exist.
    panel->setMinimumHeight(m_panelHeight);
    m_column->insertWidget(m_column->indexOf(m_rows), panel);
    return panel;
}

void PagedListBody::configureLoadingPanel(DeferredWidget<StatePanel>::Setup setup)
{
    m_loading.configure(std::move(setup));
}

void PagedListBody::configureEmptyPanel(DeferredWidget<StatePanel>::Setup setup)
{
    m_empty.configure(std::move(setup));
}

void PagedListBody::configureErrorPanel(DeferredWidget<StatePanel>::Setup setup)
{
    m_error.configure(std::move(setup));
}

void PagedListBody::setHeader(QWidget* header)
{
    delete m_header;
    m_header = header;
    if (header) {
        // The first place in the outer column, above the state panels, so the header stays when
        // there are no rows.
        m_column->insertWidget(0, header);
    }
    // The header takes its height from the state panels, so theirs has to be computed again.
    updateContentSize();
}

void PagedListBody::setListHeader(QWidget* header)
{
    delete m_listHeader;
    m_listHeader = header;
    if (header) {
        // Inside m_rows, unlike the page header, so it is hidden together with the rows when the
        // list is empty.
        m_rowsLayout->insertWidget(m_rowsLayout->indexOf(m_cards), header);
    }
    updateContentSize();
}

void PagedListBody::setListFooter(QWidget* footer)
{
    delete m_listFooter;
    m_listFooter = footer;
    if (footer) {
        // Below the end row and also inside m_rows, so it goes when the rows go.
        m_rowsLayout->insertWidget(m_rowsLayout->indexOf(m_end) + 1, footer);
    }
    updateContentSize();
}

void PagedListBody::setEndTexts(const QString& end, const QString& more)
{
    m_endText = end;
    m_moreText = more;
    syncEndRows();
}

void PagedListBody::setLoadingMoreText(const QString& text)
{
    m_loadingMoreText = text;
    syncEndRows();
}

void PagedListBody::setLoadMoreErrorText(const QString& text)
{
    m_loadMoreErrorText = text;
    syncEndRows();
}

void PagedListBody::setRefreshAction(const QString& action)
{
    m_refreshAction = action;
}

QList<QWidget*> PagedListBody::cards() const
{
    return m_cards->cards();
}

qsizetype PagedListBody::rowCount() const
{
    return m_cards->count();
}

void PagedListBody::sync()
{
    const bool hasRows = m_model.itemCount() > 0;
    const bool loading = m_model.isLoading();
    // An error gets the panel only when there are no rows to keep: with 20 rows and a failed
    // refresh this is false, and the rows stay.
    const bool failed = !hasRows && !loading && m_model.error().has_value();
    if (failed) {
        m_error.get()->setMessage(*m_model.error());
    }
    // The four conditions exclude one another. Without rows, loading wins over an error, and the
    // empty panel is for what is left.
    m_loading.setVisible(!hasRows && loading);
    m_error.setVisible(failed);
    m_empty.setVisible(!hasRows && !loading && !failed);
    m_rows->setVisible(hasRows);

    QSizePolicy progressPolicy = m_progress->sizePolicy();
    // A hidden bar that keeps its height stops the cards from jumping when a refresh starts or
    // ends.
    progressPolicy.setRetainSizeWhenHidden(m_metrics.progressKeepsItsPlace && hasRows);
    m_progress->setSizePolicy(progressPolicy);
    m_progress->setVisible(hasRows && loading);
    syncEndRows();
    syncCards();
    updateContentSize();
    scheduleFillCheck();
}

void PagedListBody::syncCards()
{
    RowKeys rows = m_factory.rows();
    // Keys and model rows match one to one; the indices handed to create() and update() rely on
    // it.
    Q_ASSERT(rows.keys.size() == m_model.itemCount());
    if (rows.newContent) {
        // This also clears m_shownKeys, so any new rows differ from it below and are set anew,
        // even when their keys are the same as before.
        restartCards();
    }
    if (rows.keys != m_shownKeys) {
        m_shownKeys = std::move(rows.keys);
        // Cards whose key stays are kept and get their row.
        m_cards->setItems(m_shownKeys);
        return;
    }
    if (!m_factory.update) {
        return;
    }
    // The same keys can still carry changed data, so existing cards are updated in place; rows
    // without a card at the moment are skipped.
    for (qsizetype i = 0; i < m_cards->count(); ++i) {
        if (QWidget* card = m_cards->cardAt(i)) {
            m_factory.update(card, i);
        }
    }
}

void PagedListBody::syncEndRows()
{
    const bool appended = m_model.paging() == PagedListViewModelBase::Paging::append;
    // Loading is tested before the error, so a retry under way replaces the message of the last
    // failure.
    if (appended && m_model.isLoadingMore()) {
        m_loadMore->showLoading(m_loadingMoreText);
        m_loadMore->show();
    } else if (appended && m_model.loadMoreError()) {
        m_loadMore->showError(m_loadMoreErrorText.isEmpty() ? *m_model.loadMoreError()
                                                            : m_loadMoreErrorText);
        m_loadMore->show();
    } else {
        m_loadMore->hide();
        m_loadMore->showIdle();
    }
    const QString& endText = m_model.hasNextPage() ? m_moreText : m_endText;
    // The end row gives way to m_loadMore, so at most one of the two shows. An empty text also
    // hides it: with a next page and no m_moreText there is no row, whatever m_endText holds.
    const bool showEnd =
        appended && !endText.isEmpty() && !m_model.isLoadingMore() && !m_model.loadMoreError();
    if (showEnd) {
        m_end->showEnd(endText);
    }
    m_end->setVisible(showEnd);
}

QWidget* PagedListBody::makeCard(qsizetype index, QWidget* column)
{
    QWidget* card = m_factory.create(index, column);
    // syncCards() stores the new keys before it calls setItems(), so that a card made during that
    // call finds its own key here.
    if (card && m_factory.namesCards && index < m_shownKeys.size()) {
        card->setObjectName(m_shownKeys.at(index));
    }
    return card;
}

void PagedListBody::updateContentSize()
{
    const QWidget* viewport = m_scroll->viewport();
    const int width = viewport->width();
    const int side =
        width < m_metrics.narrowWidth ? m_metrics.narrowSidePadding : m_metrics.sidePadding;
    // Centres the content once the viewport is wider than the maximum. With a side padding of 16
    // and a maximum of 800, a width of 1000 gives max(16, 100) = 100, and a width of 600 gives
    // max(16, -100) = 16.
    const int margin = std::max(side, (width - m_metrics.maxContentWidth) / 2);
    const QMargins margins(margin, m_metrics.topPadding, margin, m_metrics.bottomPadding);
    if (m_column->contentsMargins() != margins) {
        m_column->setContentsMargins(margins);
    }
    // The state panels fill the visible height under the header.
    int header = 0;
    // isHidden() tells whether the header itself was hidden; isVisible() would also be false
    // before the page is first shown, and the header's height would be missed.
    if (m_header && !m_header->isHidden()) {
        // A header that wraps is as tall as it is at the column's width.
        header = m_header->hasHeightForWidth()
                     ? m_header->heightForWidth(std::max(0, width - 2 * margin))
                     : m_header->sizeHint().height();
    }
    // A viewport 600 high with margins of 8 and 24 and a header of 100 leaves 468; a header too
    // tall for the view gives 0.
    m_panelHeight = std::max(0, viewport->height() - margins.top() - margins.bottom() - header);
    // A panel not built yet is null here and gets its height from makePanel() instead.
    for (StatePanel* panel : {m_loading.built(), m_empty.built(), m_error.built()}) {
        if (panel && panel->minimumHeight() != m_panelHeight) {
            panel->setMinimumHeight(m_panelHeight);
        }
    }
    // Comes last, so that the content is fitted with the new margins and panel heights.
    m_sizer->fit();
}

void PagedListBody::restartCards()
{
    // Back to the top first, so that only the new cards at the top are made.
    m_scrollAnimation->stop();
    m_cards->reset(0);
    m_shownKeys.clear();
    m_scroll->verticalScrollBar()->setValue(0);
}

void PagedListBody::scrollToTop(bool animated)
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    if (bar->value() <= 0) {
        return;
    }
    // A running animation would go on writing its own values to the bar, over the jump or the new
    // animation.
    m_scrollAnimation->stop();
    if (!animated) {
        bar->setValue(0);
        return;
    }
    // Starts where the bar stands now; the duration is the same for a short and a long way.
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(0);
    m_scrollAnimation->start();
}

void PagedListBody::refresh()
{
    detach(m_model.refresh(), this, m_refreshAction);
}

void PagedListBody::loadMore()
{
    detach(m_model.loadMore(), this, QStringLiteral("load more of the list"));
}

int PagedListBody::distanceToEnd() const
{
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    // The pixels still below the view: a bar at 850 of 1000 gives 150. Content that fits has a
    // maximum of 0 and so gives 0, which counts as near the end.
    return std::max(0, bar->maximum() - bar->value());
}

void PagedListBody::loadMoreNearEnd()
{
    // Scrolling sends many value changes, and those that arrive while the model is busy start
    // nothing. With a load distance of 400, a bar at 700 of 1000 has 300 left and loads.
    if (m_model.paging() == PagedListViewModelBase::Paging::append && m_model.hasNextPage() &&
        !m_model.isBusy() && distanceToEnd() < m_metrics.loadMoreDistance) {
        loadMore();
    }
}

void PagedListBody::scheduleFillCheck()
{
    // Changes that arrive before the timer fires share the one check already pending.
    if (m_model.paging() != PagedListViewModelBase::Paging::append || m_fillCheckScheduled) {
        return;
    }
    m_fillCheckScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before anything else, so that changes caused by fillViewport() can schedule the
        // next check and short pages go on loading until the view is filled.
        m_fillCheckScheduled = false;
        // A hidden list asks for no more rows; showEvent() schedules the check again once it is
        // seen.
        if (!isVisible()) {
            return;
        }
        // New rows have told the rows' layout, which tells the content's only once it runs:
        // run it now, or the content would still measure the rows that were there before.
        m_rowsLayout->activate();
        // The distance below is read from the scroll bar, so the content has to have its new size
        // first.
        updateContentSize();
        if (distanceToEnd() < m_metrics.loadMoreDistance) {
            m_model.fillViewport();
        }
    });
}

void PagedListBody::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The viewport's size may have changed while the list was hidden, so margins and panels are
    // measured again.
    updateContentSize();
    scheduleFillCheck();
}
