/*
 * Shows the gifts of one reply by mirroring a view model that does the paging. Requests go out
 * through reload and loadMore; results come back as signals, where itemsReplaced and itemsAppended
 * change the row widgets and changed makes render choose between the state panel and the list.
 * Scrolling, a changed scroll range and each render that shows the list lead to checkLoadMore,
 * which fetches the next page when the end is near. The row widgets are meant to match the model's
 * items by index, so the items signals must be handled for them to stay in step.
 */
#include "widgets/gift/reply_received_gift_view.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "viewModels/gift/reply_received_gifts_view_model.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/state_panel.h"
#include "widgets/common/theme_hook.h"
#include "widgets/gift/reply_received_gift_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kRowGap = 8;
constexpr int kCloseIconSize = 22;

// The one-pixel line under the header.
class Divider final : public QWidget {
public:
    // Without a styled background the line's colour comes from paintEvent alone, which reads the
    // scheme at each paint and so follows a theme change.
    explicit Divider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setAttribute(Qt::WA_StyledBackground, false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), PelorandThemeContext::colorScheme(this).outlineVariant);
    }
};

} // namespace

// The model is held by reference and has to outlive the view. The image loader may be null; it is
// just passed on to the rows.
ReplyReceivedGiftView::ReplyReceivedGiftView(ReplyReceivedGiftsViewModel& model,
                                             ImageLoader* images, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_images(images)
    , m_title(new ClampedLabel(TextRole::titleMedium, &ColorScheme::onSurface, 1, this))
    , m_summary(new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 1, this))
    , m_close(new QToolButton(this))
    , m_divider(new Divider(this))
    , m_state(new StatePanel(this))
    , m_list(new QScrollArea(this))
    , m_rowsLayout(new QVBoxLayout)
    , m_footer(new ReplyReceivedGiftFooter)
{
    setObjectName(QStringLiteral("reply-received-gift-sheet-content"));
    m_title->setWeight(QFont::Bold);
    m_title->setDisplayText(QStringLiteral("收到的礼物"));
    m_summary->setObjectName(QStringLiteral("reply-received-gift-summary"));
    m_close->setObjectName(QStringLiteral("reply-received-gift-close-button"));
    m_close->setToolTip(QStringLiteral("关闭"));
    m_close->setAccessibleName(QStringLiteral("关闭"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setIconSize(QSize(kCloseIconSize, kCloseIconSize));
    setButtonVariant(m_close, ButtonVariant::text);
    connect(m_close, &QToolButton::clicked, this, &ReplyReceivedGiftView::closeRequested);

    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    titles->addWidget(m_title);
    titles->addWidget(m_summary);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 0, 0);
    header->setSpacing(8);
    header->addLayout(titles, 1);
    header->addWidget(m_close, 0, Qt::AlignVCenter);

    m_state->setObjectName(QStringLiteral("reply-received-gift-state"));
    connect(m_state, &StatePanel::actionTriggered, this, [this] { reload(); });

    // The list: rows 8 apart, then the footer right after the last row.
    m_list->setObjectName(QStringLiteral("reply-received-gift-list"));
    m_list->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so rows fit without the horizontal bar that is
    // switched off below.
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(kRowGap);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 12, 0, 4);
    contentLayout->setSpacing(0);
    contentLayout->addLayout(m_rowsLayout);
    // The footer was created without a parent; adding it to a layout already installed on the
    // content widget makes that widget its owner.
    contentLayout->addWidget(m_footer);
    // Takes up the spare height when the rows do not fill the viewport, so they stay at the top
    // instead of spreading out.
    contentLayout->addStretch(1);
    m_list->setWidget(content);
    content->setAutoFillBackground(false);
    connect(m_footer, &ReplyReceivedGiftFooter::retryRequested, this, [this] { loadMore(); });
    QScrollBar* bar = m_list->verticalScrollBar();
    // A moved bar counts as the user asking, which also permits another try after a failed page.
    connect(bar, &QScrollBar::valueChanged, this, [this] { checkLoadMore(true); });
    // A changed range comes from new rows or a resize, not from the user, so here a failure or an
    // empty page stops further requests.
    connect(bar, &QScrollBar::rangeChanged, this, [this] { checkLoadMore(false); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addSpacing(10);
    layout->addWidget(m_divider);
    layout->addWidget(m_state, 1);
    layout->addWidget(m_list, 1);

    // A replaced list is rebuilt from index 0; without clearing first, the old rows would stay
    // above the new ones.
    connect(&m_model, &ReplyReceivedGiftsViewModel::itemsReplaced, this, [this] {
        clearRows();
        appendRows(0);
    });
    connect(&m_model, &ReplyReceivedGiftsViewModel::itemsAppended, this,
            &ReplyReceivedGiftView::appendRows);
    connect(&m_model, &ChangeNotifier::changed, this, &ReplyReceivedGiftView::render);

    followTheme(this, [this] { applyStyle(); });
    // The connections above are in place before the first load starts, so signals sent while
    // reload is still running are not missed. Rendering first gives the panel and the footer a
    // defined state.
    render();
    reload();
}

void ReplyReceivedGiftView::applyStyle()
{
    m_close->setIcon(appIcons::icon(
        appIcons::close, PelorandThemeContext::colorScheme(this).onSurfaceVariant, kCloseIconSize));
}

// Used for the first load and for the state panel's retry button.
void ReplyReceivedGiftView::reload()
{
    detach(m_model.reload(), this, QStringLiteral("load the received gifts"));
}

void ReplyReceivedGiftView::loadMore()
{
    detach(m_model.loadMore(), this, QStringLiteral("load more received gifts"));
}

// Does nothing while the list is hidden, which includes the time before the surrounding window is
// shown. The scrolled flag lifts the checks for a failure and for an empty page, but not the one
// for visibility.
void ReplyReceivedGiftView::checkLoadMore(bool scrolled)
{
    // After a failure, or after a page that brought no rows, only the user asks again: by
    // scrolling or by the footer's button.
    if (!m_list->isVisible() ||
        (!scrolled && (m_model.loadMoreError() || !m_model.canLoadMoreUnasked()))) {
        return;
    }
    // From the rows' own height: the scroll range lags behind until the list is laid out.
    const int end =
        std::max(0, m_list->widget()->sizeHint().height() - m_list->viewport()->height());
    // With 1000 of content in a viewport of 400 the end is 600: at position 381 the distance is
    // 219 and the next page loads, at 380 it is 220 and nothing happens. Content shorter than the
    // viewport gives an end of 0, so a short list counts as being at its end.
    if (std::max(0, end - m_list->verticalScrollBar()->value()) < kLoadMoreDistance) {
        loadMore();
    }
}

void ReplyReceivedGiftView::clearRows()
{
    for (ReplyReceivedGiftRow* row : std::as_const(m_rows)) {
        // Deleting a widget also takes it out of its layout, so no empty slots or gaps remain in
        // the rows' layout.
        delete row;
    }
    m_rows.clear();
}

// Adds rows for the items from first to the end. If 20 items were shown and 20 more arrive, first
// is 20 and the existing rows are left alone.
void ReplyReceivedGiftView::appendRows(qsizetype first)
{
    const QList<ThreadGiftDetailItem>& items = m_model.items();
    for (qsizetype i = first; i < items.size(); ++i) {
        auto* row = new ReplyReceivedGiftRow(items.at(i), m_images);
        // Gives the row its parent. This has to come before show, as a widget shown without a
        // parent becomes a window of its own.
        m_rowsLayout->addWidget(row);
        // Counted in the list's height at once, not only after the layout's next run.
        row->show();
        m_rows.append(row);
    }
}

// Brings the summary, the panel or list, and the footer in line with the model. It does not create
// or delete rows, so it is cheap enough to run at each change notice.
void ReplyReceivedGiftView::render()
{
    const ReplyReceivedGiftsViewModel& model = m_model;
    m_summary->setDisplayText(model.summaryText());
    // The list needs a finished first load, no first-load error and at least one item. In that
    // case none of the branches below applies: the panel keeps its last content and is hidden.
    const bool showList =
        !model.isInitialLoading() && !model.initialError() && !model.items().isEmpty();
    // Loading is tested before the error, so a retry shows the busy panel even if the earlier
    // error is still set.
    if (model.isInitialLoading()) {
        m_state->setIcon({appIcons::timerSand, &ColorScheme::onSecondaryContainer,
                          StatePanel::IconShape::circle, &ColorScheme::secondaryContainer});
        m_state->setBusy(true);
        m_state->setTitle(QStringLiteral("正在加载礼物记录"));
        m_state->setMessage(QStringLiteral("稍等一下，正在拉取该回复收到的礼物列表。"));
        // An empty text takes away the button that an earlier failure may have left on the panel.
        m_state->setAction(QString());
    } else if (model.initialError()) {
        m_state->setIcon({appIcons::alertCircleOutline, &ColorScheme::onErrorContainer,
                          StatePanel::IconShape::circle, &ColorScheme::errorContainer});
        m_state->setBusy(false);
        m_state->setTitle(QStringLiteral("加载失败"));
        m_state->setMessage(*model.initialError());
        m_state->setAction(QStringLiteral("重试"), appIcons::refresh, ButtonVariant::tonal);
    } else if (model.items().isEmpty()) {
        m_state->setIcon({appIcons::giftOutline, &ColorScheme::onSecondaryContainer,
                          StatePanel::IconShape::circle, &ColorScheme::secondaryContainer});
        m_state->setBusy(false);
        m_state->setTitle(QStringLiteral("暂无收到的礼物"));
        m_state->setMessage(QStringLiteral("这条回复暂时还没有收到礼物。"));
        m_state->setAction(QString());
    }
    m_state->setVisible(!showList);
    m_list->setVisible(showList);
    m_footer->setState(model.isLoadingMore(), model.loadMoreError(), model.hasNextPage());
    if (showList) {
        // A page that does not fill the list cannot be scrolled: check once laid out.
        QTimer::singleShot(0, this, [this] { checkLoadMore(false); });
    }
}
