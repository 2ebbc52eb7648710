/*
 * Shows a poll's first two options as two cards of equal width, with a comparison bar in a section
 * of its own. A tap goes from a card to toggleOption() with the sort of that card's option.
 * applyVote() hands the cards the options of the current poll, and refreshOptions() reads the
 * sorts back from the cards, so the options have to be in place before the states are set.
 */
#include "widgets/vote/dual_image_vote_widget.h"

#include "widgets/vote/dual_image_vote_option_card.h"
#include "widgets/vote/vote_comparison_bar.h"

#include <QHBoxLayout>

namespace {

constexpr int kCardGap = 12;

} // namespace

DualImageVoteWidget::DualImageVoteWidget(ImageLoader* imageLoader, PollViewModel& model,
                                         QWidget* parent)
    : VoteLayout(model, parent)
{
    Q_ASSERT(vote().isDualImageLayout());
    setObjectName(QStringLiteral("vote-dual-layout"));
    auto* sides = new QWidget;
    sides->setObjectName(QStringLiteral("vote-options"));
    auto* row = new QHBoxLayout(sides);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kCardGap);
    m_left =
        new DualImageVoteOptionCard(imageLoader, leftOption(), voteStyle::Tone::leading, sides);
    m_right =
        new DualImageVoteOptionCard(imageLoader, rightOption(), voteStyle::Tone::trailing, sides);
    row->addWidget(m_left, 1, Qt::AlignTop);
    row->addWidget(m_right, 1, Qt::AlignTop);
    // The sort is read at the tap and not captured here, so after applyVote() a tap toggles the
    // option the card holds by then.
    connect(m_left, &DualImageVoteOptionCard::tapped, this,
            [this] { toggleOption(m_left->option().sort); });
    connect(m_right, &DualImageVoteOptionCard::tapped, this,
            [this] { toggleOption(m_right->option().sort); });
    addSection(sides);

    m_comparison = new VoteComparisonBar(leftOption(), rightOption(), false, false);
    addSection(m_comparison);
    refresh();
}

void DualImageVoteWidget::applyVote()
{
    m_left->setOption(leftOption());
    m_right->setOption(rightOption());
}

void DualImageVoteWidget::refreshOptions()
{
    const bool resultsMode = !vote().canVote;
    for (DualImageVoteOptionCard* card : {m_left, m_right}) {
        const qint64 sort = card->option().sort;
        card->setState(isSelected(sort), canToggle(sort), resultsMode);
    }
    m_comparison->setVisible(resultsMode);
    m_comparison->setSides(leftOption(), rightOption(), isSelected(leftOption().sort),
                           isSelected(rightOption().sort));
}
