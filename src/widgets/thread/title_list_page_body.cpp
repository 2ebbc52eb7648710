#include "widgets/thread/title_list_page_body.h"

#include "theme/app_icons.h"
#include "utils/detach.h"
#include "viewModels/list/thread_list_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/common/linear_progress_indicator.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/state_panel.h"
#include "widgets/thread/single_thread_title_card.h"
#include "widgets/thread/thread_pagination_bar.h"

#include <QApplication>
#include <QDebug>
#include <QEasingCurve>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr int kMaxColumnWidth = 920;
constexpr int kSidePadding = 16;
constexpr int kNarrowSidePadding = 10;
constexpr int kNarrowWidth = 520;
constexpr int kTopPadding = 12;
constexpr int kBottomPadding = 24;
constexpr int kCardGap = 10;
constexpr int kScrollToTopMs = 260;
// A card of one title line, the counts and the author.
constexpr int kEstimatedCardHeight = 118;

} // namespace

TitleListPageBody::TitleListPageBody(ThreadListViewModel& model,
                                     CurrentUserIdentityController& identity, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_identity(identity)
    , m_scroll(new QScrollArea(this))
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
    , m_loadingState(new StatePanel(m_content))
    , m_emptyState(new StatePanel(m_content))
    , m_progress(new LinearProgressIndicator(m_content))
    , m_topBar(new ThreadPaginationBar(m_content))
    , m_cardColumn(new LazyCardColumn(
          m_scroll,
          {[this](qsizetype index, QWidget* column) { return makeCard(index, column); },
           [this](QWidget* card, qsizetype index) {
               auto* titleCard = static_cast<SingleThreadTitleCard*>(card);
               titleCard->setThread(m_shownRows.at(index));
               titleCard->setEssence(m_essence);
               titleCard->setCurrentUserPuid(m_puid);
           }},
          m_content))
    , m_bottomBar(new ThreadPaginationBar(m_content))
    , m_pullToRefresh(new PullToRefresh(m_scroll, [this] { return m_model.refresh(); }))
    , m_scrollAnimation(new QPropertyAnimation(m_scroll->verticalScrollBar(), "value", this))
{
    setObjectName(QStringLiteral("thread-list-default-body"));
    m_scroll->setObjectName(QStringLiteral("thread-list-scroll"));
    m_content->setObjectName(QStringLiteral("thread-list-content"));
    m_cardColumn->setObjectName(QStringLiteral("thread-list-cards"));
    m_progress->setObjectName(QStringLiteral("thread-list-progress"));
    m_topBar->setObjectName(QStringLiteral("thread-list-pagination-top"));
    m_bottomBar->setObjectName(QStringLiteral("thread-list-pagination-bottom"));

    m_loadingState->setObjectName(QStringLiteral("thread-list-loading-state"));
    m_loadingState->titleLabel()->setObjectName(QStringLiteral("thread-list-loading-title"));
    m_loadingState->messageLabel()->setObjectName(QStringLiteral("thread-list-loading-hint"));
    m_loadingState->setBusy(true);
    m_emptyState->setObjectName(QStringLiteral("thread-list-empty-state"));
    m_emptyState->titleLabel()->setObjectName(QStringLiteral("thread-list-empty-title"));
    m_emptyState->messageLabel()->setObjectName(QStringLiteral("thread-list-empty-message"));
    m_emptyState->setIcon({appIcons::forumOutline, &ColorScheme::onSecondaryContainer,
                           StatePanel::IconShape::roundedSquare, &ColorScheme::secondaryContainer});
    m_emptyState->setAction(QStringLiteral("重新加载"), appIcons::refresh);
    m_emptyState->actionButton()->setObjectName(QStringLiteral("thread-list-retry-button"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    m_scroll->setWidget(m_content);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    m_content->installEventFilter(this);

    m_column->setSpacing(kCardGap);
    m_column->addWidget(m_loadingState);
    m_column->addWidget(m_emptyState);
    m_column->addWidget(m_progress);
    m_column->addWidget(m_topBar);
    m_column->addWidget(m_cardColumn);
    m_column->addWidget(m_bottomBar);
    m_column->addStretch(1);
    m_cardColumn->setSpacing(kCardGap);
    m_cardColumn->setEstimatedHeight(kEstimatedCardHeight);

    m_scrollAnimation->setDuration(kScrollToTopMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);

    connect(m_emptyState, &StatePanel::actionTriggered, this,
            [this] { detach(m_model.refresh(), this, QStringLiteral("reload the thread list")); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TitleListPageBody::saveCurrentBoardOffset);
    connect(&m_model, &ChangeNotifier::changed, this, &TitleListPageBody::rebuild);
    connect(&m_identity, &ChangeNotifier::changed, this, &TitleListPageBody::rebuild);

    rebuild();
}

TitleListPageBody::~TitleListPageBody()
{
    m_scrollAnimation->stop();
    disconnect(m_scroll->verticalScrollBar(), nullptr, this, nullptr);
}

void TitleListPageBody::rebuild()
{
    onBoardChanged();
    const ThreadListBoard board = m_model.board();
    const bool loading = m_model.isLoading();
    const bool hasRows = !m_model.threads().isEmpty();
    const bool loadingState = loading && !hasRows;
    const bool emptyState = !loading && !hasRows;
    const int page = m_model.currentBoardPaginationCurrentPage();
    const bool essence = board == ThreadListBoard::essence;
    const QString boardLabel = threadListBoardLabel(board);

    restoreOffsetIfNeeded(!loadingState);

    m_loadingState->setTitle(QStringLiteral("正在加载") + boardLabel + QStringLiteral("帖子列表"));
    m_loadingState->setMessage(essence ? QStringLiteral("下拉可以刷新精华列表")
                                       : QStringLiteral("下拉也可以手动刷新"));
    m_loadingState->setVisible(loadingState);
    if (essence) {
        m_emptyState->setTitle(QStringLiteral("暂无精华帖"));
        m_emptyState->setMessage(QStringLiteral("稍后再来看看，或者下拉刷新试试"));
    } else {
        m_emptyState->setTitle(QStringLiteral("这里暂时没有") + boardLabel +
                               QStringLiteral("帖子"));
        m_emptyState->setMessage(QStringLiteral("可以下拉刷新，或者点下面再试一次"));
    }
    m_emptyState->setVisible(emptyState);

    // Over rows the bar keeps its place, so the rows do not move when it shows.
    QSizePolicy progressPolicy = m_progress->sizePolicy();
    progressPolicy.setRetainSizeWhenHidden(hasRows);
    m_progress->setSizePolicy(progressPolicy);
    m_progress->setVisible(hasRows && loading);
    m_topBar->setVisible(hasRows);
    m_cardColumn->setVisible(hasRows);
    m_bottomBar->setVisible(hasRows);
    updatePagination(page, !loading && page > 1, !loading && m_model.hasNextPage());
    syncContentMargins();
    syncCards(essence, m_identity.identity().puid);
    syncContentSize();
}

void TitleListPageBody::onBoardChanged()
{
    const ThreadListBoard board = m_model.board();
    if (m_lastBoard == board) {
        return;
    }
    if (m_lastBoard) {
        m_model.saveBoardScrollOffset(*m_lastBoard, m_scroll->verticalScrollBar()->value());
    }
    m_lastBoard = board;
    m_restorePending = true;
}

void TitleListPageBody::updatePagination(int page, bool backEnabled, bool nextEnabled)
{
    const PaginationState state{page, backEnabled, nextEnabled};
    if (m_pagination == state) {
        return;
    }
    m_pagination = state;
    ThreadPaginationBar::Options options;
    options.page = page;
    options.firstLabel = QStringLiteral("回到首页");
    if (backEnabled) {
        options.onFirst = [this] { changePage([this] { return m_model.toPage(1); }); };
        options.onPrevious = [this] { changePage([this] { return m_model.toPrevPage(); }); };
    }
    if (nextEnabled) {
        options.onNext = [this] { changePage([this] { return m_model.toNextPage(); }); };
    }
    m_topBar->setOptions(options);
    m_bottomBar->setOptions(std::move(options));
}

QList<SingleThreadTitleCard*> TitleListPageBody::cards() const
{
    QList<SingleThreadTitleCard*> cards;
    for (QWidget* card : m_cardColumn->cards()) {
        cards.append(static_cast<SingleThreadTitleCard*>(card));
    }
    return cards;
}

void TitleListPageBody::syncCards(bool essence, const std::optional<QString>& puid)
{
    m_essence = essence;
    m_puid = puid;
    const QList<SingleThreadTitle>& rows = m_model.threads();
    if (rows == m_shownRows) {
        for (SingleThreadTitleCard* card : cards()) {
            card->setEssence(essence);
            card->setCurrentUserPuid(puid);
        }
        return;
    }
    m_shownRows = rows;

    // Cards are keyed by tid. A thread both pinned and on the page keeps its plain key on the
    // page's row; the pinned card gets "-pinned", and any further repeat a number.
    QSet<qint64> ordinary;
    for (const SingleThreadTitle& row : rows) {
        if (!row.pinned()) {
            ordinary.insert(row.tid);
        }
    }
    QSet<QString> used;
    m_keys.clear();
    m_keys.reserve(rows.size());
    for (const SingleThreadTitle& row : rows) {
        QString key = QStringLiteral("thread-title-card-%1").arg(row.tid);
        if (row.pinned() && ordinary.contains(row.tid)) {
            key += QStringLiteral("-pinned");
        }
        for (int n = 2; used.contains(key); ++n) {
            key = QStringLiteral("thread-title-card-%1-%2").arg(row.tid).arg(n);
        }
        used.insert(key);
        m_keys.append(key);
    }
    // Cards whose key stays are kept and get their row.
    m_cardColumn->setItems(m_keys);
}

SingleThreadTitleCard* TitleListPageBody::makeCard(qsizetype index, QWidget* column)
{
    auto* card = new SingleThreadTitleCard(m_shownRows.at(index), m_essence, m_puid, column);
    card->setObjectName(m_keys.at(index));
    connect(card, &SingleThreadTitleCard::tapped, this,
            [this, card] { openThread(card->thread()); });
    return card;
}

void TitleListPageBody::syncContentMargins()
{
    const int width = m_scroll->viewport()->width();
    const int side = width < kNarrowWidth ? kNarrowSidePadding : kSidePadding;
    const int margin = std::max(side, (width - kMaxColumnWidth) / 2);
    m_column->setContentsMargins(margin, kTopPadding, margin, kBottomPadding);
}

void TitleListPageBody::syncContentSize()
{
    const QWidget* viewport = m_scroll->viewport();
    const int width = viewport->width();
    syncContentMargins();
    // The loading and empty states fill the visible height.
    const int fill = std::max(0, viewport->height() - kTopPadding - kBottomPadding);
    m_loadingState->setMinimumHeight(fill);
    m_emptyState->setMinimumHeight(fill);
    const int height = m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(width)
                                                     : m_column->totalSizeHint().height();
    const QSize size(width, std::max(height, viewport->height()));
    if (m_content->size() != size) {
        m_content->resize(size);
    }
}

void TitleListPageBody::restoreOffsetIfNeeded(bool rowsReady)
{
    if (!m_restorePending) {
        return;
    }
    QTimer::singleShot(0, this, [this, rowsReady] {
        if (!m_restorePending || !rowsReady || !isVisible()) {
            return;
        }
        syncContentSize();
        QScrollBar* bar = m_scroll->verticalScrollBar();
        const double stored = m_model.boardScrollOffset(m_model.board());
        const double target = std::clamp(stored, double(bar->minimum()), double(bar->maximum()));
        if (std::abs(target - bar->value()) > 0.5) {
            bar->setValue(int(std::lround(target)));
        }
        m_restorePending = false;
    });
}

void TitleListPageBody::saveCurrentBoardOffset()
{
    if (m_restorePending || !m_lastBoard) {
        return;
    }
    m_model.saveBoardScrollOffset(*m_lastBoard, m_scroll->verticalScrollBar()->value());
}

void TitleListPageBody::openThread(const SingleThreadTitle& thread)
{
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
        m_scroll->setFocus(Qt::OtherFocusReason);
    }
    // Runs after the button's click: the page change rebuilds the bars' callbacks.
    QTimer::singleShot(0, this, [this, operation = std::move(operation)] {
        detach(changePageAndScrollToTop(operation), this,
               QStringLiteral("change the thread list page"));
    });
}

QCoro::Task<> TitleListPageBody::changePageAndScrollToTop(PageOperation operation)
{
    QPointer<TitleListPageBody> self(this);
    scrollToTop();
    std::exception_ptr failure;
    try {
        auto paging = operation();
        co_await std::move(paging);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    qWarning().noquote() << "Failed to change the thread list page:" << describeException(failure);
    if (self) {
        showFloatingSnackBar(this, ThreadListViewModel::loadFailureText(failure));
    }
}

void TitleListPageBody::scrollToTop()
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    if (bar->value() <= 0) {
        return;
    }
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(0);
    m_scrollAnimation->start();
}

bool TitleListPageBody::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_scroll->viewport() && event->type() == QEvent::Resize) ||
        (watched == m_content && event->type() == QEvent::LayoutRequest)) {
        syncContentSize();
    }
    return QWidget::eventFilter(watched, event);
}

void TitleListPageBody::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    syncContentSize();
    restoreOffsetIfNeeded(!(m_model.isLoading() && m_model.threads().isEmpty()));
}
