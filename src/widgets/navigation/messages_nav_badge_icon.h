#pragma once

#include "viewModels/message/unread_message_badge_view_model.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

class MessagesNavBadgePill;

// The icon of the messages destination: a filled mail icon when selected, an outlined one
// otherwise (24 px). With badges the icon sits at the bottom left of a 42 x 34 box, and the
// badges' pills wrap at its top right in an area 22 wide for one or two pills and 40 wide for
// three or four, raised 1 or 4 px above the box and reaching 3 px beyond its right edge; rows
// are aligned to the end, 2 apart both ways, in badge order.
//
// The widget keeps one size with or without badges, the box plus the room that the pill area
// reaches beyond it on every side, so that a count change repaints the icon and never lays out
// the shell around it.
class MessagesNavBadgeIcon final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIconSize = 24;
    static constexpr int kBoxWidth = 42;
    static constexpr int kBoxHeight = 34;
    // Room around the box for the pill area (3 px at the sides, 4 px above and below, so that
    // the box stays centred).
    static constexpr int kSideRoom = 3;
    static constexpr int kTopRoom = 4;

    MessagesNavBadgeIcon(bool selected, QList<UnreadMessageBadgeEntry> badges,
                         QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    const QList<UnreadMessageBadgeEntry>& badges() const { return m_badges; }
    void setBadges(const QList<UnreadMessageBadgeEntry>& badges);

    // The 42 x 34 box in widget coordinates.
    QRectF boxRect() const;
    // Where the mail icon is drawn: centred without badges, at the box's bottom left with them.
    QRectF iconRect() const;
    // The area the pills wrap in; empty without badges.
    QRectF pillAreaRect() const;
    // One rectangle per badge, in badge order.
    QList<QRectF> pillRects() const;
    // The pills, in badge order.
    QList<MessagesNavBadgePill*> pills() const { return m_pills; }

    // "99+" from 100 on.
    static QString countText(int count);
    // The fixed colour of each kind.
    static QColor pillColor(UnreadMessageBadgeKind kind);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void syncPills();

    bool m_selected;
    QList<UnreadMessageBadgeEntry> m_badges;
    QList<MessagesNavBadgePill*> m_pills;
};

// One count of the icon: a fully rounded pill 13 high and at least 15 wide, in the colour of
// its kind with a white border at 80 %, the count in white, weight 800 at 8 px. Named
// "messages-nav-badge-" followed by the kind's name.
class MessagesNavBadgePill final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 13;
    static constexpr int kMinWidth = 15;
    static constexpr int kPadding = 3;

    explicit MessagesNavBadgePill(QWidget* parent = nullptr);

    const UnreadMessageBadgeEntry& entry() const { return m_entry; }
    void setEntry(const UnreadMessageBadgeEntry& entry);
    QString text() const { return MessagesNavBadgeIcon::countText(m_entry.count); }
    // The width the count needs.
    int preferredWidth() const;

    static QFont countFont();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UnreadMessageBadgeEntry m_entry{UnreadMessageBadgeKind::light, 0};
};
