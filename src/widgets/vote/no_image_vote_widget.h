#pragma once

#include "widgets/vote/vote_layout.h"

#include <QList>

class QLabel;
class VoteOptionColumn;
class VoteOptionTile;

// A poll of text options: one tile per option in the forum's order, or "暂无投票选项" when it
// has none.
//
// A poll may have thousands of options, and a tile for each would hold the window for seconds.
// The column makes tiles only for the options in view and about a screenful around them, from
// the poll as it is then; the first options have theirs at once. A new poll object (the results
// after a vote, say) and a change of the choice or the busy flag reach the tiles there are at
// once; the other options are measured again a share at a time.
class NoImageVoteWidget final : public VoteLayout {
    Q_OBJECT

public:
    // The model holds a poll.
    explicit NoImageVoteWidget(PollViewModel& model, QWidget* parent = nullptr);

    VoteOptionColumn* column() const { return m_options; }
    // The tiles made now, in the options' order.
    QList<VoteOptionTile*> tiles() const;
    // The tile of the option, or null while it has none.
    VoteOptionTile* tile(qint64 sort) const;
    // Every option has its height as the poll and the width are now.
    bool isComplete() const;

protected:
    void applyVote() override;
    void refreshOptions() override;

private:
    void buildTiles();
    VoteOptionTile* makeTile(qsizetype index, QWidget* parent);
    // Brings the tile up to the poll: its option and its state.
    void updateTile(VoteOptionTile* tile, qsizetype index);

    VoteOptionColumn* m_options;
    QLabel* m_empty;
    // The options the rows stand for.
    QList<qint64> m_sorts;
    // The options chosen as the rows were last measured.
    QList<qint64> m_shownChoice;
};
