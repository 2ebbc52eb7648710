#pragma once

#include "widgets/vote/vote_layout.h"

#include <QList>

#include <vector>

class QLabel;
class QTimer;
class VoteOptionColumn;
class VoteOptionTile;

// A poll of text options: one tile per option in the forum's order, or "暂无投票选项" when it
// has none.
//
// A poll may have thousands of options, and making or updating a tile for each at once would
// hold the window. The tiles come a share at a time instead, one share of at most tilesPerShare
// per turn of the event loop, the first at once: the first options show right away and the
// rest follow below them. A new poll object (the results after a vote, say) updates the tiles
// in view at once and the others a share at a time. A change of the choice or the busy flag
// reaches every tile at once: it changes little on each.
class NoImageVoteWidget final : public VoteLayout {
    Q_OBJECT

public:
    static constexpr int tilesPerShare = 100;

    // The model holds a poll.
    explicit NoImageVoteWidget(PollViewModel& model, QWidget* parent = nullptr);

    // The tiles made so far, in the options' order.
    const QList<VoteOptionTile*>& tiles() const { return m_tiles; }
    // Every option has its tile, and every tile shows the poll as it is.
    bool isComplete() const;

protected:
    void applyVote() override;
    void refreshOptions() override;

private:
    void buildTiles();
    // Brings the tile at the index up to the poll: its option and its state.
    void updateTile(qsizetype index);
    // One share: tiles still showing an older poll object first, then new tiles.
    void runShare();

    VoteOptionColumn* m_options;
    QLabel* m_empty;
    QList<VoteOptionTile*> m_tiles;
    // The options the tiles stand for, made or not yet.
    QList<qint64> m_sorts;
    // Per tile: it still shows an older poll object.
    std::vector<bool> m_stale;
    qsizetype m_staleCount = 0;
    QTimer* m_nextShare;
};
