/*
 * Holds the picked options of a poll; canToggle and toggle repeat the same checks, so a rule
 * changed in one has to change in the other.
 */
#include "viewModels/vote/vote_choice.h"

void VoteChoice::seed(const Vote& vote)
{
    m_sorts = vote.selectedSorts.value_or(QList<qint64>());
}

bool VoteChoice::canToggle(const Vote& vote, bool busy, qint64 sort) const
{
    if (!vote.canVote || busy) {
        return false;
    }
    if (isSelected(sort)) {
        return true;
    }
    // A limit of 1 or less is never full, because toggle then replaces the pick.
    return vote.userOptionLimit <= 1 || m_sorts.size() < vote.userOptionLimit;
}

bool VoteChoice::toggle(const Vote& vote, bool busy, qint64 sort)
{
    if (!vote.canVote || busy) {
        return false;
    }
    if (isSelected(sort)) {
        m_sorts.removeAll(sort);
        return true;
    }
    if (vote.userOptionLimit > 1) {
        if (m_sorts.size() >= vote.userOptionLimit) {
            return false;
        }
        m_sorts.append(sort);
        return true;
    }
    m_sorts = {sort};
    return true;
}
