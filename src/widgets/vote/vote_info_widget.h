#pragma once

#include "models/vote/vote.h"

#include <QWidget>

class FlowLayout;
class QLabel;

// The head of a poll: its title, then a wrapping row of pills: the choice limit, the people
// and votes so far, and the deadline or "投票已结束".
class VoteInfoWidget final : public QWidget {
    Q_OBJECT

public:
    explicit VoteInfoWidget(const Vote& vote, QWidget* parent = nullptr);

    void setVote(const Vote& vote);

private:
    QLabel* m_title;
    QWidget* m_pills;
    FlowLayout* m_pillLayout;
};
