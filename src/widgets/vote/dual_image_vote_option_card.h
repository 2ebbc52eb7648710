#pragma once

#include "models/vote/vote_option.h"
#include "widgets/common/tappable_card.h"
#include "widgets/vote/vote_style.h"

class ImageLoader;
class QVariantAnimation;
class VoteImage;

// One side of a two-sided poll: the option's picture at 4 : 5, darkened towards the bottom,
// with the option's text in white at its foot and a check badge when chosen. Below the
// picture, while the poll takes votes, "已达到选择上限" marks an unchosen side that cannot be
// chosen now. Choosing and releasing animate the border.
class DualImageVoteOptionCard final : public TappableCard {
    Q_OBJECT

public:
    // Width to height of the picture.
    static constexpr double kAspectRatio = 0.8;

    DualImageVoteOptionCard(ImageLoader* loader, const VoteOption& option, voteStyle::Tone tone,
                            QWidget* parent = nullptr);

    // A new picture address loads the picture again.
    void setOption(const VoteOption& option);
    void setState(bool chosen, bool toggleable, bool resultsMode);

    const VoteOption& option() const { return m_option; }
    voteStyle::Tone tone() const { return m_tone; }
    bool isChosen() const { return m_chosen; }
    bool isToggleable() const { return m_toggleable; }
    bool showsLimitHint() const { return !m_resultsMode && !m_chosen && !m_toggleable; }
    VoteImage* image() const { return m_image; }

    // The option text as drawn at this width: at most two lines, the last cut with "…".
    QStringList contentLines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Overlay;

    int pictureHeight(int width) const;
    void placeChildren();
    void replaceImage();

    ImageLoader* m_loader;
    VoteOption m_option;
    voteStyle::Tone m_tone;
    bool m_chosen = false;
    bool m_toggleable = false;
    bool m_resultsMode = false;
    bool m_stateSet = false;
    double m_selection = 0;
    QVariantAnimation* m_animation;
    VoteImage* m_image = nullptr;
    Overlay* m_overlay = nullptr;
};
