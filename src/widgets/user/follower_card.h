#pragma once

#include "models/message/single_follower.h"
#include "widgets/common/tappable_card.h"

class ClampedLabel;
class ImageLoader;
class PillBadge;

// One follower reminder as a rounded card: the 56 px round avatar (a person icon without one),
// the name in bold on one line with the relative time badge beside it, the chips "粉丝 " + the
// follower's own count and, for a mutual follow, "互相关注" in the tertiary container colours,
// the line "关注时间 " + the exact time, and a chevron. The whole card is one tap target; the
// first card of a section carries the section's divider above it.
class FollowerCard final : public TappableCard {
    Q_OBJECT

public:
    static constexpr int kAvatarSize = 56;

    // sectionLabel: the divider above the card ("新关注", "较早关注"), or empty for none.
    FollowerCard(const SingleFollower& follower, const QString& sectionLabel, ImageLoader* images,
                 QWidget* parent = nullptr);

    const SingleFollower& follower() const { return m_follower; }
    // The card's own shape, under the divider.
    QRect cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SingleFollower m_follower;
    QWidget* m_divider = nullptr;
    QWidget* m_card;
};
