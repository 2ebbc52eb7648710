#pragma once

#include "models/message/single_follower.h"
#include "widgets/common/tappable_card.h"

#include <QFont>
#include <QRect>
#include <QStaticText>
#include <QString>

class ImageLoader;
class PillBadge;

// One follower reminder as a rounded card: the 56 px round avatar (a person icon without one),
// the name in bold on one line with the relative time badge beside it, the chips "粉丝 " + the
// follower's own count and, for a mutual follow, "互相关注" in the tertiary container colours,
// the line "关注时间 " + the exact time, and a chevron. The whole card is one tap target; the
// first card of a section carries the section's divider above it.
//
// A list makes these as the reader scrolls, so a card is cheap to make: it places its few
// parts itself instead of through layouts, and paints its texts and chevron.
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
    // The name and the follow time line as shown at the card's width, and where the name goes.
    const QString& shownName() const { return m_shownName; }
    QRect nameRect() const { return m_nameBox; }
    const QString& shownFollowTime() const { return m_shownFollowTime; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Metrics;
    Metrics metrics() const;
    int dividerHeight() const;
    // Places the parts and elides the texts for the present width.
    void placeParts();

    SingleFollower m_follower;
    QString m_name;
    QString m_followTime;
    QString m_shownName;
    QString m_shownFollowTime;
    QWidget* m_divider = nullptr;
    QWidget* m_avatar;
    PillBadge* m_time;
    PillBadge* m_fans;
    PillBadge* m_mutual = nullptr;
    // Where and how the texts and the chevron go, set by placeParts.
    QFont m_nameFont;
    QFont m_followTimeFont;
    QStaticText m_nameLine;
    QStaticText m_followTimeLine;
    QRect m_nameBox;
    QRect m_followTimeBox;
    QRect m_chevronBox;
};
