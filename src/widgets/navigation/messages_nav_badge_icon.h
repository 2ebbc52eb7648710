#pragma once

#include "viewModels/message/unread_message_badge_view_model.h"

#include <QList>
#include <QRectF>
#include <QWidget>

struct ColorScheme;

// The icon of the messages destination: a filled mail icon when selected, an outlined one
// otherwise, and one small count pill per badge at its top right, beside the envelope.
class MessagesNavBadgeIcon final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIconSize = 24;
    // The widget is as wide as a rail destination so that pills have room beside the icon.
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 32;

    MessagesNavBadgeIcon(bool selected, QList<UnreadMessageBadgeEntry> badges,
                         QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    const QList<UnreadMessageBadgeEntry>& badges() const { return m_badges; }
    void setBadges(const QList<UnreadMessageBadgeEntry>& badges);

    QRectF iconRect() const;
    // The envelope itself inside the icon's box; no pill covers it.
    QRectF glyphRect() const;
    // One rectangle per badge, in badge order: beside the envelope at its top right, in a
    // second row below when one row has no room.
    QList<QRectF> pillRects() const;
    // Where each count is written: its pill, less the part that the next pill covers.
    QList<QRectF> countRects() const;
    // The font of the counts.
    QFont pillFont() const;

    // "99+" from 100 on.
    static QString countText(int count);
    static QColor pillColor(UnreadMessageBadgeKind kind, const ColorScheme& scheme);
    static QColor pillTextColor(UnreadMessageBadgeKind kind, const ColorScheme& scheme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected;
    QList<UnreadMessageBadgeEntry> m_badges;
};
