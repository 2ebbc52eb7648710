#include "widgets/vote/vote_layout.h"

#include "theme/app_icons.h"
#include "widgets/vote/vote_action_bar.h"
#include "widgets/vote/vote_button.h"
#include "widgets/vote/vote_card_shell.h"
#include "widgets/vote/vote_info_widget.h"

#include <QVBoxLayout>

namespace {

constexpr int kSectionGap = 14;

} // namespace

VoteLayout::VoteLayout(const Vote& vote, bool busy, bool canCancel, QWidget* parent)
    : QWidget(parent)
    , m_vote(vote)
    , m_busy(busy)
    , m_canCancel(canCancel)
    , m_choice(vote)
{
    auto* column = new QWidget;
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kSectionGap);

    m_info = new VoteInfoWidget(vote, column);
    m_actionBar = new VoteActionBar(column);
    m_cancel = new VoteButton(VoteButton::Kind::outlined, appIcons::undo,
                              QStringLiteral("取消投票"), QStringLiteral("取消中..."), column);
    m_cancel->setObjectName(QStringLiteral("vote-cancel-button"));
    m_column->addWidget(m_info);
    m_column->addWidget(m_actionBar);
    m_column->addWidget(m_cancel, 0, Qt::AlignRight);

    connect(m_actionBar, &VoteActionBar::submitRequested, this, [this] {
        if (!m_busy && m_vote.canVote && !m_choice.isEmpty()) {
            Q_EMIT submitRequested(m_choice.sorts());
        }
    });
    connect(m_cancel, &VoteButton::clicked, this, [this] {
        if (!m_busy && m_canCancel) {
            Q_EMIT cancelRequested();
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new VoteCardShell(column, this));
}

void VoteLayout::addSection(QWidget* section)
{
    section->setParent(m_column->parentWidget());
    m_column->insertWidget(m_nextSection++, section);
}

void VoteLayout::setVote(const Vote& vote, bool canCancel)
{
    m_vote = vote;
    m_canCancel = canCancel;
    m_choice.seed(vote);
    m_info->setVote(vote);
    applyVote();
    refresh();
}

void VoteLayout::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        refresh();
    }
}

void VoteLayout::toggleOption(qint64 sort)
{
    if (m_choice.toggle(m_vote, m_busy, sort)) {
        refresh();
    }
}

void VoteLayout::refresh()
{
    refreshOptions();
    m_actionBar->setVisible(m_vote.canVote);
    m_actionBar->setState(m_choice.size(), m_vote.userOptionLimit, m_busy, !m_choice.isEmpty());
    m_cancel->setVisible(m_canCancel);
    m_cancel->setBusy(m_busy);
    m_cancel->setEnabled(!m_busy);
}
