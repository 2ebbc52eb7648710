#pragma once

#include "models/vote/vote_option.h"
#include "widgets/common/tappable_card.h"

class QVariantAnimation;

// One option of a text poll. It shows the option's text (extra bold when chosen); in results
// mode also its share as a percentage, a thin bar, its vote count and "已选择" when chosen;
// otherwise a check mark when chosen. A tile that cannot be toggled takes no taps and draws its
// text faded. Choosing and releasing animate the border and the tint.
class VoteOptionTile final : public TappableCard {
    Q_OBJECT

public:
    explicit VoteOptionTile(const VoteOption& option, QWidget* parent = nullptr);

    void setOption(const VoteOption& option);
    // toggleable: a tap changes the choice now; resultsMode: the poll takes no votes.
    void setState(bool chosen, bool toggleable, bool resultsMode);

    // The height of a tile of the option in that state for the width, without one: the fonts
    // are those of the context's theme.
    static int heightFor(const QWidget* context, const VoteOption& option, bool chosen,
                         bool resultsMode, int width);

    const VoteOption& option() const { return m_option; }
    bool isChosen() const { return m_chosen; }
    bool isToggleable() const { return m_toggleable; }
    bool isResultsMode() const { return m_resultsMode; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Geometry;
    static Geometry layoutFor(const QWidget* context, const VoteOption& option, bool chosen,
                              bool resultsMode, int width);
    Geometry geometryFor(int width) const;
    void invalidate();

    VoteOption m_option;
    bool m_chosen = false;
    bool m_toggleable = false;
    bool m_resultsMode = false;
    bool m_stateSet = false;
    // 0 released, 1 chosen; animated in between.
    double m_selection = 0;
    QVariantAnimation* m_animation;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};
