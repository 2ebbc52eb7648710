#pragma once

#include "widgets/vote/vote_layout.h"

class DualImageVoteOptionCard;
class ImageLoader;
class VoteComparisonBar;

// A two-sided poll with pictures: the first option on the left, the second on the right, in
// equal halves; when the poll takes no votes, the comparison of the two sides below them.
// Only for a model whose poll's isDualImageLayout() holds.
class DualImageVoteWidget final : public VoteLayout {
    Q_OBJECT

public:
    DualImageVoteWidget(ImageLoader* imageLoader, PollViewModel& model, QWidget* parent = nullptr);

    DualImageVoteOptionCard* leftCard() const { return m_left; }
    DualImageVoteOptionCard* rightCard() const { return m_right; }
    VoteComparisonBar* comparisonBar() const { return m_comparison; }

protected:
    void applyVote() override;
    void refreshOptions() override;

private:
    const VoteOption& leftOption() const { return vote().options.at(0); }
    const VoteOption& rightOption() const { return vote().options.at(1); }

    DualImageVoteOptionCard* m_left;
    DualImageVoteOptionCard* m_right;
    VoteComparisonBar* m_comparison;
};
