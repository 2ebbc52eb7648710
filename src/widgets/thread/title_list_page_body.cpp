/*
 * Shows a board's thread list by feeding a paged list body with rows from the view model. The list
 * body asks for a snapshot of the rows with their keys, then has cards made or updated by index
 * into that snapshot. Each change of the view model runs rebuild, which handles a board switch,
 * the panel texts and the two pagination bars. Scroll positions are kept per board in the view
 * model: they are saved while scrolling and restored once rows are ready and the page is visible.
 * m_restorePending separates these two phases.
 */
#include "widgets/thread/title_list_page_body.h"

#include "theme/app_icons.h"
#include "utils/detach.h"
#include "viewModels/list/thread_list_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/common/linear_progress_indicator.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/state_panel.h"
#include "widgets/thread/single_thread_title_card.h"
#include "widgets/thread/thread_pagination_bar.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A card of one title line, the counts and the author.
constexpr int kEstimatedCardHeight = 118;

// The kit's measures: a column of at most 920, 16 at the sides (10 below 520), 12 above, 24
// below and 10 between the cards.
PagedListBody::Metrics listMetrics()
{
    PagedListBody::Metrics metrics;
    metrics.estimatedCardHeight = kEstimatedCardHeight;
    return metrics;
}

} // namespace

TitleListPageBody::TitleListPageBody(ThreadListViewModel& model,
                                     CurrentUserIdentityController& identity, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_identity(identity)
    , m_topBar(new ThreadPaginationBar)
    , m_bottomBar(new ThreadPaginationBar)
    , m_list(new PagedListBody(
          model,
          {[this] { return takeRows(); },
           [this](qsizetype index, QWidget* column) { return makeCard(index, column); },
           [this](QWidget* card, qsizetype index) { updateCard(card, index); }},
          listMetrics(), this))
{
    setObjectName(QStringLiteral("thread-list-default-body"));
    m_list->scrollArea()->setObjectName(QStringLiteral("thread-list-scroll"));
    m_list->content()->setObjectName(QStringLiteral("thread-list-content"));
    m_list->cardColumn()->setObjectName(QStringLiteral("thread-list-cards"));
    m_list->progress()->setObjectName(QStringLiteral("thread-list-progress"));
    m_topBar->setObjectName(QStringLiteral("thread-list-pagination-top"));
    m_bottomBar->setObjectName(QStringLiteral("thread-list-pagination-bottom"));
    // The same pagination is shown above and below the cards; updatePagination always gives both
    // bars the same options.
    m_list->setListHeader(m_topBar);
    m_list->setListFooter(m_bottomBar);
    m_list->setRefreshAction(QStringLiteral("reload the thread list"));

    StatePanel* loading = m_list->loadingPanel();
    loading->setObjectName(QStringLiteral("thread-list-loading-state"));
    loading->titleLabel()->setObjectName(QStringLiteral("thread-list-loading-title"));
    loading->messageLabel()->setObjectName(QStringLiteral("thread-list-loading-hint"));
    StatePanel* empty = m_list->emptyPanel();
    empty->setObjectName(QStringLiteral("thread-list-empty-state"));
    empty->titleLabel()->setObjectName(QStringLiteral("thread-list-empty-title"));
    empty->messageLabel()->setObjectName(QStringLiteral("thread-list-empty-message"));
    empty->setIcon({appIcons::forumOutline, &ColorScheme::onSecondaryContainer,
                    StatePanel::IconShape::roundedSquare, &ColorScheme::secondaryContainer});
    empty->setAction(QStringLiteral("重新加载"), appIcons::refresh);
    empty->actionButton()->setObjectName(QStringLiteral("thread-list-retry-button"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);

    connect(m_list->scrollArea()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TitleListPageBody::saveCurrentBoardOffset);
    connect(&m_model, &ChangeNotifier::changed, this, &TitleListPageBody::rebuild);
    connect(&m_model, &ThreadListViewModel::messageRequested, this,
            [this](const QString& message) { showFloatingSnackBar(this, message); });
    // A change of identity touches only the cards that exist and does not rebuild the page.
    connect(&m_identity, &ChangeNotifier::changed, this, &TitleListPageBody::syncIdentity);

    // Takes over the state the model already has, without waiting for its next change.
    rebuild();
}

TitleListPageBody::~TitleListPageBody()
{
    // The child widgets are destroyed only after this destructor has run; a scroll bar change at
    // that time would call saveCurrentBoardOffset on a body that is already partly gone.
    disconnect(m_list->scrollArea()->verticalScrollBar(), nullptr, this, nullptr);
}

QScrollArea* TitleListPageBody::scrollArea() const
{
    return m_list->scrollArea();
}

qsizetype TitleListPageBody::rowCount() const
{
    return m_list->rowCount();
}

void TitleListPageBody::rebuild()
{
    // Comes first because it marks the restore as pending, which restoreOffsetIfNeeded checks
    // below.
    onBoardChanged();
    const ThreadListBoard board = m_model.board();
    const bool loading = m_model.isLoading();
    const bool hasRows = !m_model.threads().isEmpty();
    const int page = m_model.currentBoardPaginationCurrentPage();
    const bool essence = board == ThreadListBoard::essence;
    const QString boardLabel = threadListBoardLabel(board);

    // Rows count as not ready only while loading with nothing to show. An empty board that has
    // finished loading is ready, and so is a reload that keeps its old rows.
    restoreOffsetIfNeeded(!(loading && !hasRows));

    StatePanel* loadingPanel = m_list->loadingPanel();
    loadingPanel->setTitle(QStringLiteral("正在加载") + boardLabel + QStringLiteral("帖子列表"));
    loadingPanel->setMessage(essence ? QStringLiteral("下拉可以刷新精华列表")
                                     : QStringLiteral("下拉也可以手动刷新"));
    StatePanel* empty = m_list->emptyPanel();
    if (essence) {
        empty->setTitle(QStringLiteral("暂无精华帖"));
        empty->setMessage(QStringLiteral("稍后再来看看，或者下拉刷新试试"));
    } else {
        empty->setTitle(QStringLiteral("这里暂时没有") + boardLabel + QStringLiteral("帖子"));
        empty->setMessage(QStringLiteral("可以下拉刷新，或者点下面再试一次"));
    }
    // Both directions are off during loading, so a second page change cannot be started from the
    // bars.
    updatePagination(page, !loading && page > 1, !loading && m_model.hasNextPage());
}

void TitleListPageBody::onBoardChanged()
{
    const ThreadListBoard board = m_model.board();
    if (m_lastBoard == board) {
        return;
    }
    // On the first call there is no earlier board to save, but a restore is still requested, so a
    // position stored in the model is used when the page opens.
    if (m_lastBoard) {
        m_model.saveBoardScrollOffset(*m_lastBoard,
                                      m_list->scrollArea()->verticalScrollBar()->value());
    }
    m_lastBoard = board;
    // From here until the restore is done, scroll changes are not saved, so the old board's
    // position cannot be stored under the new board.
    m_restorePending = true;
}

void TitleListPageBody::updatePagination(int page, bool backEnabled, bool nextEnabled)
{
    const PagerState state{page, backEnabled, nextEnabled};
    // The bars are left alone when nothing they show has changed. The old callbacks stay valid
    // because they hold no page number and ask the model for the move. On page 1 with a next page,
    // loading changes the state from {1, false, true} to {1, false, false}.
    if (m_pagination == state) {
        return;
    }
    m_pagination = state;
    ThreadPaginationBar::Options options;
    options.page = page;
    options.firstLabel = QStringLiteral("回到首页");
    // A direction that is not available leaves its callbacks unset.
    if (backEnabled) {
        options.onFirst = [this] { changePage([this] { return m_model.toPage(1); }); };
        options.onPrevious = [this] { changePage([this] { return m_model.toPrevPage(); }); };
    }
    if (nextEnabled) {
        options.onNext = [this] { changePage([this] { return m_model.toNextPage(); }); };
    }
    m_topBar->setOptions(options);
    // The move must come last, after the top bar has received its own copy.
    m_bottomBar->setOptions(std::move(options));
}

QList<SingleThreadTitleCard*> TitleListPageBody::cards() const
{
    QList<SingleThreadTitleCard*> cards;
    for (QWidget* card : m_list->cards()) {
        // The cast holds because makeCard is the only source of cards and creates just this type.
        cards.append(static_cast<SingleThreadTitleCard*>(card));
    }
    return cards;
}

// Copies everything the cards need at once. makeCard and updateCard read these copies by index, so
// cards match the returned keys even if the model has moved on.
PagedListBody::RowKeys TitleListPageBody::takeRows()
{
    m_shownRows = m_model.threads();
    m_essence = m_model.board() == ThreadListBoard::essence;
    m_puid = m_identity.identity().puid;
    return {cardKeys(m_shownRows)};
}

void TitleListPageBody::syncIdentity()
{
    const std::optional<QString> puid = m_identity.identity().puid;
    if (puid == m_puid) {
        return;
    }
    // Stored before the loop, so cards made later by makeCard get the new value as well.
    m_puid = puid;
    for (SingleThreadTitleCard* card : cards()) {
        card->setCurrentUserPuid(puid);
    }
}

// Gives each row a distinct key, in row order. For thread 5 listed as pinned, ordinary and
// ordinary again, the keys end in "5-pinned", "5" and "5-2". A pinned row without an ordinary twin
// keeps the plain key.
QStringList TitleListPageBody::cardKeys(const QList<SingleThreadTitle>& rows)
{
    // Collected in a pass of its own, because a pinned row can come before its ordinary twin.
    QSet<qint64> ordinary;
    for (const SingleThreadTitle& row : rows) {
        if (!row.pinned()) {
            ordinary.insert(row.tid);
        }
    }
    QSet<QString> used;
    QStringList keys;
    keys.reserve(rows.size());
    for (const SingleThreadTitle& row : rows) {
        QString key = QStringLiteral("thread-title-card-%1").arg(row.tid);
        if (row.pinned() && ordinary.contains(row.tid)) {
            key += QStringLiteral("-pinned");
        }
        // Repeats count up from 2 until a free key is found; this form also replaces a "-pinned"
        // key that is already taken.
        for (int n = 2; used.contains(key); ++n) {
            key = QStringLiteral("thread-title-card-%1-%2").arg(row.tid).arg(n);
        }
        used.insert(key);
        keys.append(key);
    }
    return keys;
}

SingleThreadTitleCard* TitleListPageBody::makeCard(qsizetype index, QWidget* column)
{
    auto* card = new SingleThreadTitleCard(m_shownRows.at(index), m_essence, m_puid, column);
    // Reads the thread from the card at the time of the tap, since updateCard may have given the
    // card another row.
    connect(card, &SingleThreadTitleCard::tapped, this,
            [this, card] { openThread(card->thread()); });
    return card;
}

// Must set every value that makeCard passes to the constructor, or a reused card would keep part
// of its former state.
void TitleListPageBody::updateCard(QWidget* card, qsizetype index)
{
    auto* titleCard = static_cast<SingleThreadTitleCard*>(card);
    titleCard->setThread(m_shownRows.at(index));
    titleCard->setEssence(m_essence);
    titleCard->setCurrentUserPuid(m_puid);
}

void TitleListPageBody::restoreOffsetIfNeeded(bool rowsReady)
{
    if (!m_restorePending) {
        return;
    }
    // Deferred to the event loop so that pending layout work can run first. Several calls may
    // queue; the first that succeeds clears the flag and the rest do nothing. A call that finds
    // the rows not ready or the page hidden leaves the flag set for the next model change or show
    // event.
    QTimer::singleShot(0, this, [this, rowsReady] {
        if (!m_restorePending || !rowsReady || !isVisible()) {
            return;
        }
        // The scroll range has to cover the current rows before the stored offset is clamped to
        // it.
        m_list->updateContentSize();
        QScrollBar* bar = m_list->scrollArea()->verticalScrollBar();
        const double stored = m_model.boardScrollOffset(m_model.board());
        // A list that has become shorter limits the target: a stored 1200 with a maximum of 900
        // scrolls to 900.
        const double target = std::clamp(stored, double(bar->minimum()), double(bar->maximum()));
        // Differences of up to half a pixel are ignored: a stored 640.4 leaves a bar at 640, while
        // 640.6 moves it to 641.
        if (std::abs(target - bar->value()) > 0.5) {
            bar->setValue(int(std::lround(target)));
        }
        // Cleared only after the bar has moved, so that the move is not saved and a clamped
        // position does not replace the stored one.
        m_restorePending = false;
    });
}

void TitleListPageBody::saveCurrentBoardOffset()
{
    if (m_restorePending || !m_lastBoard) {
        return;
    }
    m_model.saveBoardScrollOffset(*m_lastBoard, m_list->scrollArea()->verticalScrollBar()->value());
}

void TitleListPageBody::openThread(const SingleThreadTitle& thread)
{
    // A row without an openable id ignores the tap.
    const std::optional<QString> tid = thread.openableTid();
    if (!tid) {
        return;
    }
    Q_EMIT openThreadRequested(*tid);
}

void TitleListPageBody::changePage(PageOperation operation)
{
    // The pressed button is disabled while the page loads; the focus would otherwise jump to
    // the next card and scroll the list there.
    if (QWidget* focused = QApplication::focusWidget();
        focused && (m_topBar->isAncestorOf(focused) || m_bottomBar->isAncestorOf(focused))) {
        m_list->scrollArea()->setFocus(Qt::OtherFocusReason);
    }
    // Runs after the button's click: the page change rebuilds the bars' callbacks. A failure
    // comes back as the view model's message.
    QTimer::singleShot(0, this, [this, operation = std::move(operation)] {
        // Once no restore is pending, the bar's movement to the top is also saved as the board's
        // offset.
        m_list->scrollToTop(true);
        detach(operation(), this, QStringLiteral("change the thread list page"));
    });
}

void TitleListPageBody::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A restore attempted while the page was hidden was put off, so it is tried again here with
    // the same readiness test as in rebuild.
    restoreOffsetIfNeeded(!(m_model.isLoading() && m_model.threads().isEmpty()));
}
