#pragma once

#include "models/vote/vote_option.h"

#include <QWidget>

// The results of a two-sided poll: the heading "投票结果", each side's share and votes, a bar
// split in the ratio of the votes (a side without votes counts as one), and a legend with each
// option's text and "我的选择" under the user's side. A chosen side shows in the primary
// colour, the others in their tone.
class VoteComparisonBar final : public QWidget {
    Q_OBJECT

public:
    VoteComparisonBar(const VoteOption& left, const VoteOption& right, bool leftChosen,
                      bool rightChosen, QWidget* parent = nullptr);

    void setSides(const VoteOption& left, const VoteOption& right, bool leftChosen,
                  bool rightChosen);

    // The bar's proportion: the votes of each side, at least 1.
    qint64 leftWeight() const { return std::max<qint64>(1, m_left.optionVoteCount); }
    qint64 rightWeight() const { return std::max<qint64>(1, m_right.optionVoteCount); }
    // Where the left segment ends, as a share of the bar.
    double leftShare() const { return double(leftWeight()) / double(leftWeight() + rightWeight()); }
    bool isLeftChosen() const { return m_leftChosen; }
    bool isRightChosen() const { return m_rightChosen; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Fonts;
    Fonts fonts() const;

    VoteOption m_left;
    VoteOption m_right;
    bool m_leftChosen = false;
    bool m_rightChosen = false;
};
