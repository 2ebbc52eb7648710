/*
 * The common frame of a poll card: the head on top, the subclass's sections in the middle, the
 * action bar and cancel button below. Clicks go to the model and change nothing here directly.
 * showVote() copies the model's poll, lets the subclass apply it and ends in refresh(), which
 * reads the choice and busy state again.
 */
#include "widgets/vote/vote_layout.h"

#include "theme/app_icons.h"
#include "viewModels/vote/poll_view_model.h"
#include "widgets/vote/vote_action_bar.h"
#include "widgets/vote/vote_button.h"
#include "widgets/vote/vote_card_shell.h"
#include "widgets/vote/vote_info_widget.h"

#include <QVBoxLayout>

namespace {

constexpr int kSectionGap = 14;

} // namespace

// The pure virtual applyVote() and refreshOptions() cannot be called from here, as the derived
// part does not exist yet. The bar and the cancel button therefore get their state with the first
// refresh().
VoteLayout::VoteLayout(PollViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_vote(*model.vote())
{
    auto* column = new QWidget;
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kSectionGap);

    m_info = new VoteInfoWidget(m_vote, column);
    m_actionBar = new VoteActionBar(column);
    m_cancel = new VoteButton(VoteButton::Kind::outlined, appIcons::undo,
                              QStringLiteral("取消投票"), QStringLiteral("取消中..."), column);
    m_cancel->setObjectName(QStringLiteral("vote-cancel-button"));
    m_column->addWidget(m_info);
    m_column->addWidget(m_actionBar);
    m_column->addWidget(m_cancel, 0, Qt::AlignRight);

    connect(m_actionBar, &VoteActionBar::submitRequested, this, [this] { m_model.submitChoice(); });
    connect(m_cancel, &VoteButton::clicked, this, [this] { m_model.cancelVote(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new VoteCardShell(column, this));
}

void VoteLayout::addSection(QWidget* section)
{
    section->setParent(m_column->parentWidget());
    // The head sits at index 0 and the counter starts at 1, so sections land below it in call
    // order and push the bar and cancel button down.
    m_column->insertWidget(m_nextSection++, section);
}

void VoteLayout::showVote()
{
    // The copy comes first because applyVote() and refresh() work from it. The model must hold a
    // poll here too.
    m_vote = *m_model.vote();
    m_info->setVote(m_vote);
    applyVote();
    refresh();
}

bool VoteLayout::isSelected(qint64 sort) const
{
    return m_model.isSelected(sort);
}

bool VoteLayout::canToggle(qint64 sort) const
{
    return m_model.canToggle(sort);
}

void VoteLayout::toggleOption(qint64 sort)
{
    m_model.toggleOption(sort);
}

void VoteLayout::refresh()
{
    const bool busy = m_model.isBusy();
    refreshOptions();
    // This comes from the copied poll, the rest from the model, so refresh() alone does not pick
    // up a replaced poll.
    m_actionBar->setVisible(m_vote.canVote);
    m_actionBar->setState(m_model.choiceSummary(), m_model.choiceHint(), busy, m_model.canSubmit());
    m_cancel->setVisible(m_model.canCancel());
    m_cancel->setBusy(busy);
    // Stays disabled while busy, so a second click cannot ask for another withdrawal.
    m_cancel->setEnabled(!busy);
}
