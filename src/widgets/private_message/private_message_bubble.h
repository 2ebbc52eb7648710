#pragma once

#include "models/private_message/single_private_message.h"

#include <QWidget>

#include <optional>

class AppSettingsViewModel;
class ImageLoader;
class PrivateMessageBody;
class RoundedCoverImage;
class QToolButton;

// One message of a conversation: the sender's avatar beside a column (at most 360 wide) of the
// sending time with a copy button over the bubble with the message's body. The user's own
// messages ("mine": loginPuid known and equal to the sender) stand on the right with the
// avatar after the bubble, on the primary container colour; every other message on the left
// with the avatar first. The bubble's corners are rounded by 20, the lower one on the sender's
// side by 8.
//
// It never navigates or copies: avatar taps (only with avatarTappable), link taps, gallery
// requests and the copy button leave as signals.
class PrivateMessageBubble final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxColumnWidth = 360;
    static constexpr int kAvatarSize = 36;

    PrivateMessageBubble(ImageLoader* loader, AppSettingsViewModel* settings,
                         const SinglePrivateMessage& message, std::optional<qint64> loginPuid,
                         bool avatarTappable, QWidget* parent = nullptr);

    static bool isMine(const SinglePrivateMessage& message, std::optional<qint64> loginPuid);

    bool mine() const { return m_mine; }
    const SinglePrivateMessage& message() const { return m_message; }
    RoundedCoverImage* avatar() const { return m_avatar; }
    PrivateMessageBody* body() const { return m_body; }
    QToolButton* copyButton() const { return m_copy; }

Q_SIGNALS:
    void avatarTapped(qint64 puid);
    void copyRequested(const SinglePrivateMessage& message);
    void linkTapped(const QString& href);
    void openPhotoGalleryRequested(const QStringList& imageUrls, int index);

private:
    class Frame;

    SinglePrivateMessage m_message;
    bool m_mine;
    RoundedCoverImage* m_avatar;
    PrivateMessageBody* m_body;
    QToolButton* m_copy;
};
