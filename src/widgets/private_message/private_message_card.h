#pragma once

#include "models/private_message/private_message_peek.h"
#include "widgets/common/tappable_card.h"

class ImageLoader;

// One conversation of the list: the other side's picture (a bell for a system conversation
// when there is none) with badges for unread, system and blocked under it; the name, the
// certification icon and the time of the last message; and the preview of that message in a
// box that stands out while the conversation is unread. All texts are plain. The whole card is
// one tap target.
class PrivateMessageCard final : public TappableCard {
    Q_OBJECT

public:
    PrivateMessageCard(const PrivateMessagePeek& conversation, ImageLoader* loader,
                       QWidget* parent = nullptr);

    const PrivateMessagePeek& conversation() const { return m_conversation; }
    // The object names of the status badges shown, in order.
    QStringList badgeNames() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PrivateMessagePeek m_conversation;
    QWidget* m_badges;
};
