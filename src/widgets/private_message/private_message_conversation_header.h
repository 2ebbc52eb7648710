#pragma once

#include "viewModels/message/private_message_conversation.h"

#include <QWidget>

class ClampedLabel;
class FlowLayout;
class ImageLoader;
class RoundedCoverImage;
class TonalIconButton;

// The pinned head of a conversation: a back button, the other side's picture, the name and
// "共 N 条消息" (with the sending interval when there is one; "正在加载消息" while the first page
// is on its way), and under them a badge for each
// of a system conversation, an unread one and one the user may not write into. Its height is
// fixed by the number of badges and the text scale (privateMessageConversation::headerHeight).
// It never navigates: the back button and the picture leave as signals.
class PrivateMessageConversationHeader final : public QWidget {
    Q_OBJECT

public:
    static inline const QString loadingText = QStringLiteral("正在加载消息");

    explicit PrivateMessageConversationHeader(ImageLoader* loader, QWidget* parent = nullptr);

    // Rebuilds only what changed. textScale is the desktop's text scaling (1 by default).
    void setValues(const privateMessageConversation::HeaderValues& values, double textScale);

    const privateMessageConversation::HeaderValues& values() const { return m_values; }
    int extent() const { return m_extent; }
    QString metaText() const;
    // The labels of the badges shown, in order.
    QStringList badgeLabels() const;

Q_SIGNALS:
    void backRequested();
    void avatarTapped();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildAvatar();
    void rebuildBadges();

    ImageLoader* m_loader;
    privateMessageConversation::HeaderValues m_values;
    bool m_hasValues = false;
    int m_extent = 0;
    TonalIconButton* m_back;
    QWidget* m_avatarSlot;
    RoundedCoverImage* m_avatar = nullptr;
    ClampedLabel* m_title;
    ClampedLabel* m_meta;
    QWidget* m_badges;
    FlowLayout* m_badgeLayout;
};
