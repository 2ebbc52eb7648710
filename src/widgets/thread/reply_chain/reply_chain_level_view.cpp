/*
 * Shows one level of a reply chain by handing a paged list three callbacks: one names the rows,
 * one makes a card and one updates it. The row callback also copies the level's replies into
 * m_shownReplies, and the card callbacks look replies up in that copy, so an index refers to the
 * list as it was last keyed. The source reply and the divider form the list's header, built once
 * in the constructor. Configurations for both kinds of card come from the delegate, so the view
 * holds no light, gift or account state itself.
 */
#include "widgets/thread/reply_chain/reply_chain_level_view.h"

#include "theme/app_icons.h"
#include "viewModels/thread/reply_chain_level.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/inline_state_row.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/common/state_panel.h"
#include "widgets/thread/reply_chain/collapsible_reply_card.h"
#include "widgets/thread/reply_chain/source_reply_section.h"
#include "widgets/thread/reply_chain/weak_section_divider.h"
#include "widgets/thread/reply_floor.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kSideMargin = 16;
constexpr int kBottomMargin = 16;
// The quiet space under the last reply, where the load-more row shows.
constexpr int kFooterGap = 24;
constexpr int kCardGap = 12;
constexpr int kEstimatedCardHeight = 220;

// Goes by the count the source reply carries, not by the replies loaded so far, so the text is
// known before the first page arrives.
QString dividerText(const ReplyChainLevel& level)
{
    return level.sourceReply().replyNum >= 1 ? QStringLiteral("以下是回复")
                                             : QStringLiteral("暂时还没有回复");
}

// The sheet is narrower than any cap: the column takes its width less the side margins.
PagedListBody::Metrics levelMetrics()
{
    PagedListBody::Metrics metrics;
    metrics.maxContentWidth = QWIDGETSIZE_MAX;
    metrics.sidePadding = kSideMargin;
    // The same as sidePadding, so a narrow sheet gets no other margin.
    metrics.narrowSidePadding = kSideMargin;
    metrics.topPadding = 0;
    // 16 + 24 = 40 under the last card, which leaves room for the load-more row.
    metrics.bottomPadding = kBottomMargin + kFooterGap;
    metrics.cardGap = kCardGap;
    metrics.estimatedCardHeight = kEstimatedCardHeight;
    metrics.loadMoreDistance = ReplyChainLevelView::kLoadMoreDistance;
    metrics.progressKeepsItsPlace = false;
    metrics.pullToRefresh = false;
    return metrics;
}

} // namespace

// The list comes last in the initializers because its callbacks use the context, the level, the
// delegate and m_shownReplies, which have to exist by then. The level is kept by reference and the
// delegate is moved in.
ReplyChainLevelView::ReplyChainLevelView(AppContext& context, ReplyChainLevel& level,
                                         Delegate delegate, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_level(level)
    , m_delegate(std::move(delegate))
    , m_list(new PagedListBody(
          level,
          {[this] {
               // Replies are only ever appended: a card's key is its position.
               m_shownReplies = m_level.items();
               // Three replies give the keys "0", "1" and "2"; a page of two more adds "3" and "4"
               // and leaves the first three as they were. An insertion or removal in the middle
               // would give existing keys to other replies.
               PagedListBody::RowKeys rows;
               rows.keys.reserve(m_shownReplies.size());
               for (qsizetype i = 0; i < m_shownReplies.size(); ++i) {
                   rows.keys.append(QString::number(i));
               }
               return rows;
           },
           [this](qsizetype index, QWidget* column) { return makeCard(index, column); },
           [this](QWidget* card, qsizetype index) { updateCard(card, index); },
           // The cards keep their reply keys.
           false},
          levelMetrics(), this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_list);

    m_list->scrollArea()->setObjectName(QStringLiteral("list-") + pid());
    m_list->rowsSection()->setObjectName(QStringLiteral("thread-reply-sheet-replies"));
    m_list->setRefreshAction(QStringLiteral("load the replies of a reply"));
    m_list->cardColumn()->setTurnBudget(ReplyFloor::kColumnTurnBudgetMs);
    // makeHeader also sets m_source, which refreshSource uses without a check, so the header has
    // to be made here.
    m_list->setHeader(makeHeader());

    // The panels and the load-more row belong to the list; only their object names, icons and
    // texts are set here.
    StatePanel* loading = m_list->loadingPanel();
    loading->setObjectName(QStringLiteral("thread-reply-sheet-loading"));
    loading->setIcon({appIcons::timerSand});
    loading->setTitle(QStringLiteral("正在加载回复"));
    loading->setMessage(QStringLiteral("稍等一下，正在拉取这条回复下的内容。"));

    StatePanel* error = m_list->errorPanel();
    error->setObjectName(QStringLiteral("thread-reply-sheet-error"));
    error->setAction(QStringLiteral("重新加载"), appIcons::refresh, ButtonVariant::tonal);

    StatePanel* empty = m_list->emptyPanel();
    empty->setObjectName(QStringLiteral("thread-reply-sheet-empty"));
    empty->setIcon({appIcons::forumOutline});
    empty->setTitle(QStringLiteral("还没有回复"));
    empty->setMessage(QStringLiteral("这条内容下面暂时没有新的回复。"));

    InlineStateRow* footer = m_list->loadMoreRow();
    footer->setObjectName(QStringLiteral("reply-list-footer"));
    footer->spinner()->setObjectName(QStringLiteral("reply-list-footer-spinner"));
    footer->titleLabel()->setObjectName(QStringLiteral("reply-list-footer-error"));
    footer->retryButton()->setObjectName(QStringLiteral("reply-list-footer-retry"));
    m_list->setLoadMoreErrorText(QStringLiteral("继续加载失败"));
}

ReplyChainLevelView::~ReplyChainLevelView() = default;

QWidget* ReplyChainLevelView::makeHeader()
{
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // sourceConfig and replyConfig are called without a check, so the delegate has to supply both;
    // an empty std::function would throw. Only cardMade may be left empty.
    m_source = new SourceReplySection(m_context, m_delegate.sourceConfig(m_level), header);
    if (m_delegate.cardMade) {
        m_delegate.cardMade(m_source->card()->floor());
    }
    column->addWidget(m_source);
    auto* divider = new WeakSectionDivider(dividerText(m_level), header);
    divider->setObjectName(QStringLiteral("thread-reply-sheet-divider"));
    column->addWidget(divider);
    return header;
}

const QString& ReplyChainLevelView::pid() const
{
    return m_level.pid();
}

QScrollArea* ReplyChainLevelView::scrollArea() const
{
    return m_list->scrollArea();
}

LazyCardColumn* ReplyChainLevelView::cardColumn() const
{
    return m_list->cardColumn();
}

InlineStateRow* ReplyChainLevelView::footer() const
{
    return m_list->loadMoreRow();
}

void ReplyChainLevelView::refreshCards()
{
    // This reaches the cards in the list's rows only. The source card sits in the header, outside
    // them, and needs refreshSource.
    m_list->sync();
}

void ReplyChainLevelView::refreshSource()
{
    m_source->setConfig(m_delegate.sourceConfig(m_level));
}

QWidget* ReplyChainLevelView::makeCard(qsizetype index, QWidget* column)
{
    // The index is one handed out with the row keys, so it is looked up in the copy taken then and
    // not in the level, whose list may have grown since.
    auto* card = new ReplyFloor(m_context,
                                m_delegate.replyConfig(m_level, m_shownReplies.at(index)), column);
    // Reported once per card, when it is made; updateCard keeps the same widget, so connections
    // made here stay and must not be made again.
    if (m_delegate.cardMade) {
        m_delegate.cardMade(card);
    }
    return card;
}

void ReplyChainLevelView::updateCard(QWidget* card, qsizetype index)
{
    // The cast holds because makeCard is what makes this list's cards, and it makes them as
    // ReplyFloor.
    static_cast<ReplyFloor*>(card)->setConfig(
        m_delegate.replyConfig(m_level, m_shownReplies.at(index)));
}
