#include "widgets/thread/reply_chain/reply_chain_level_view.h"

#include "theme/app_icons.h"
#include "viewModels/thread/thread_reply_chain_view_model.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/common/state_panel.h"
#include "widgets/thread/reply_chain/collapsible_reply_card.h"
#include "widgets/thread/reply_chain/reply_list_footer.h"
#include "widgets/thread/reply_chain/source_reply_section.h"
#include "widgets/thread/reply_chain/weak_section_divider.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kSideMargin = 16;
constexpr int kBottomMargin = 16;
constexpr int kCardGap = 12;
constexpr int kEstimatedCardHeight = 220;

QString dividerText(const ReplyChainLevel& level)
{
    return level.sourceReply.replyNum >= 1 ? QStringLiteral("以下是回复")
                                           : QStringLiteral("暂时还没有回复");
}

} // namespace

ReplyChainLevelView::ReplyChainLevelView(AppContext& context,
                                         const ThreadReplyChainViewModel& model, QString pid,
                                         Delegate delegate, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(model)
    , m_pid(std::move(pid))
    , m_delegate(std::move(delegate))
    , m_scroll(new QScrollArea(this))
{
    const ReplyChainLevel* shown = level();
    Q_ASSERT(shown);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    m_scroll->setObjectName(QStringLiteral("list-") + m_pid);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);

    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(kSideMargin, 0, kSideMargin, kBottomMargin);
    column->setSpacing(0);

    m_source = new SourceReplySection(m_context, m_delegate.sourceConfig(*shown), m_content);
    if (m_delegate.cardMade) {
        m_delegate.cardMade(m_source->card()->floor());
    }
    column->addWidget(m_source);

    m_divider = new WeakSectionDivider(dividerText(*shown), m_content);
    m_divider->setObjectName(QStringLiteral("thread-reply-sheet-divider"));
    column->addWidget(m_divider);

    m_loading = new StatePanel(m_content);
    m_loading->setObjectName(QStringLiteral("thread-reply-sheet-loading"));
    m_loading->setIcon({appIcons::timerSand});
    m_loading->setBusy(true);
    m_loading->setTitle(QStringLiteral("正在加载回复"));
    m_loading->setMessage(QStringLiteral("稍等一下，正在拉取这条回复下的内容。"));
    column->addWidget(m_loading, 1);

    m_error = new StatePanel(m_content);
    m_error->setObjectName(QStringLiteral("thread-reply-sheet-error"));
    m_error->setIcon({appIcons::alertCircleOutline, &ColorScheme::error});
    m_error->setTitle(QStringLiteral("加载失败"));
    m_error->setAction(QStringLiteral("重新加载"), appIcons::refresh, ButtonVariant::tonal);
    connect(m_error, &StatePanel::actionTriggered, this, &ReplyChainLevelView::reloadRequested);
    column->addWidget(m_error, 1);

    m_empty = new StatePanel(m_content);
    m_empty->setObjectName(QStringLiteral("thread-reply-sheet-empty"));
    m_empty->setIcon({appIcons::forumOutline});
    m_empty->setTitle(QStringLiteral("还没有回复"));
    m_empty->setMessage(QStringLiteral("这条内容下面暂时没有新的回复。"));
    column->addWidget(m_empty, 1);

    m_list = new QWidget(m_content);
    m_list->setObjectName(QStringLiteral("thread-reply-sheet-replies"));
    auto* listLayout = new QVBoxLayout(m_list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    m_cards = new LazyCardColumn(
        m_scroll,
        {[this](qsizetype index, QWidget* parent) { return makeCard(index, parent); },
         [this](QWidget* card, qsizetype index) { updateCard(card, index); }},
        m_list);
    m_cards->setSpacing(kCardGap);
    m_cards->setEstimatedHeight(kEstimatedCardHeight);
    listLayout->addWidget(m_cards);
    m_footer = new ReplyListFooter(m_list);
    connect(m_footer, &ReplyListFooter::retryRequested, this,
            &ReplyChainLevelView::loadMoreRequested);
    listLayout->addWidget(m_footer);
    listLayout->addStretch(1);
    column->addWidget(m_list, 1);

    m_scroll->setWidget(m_content);
    // The panel shows through.
    m_content->setAutoFillBackground(false);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ReplyChainLevelView::checkNearEnd);
    refresh();
}

ReplyChainLevelView::~ReplyChainLevelView() = default;

const ReplyChainLevel* ReplyChainLevelView::level() const
{
    return m_model.level(m_pid);
}

void ReplyChainLevelView::refresh()
{
    const ReplyChainLevel* shown = level();
    if (!shown) {
        return;
    }
    m_divider->setLabel(dividerText(*shown));
    const bool noReplies = shown->replies.isEmpty();
    const bool loading = shown->loading && noReplies;
    const bool failed = !loading && shown->error && noReplies;
    const bool empty = !loading && !failed && noReplies;
    m_loading->setVisible(loading);
    if (failed) {
        m_error->setMessage(*shown->error);
    }
    m_error->setVisible(failed);
    m_empty->setVisible(empty);
    m_list->setVisible(!noReplies);
    m_footer->setState(shown->loadingMore, shown->loadMoreError);

    const auto count = shown->replies.size();
    if (count != m_shownCount) {
        // Replies are only ever appended: an item's key is its position.
        QStringList keys;
        keys.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            keys.append(QString::number(i));
        }
        m_shownCount = count;
        m_cards->setItems(keys);
    } else {
        refreshCards();
    }
}

void ReplyChainLevelView::refreshCards()
{
    for (qsizetype i = 0; i < m_cards->count(); ++i) {
        if (QWidget* card = m_cards->cardAt(i)) {
            updateCard(card, i);
        }
    }
}

void ReplyChainLevelView::refreshSource()
{
    if (const ReplyChainLevel* shown = level()) {
        m_source->setConfig(m_delegate.sourceConfig(*shown));
    }
}

QWidget* ReplyChainLevelView::makeCard(qsizetype index, QWidget* column)
{
    const ReplyChainLevel* shown = level();
    if (!shown || index >= shown->replies.size()) {
        return new QWidget(column);
    }
    auto* card =
        new ReplyFloor(m_context, m_delegate.replyConfig(*shown, shown->replies.at(index)), column);
    if (m_delegate.cardMade) {
        m_delegate.cardMade(card);
    }
    return card;
}

void ReplyChainLevelView::updateCard(QWidget* card, qsizetype index)
{
    const ReplyChainLevel* shown = level();
    auto* floor = qobject_cast<ReplyFloor*>(card);
    if (!shown || !floor || index >= shown->replies.size()) {
        return;
    }
    floor->setConfig(m_delegate.replyConfig(*shown, shown->replies.at(index)));
}

void ReplyChainLevelView::scrollToTop()
{
    m_scroll->verticalScrollBar()->setValue(0);
}

void ReplyChainLevelView::checkNearEnd()
{
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    const int remaining = std::max(0, bar->maximum() - bar->value());
    if (remaining < kLoadMoreDistance && bar->maximum() > 0) {
        Q_EMIT loadMoreRequested();
    }
}
