#pragma once

#include "models/vote/vote.h"

#include <QList>

// The options a user has picked in a poll view, in the order picked, and the rules for
// changing them. It starts as the poll's recorded vote.
class VoteChoice {
public:
    VoteChoice() = default;
    explicit VoteChoice(const Vote& vote) { seed(vote); }

    // Starts again from the poll's recorded vote (empty when none).
    void seed(const Vote& vote);

    const QList<qint64>& sorts() const { return m_sorts; }
    int size() const { return int(m_sorts.size()); }
    bool isEmpty() const { return m_sorts.isEmpty(); }
    bool isSelected(qint64 sort) const { return m_sorts.contains(sort); }

    // Only while the poll takes votes and nothing is being sent: a picked option can always be
    // dropped; another one can be added unless a multiple choice is already full.
    bool canToggle(const Vote& vote, bool busy, qint64 sort) const;
    // Drops a picked option; adds another one (a single choice is replaced). False when the
    // rules allow no change.
    bool toggle(const Vote& vote, bool busy, qint64 sort);

private:
    QList<qint64> m_sorts;
};
