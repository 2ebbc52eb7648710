#pragma once

#include "widgets/vote/vote_layout.h"

#include <QList>

class QLabel;
class VoteOptionColumn;
class VoteOptionTile;

// A poll of text options: one tile per option in the forum's order, or "暂无投票选项" when it
// has none.
class NoImageVoteWidget final : public VoteLayout {
    Q_OBJECT

public:
    // The model holds a poll.
    explicit NoImageVoteWidget(PollViewModel& model, QWidget* parent = nullptr);

    const QList<VoteOptionTile*>& tiles() const { return m_tiles; }

protected:
    void applyVote() override;
    void refreshOptions() override;

private:
    void buildTiles();

    VoteOptionColumn* m_options;
    QLabel* m_empty;
    QList<VoteOptionTile*> m_tiles;
};
