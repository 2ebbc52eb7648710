/*
 * Lays out one message as a row of an avatar and a column with the time line above the filled
 * frame that holds the body. Whose message it is gets decided once, before any widget is made, and
 * that one flag then picks the side, the corner shape, the text colour and the tone handed to the
 * body. The constructor keeps its own copy of the message, which the avatar and copy signals read
 * when they fire later. Signals of the body are relayed as they come.
 */
#include "widgets/private_message/private_message_bubble.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/glyph_icon.h"
#include "widgets/common/rounded_box_fill.h"
#include "widgets/common/rounded_cover_image.h"
#include "widgets/private_message/private_message_body.h"
#include "widgets/private_message/private_message_card_attachment.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr double kRadius = 20;
constexpr double kSenderCornerRadius = 8;
constexpr int kCopyButtonSize = 22;

} // namespace

// The bubble's shape and colour behind the body.
class PrivateMessageBubble::Frame final : public QWidget {
public:
    // The side is fixed for the life of the frame. Only the colours are looked up anew, at each
    // paint.
    Frame(bool mine, QWidget* parent)
        : QWidget(parent)
        , m_mine(mine)
    {
        setObjectName(QStringLiteral("private-message-bubble-frame"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        // For own messages the third radius is 8 and the fourth 20, for others the reverse: the
        // small corner is the lower right or the lower left one, next to the avatar. The fill
        // comes from the function the card attachment also mixes its colours from, so the two stay
        // matched.
        fillRoundedBox(
            painter, rect(),
            {kRadius, kRadius, m_mine ? kSenderCornerRadius : kRadius,
             m_mine ? kRadius : kSenderCornerRadius},
            privateMessageBubbleColor(scheme, m_mine ? PrivateMessageCardAttachmentTone::mine
                                                     : PrivateMessageCardAttachmentTone::other));
    }

private:
    bool m_mine;
};

bool PrivateMessageBubble::isMine(const SinglePrivateMessage& message,
                                  std::optional<qint64> loginPuid)
{
    // With no known login the result is false, so every message then counts as the other side's.
    return loginPuid && *loginPuid == message.puid;
}

PrivateMessageBubble::PrivateMessageBubble(ImageLoader* loader, AppSettingsViewModel* settings,
                                           const SinglePrivateMessage& message,
                                           std::optional<qint64> loginPuid, bool avatarTappable,
                                           QWidget* parent)
    : QWidget(parent)
    , m_message(message)
    , m_mine(isMine(message, loginPuid))
{
    setObjectName(QStringLiteral("private-message-bubble-%1").arg(message.pmid));
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_avatar = new RoundedCoverImage(loader, RoundedCoverImage::webAddress(message.headerPic),
                                     appIcons::accountOutline, this);
    m_avatar->setObjectName(QStringLiteral("private-message-bubble-avatar-%1").arg(message.pmid));
    m_avatar->setFixedSize(kAvatarSize, kAvatarSize);
    // The radius and the fallback's size are shares of the avatar's side: at 36 they come to 10.8
    // and 20.16, and both follow when kAvatarSize changes.
    m_avatar->setRadius(0.3 * kAvatarSize);
    m_avatar->setFallbackSize(0.56 * kAvatarSize);
    // The user's own avatar stays inert even when avatarTappable is true. The handler reads
    // m_message, because the constructor's reference may no longer be valid when a tap arrives.
    if (avatarTappable && !m_mine) {
        m_avatar->setTappable(true);
        connect(m_avatar, &RoundedCoverImage::tapped, this,
                [this] { Q_EMIT avatarTapped(m_message.puid); });
    }

    auto* columnWidget = new QWidget(this);
    // The limit covers the column only. With the 8 gap and the 36 avatar the occupied part of the
    // row can reach 360 + 8 + 36 = 404.
    columnWidget->setMaximumWidth(kMaxColumnWidth);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    // The time line belongs to the bubble under it: close to it, and away from the one above
    // (the list's gap).
    column->setSpacing(2);
    auto* timeLine = new QHBoxLayout;
    timeLine->setSpacing(4);
    timeLine->addWidget(new GlyphIcon(
        appIcons::clockOutline, 14, [](const ColorScheme& s) { return s.onSurfaceVariant; },
        columnWidget));
    auto* time =
        new ClampedLabel(TextRole::labelSmall, &ColorScheme::onSurfaceVariant, 1, columnWidget);
    time->setObjectName(QStringLiteral("private-message-bubble-time"));
    time->setDisplayText(message.sentAt().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    timeLine->addWidget(time, 0, Qt::AlignVCenter);
    m_copy = new QToolButton(columnWidget);
    m_copy->setObjectName(QStringLiteral("private-message-bubble-copy"));
    m_copy->setToolTip(QStringLiteral("复制消息"));
    m_copy->setAutoRaise(true);
    m_copy->setIcon(appIcons::icon(appIcons::contentCopy, scheme.onSurfaceVariant, 14));
    m_copy->setIconSize(QSize(14, 14));
    m_copy->setFixedSize(kCopyButtonSize, kCopyButtonSize);
    connect(m_copy, &QToolButton::clicked, this, [this] { Q_EMIT copyRequested(m_message); });
    timeLine->addWidget(m_copy);
    if (m_mine) {
        // The stretch goes in front of the items already added and pushes them to the right edge,
        // over an own bubble. In the other branch it follows them and keeps them left.
        timeLine->insertStretch(0, 1);
    } else {
        timeLine->addStretch(1);
    }
    column->addLayout(timeLine);

    auto* frame = new Frame(m_mine, columnWidget);
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(14, 10, 14, 10);
    // This has to stay the counterpart of the colour Frame fills with: onPrimaryContainer on
    // primaryContainer, onSurface on surfaceContainerHigh. Changing one without the other can make
    // the text hard to read.
    const QColor ink = m_mine ? scheme.onPrimaryContainer : scheme.onSurface;
    m_body = new PrivateMessageBody(loader, settings, message, ink,
                                    m_mine ? PrivateMessageCardAttachmentTone::mine
                                           : PrivateMessageCardAttachmentTone::other,
                                    frame);
    connect(m_body, &PrivateMessageBody::linkTapped, this, &PrivateMessageBubble::linkTapped);
    connect(m_body, &PrivateMessageBody::openPhotoGalleryRequested, this,
            &PrivateMessageBubble::openPhotoGalleryRequested);
    inside->addWidget(m_body);
    column->addWidget(frame);

    // Bottom alignment keeps the avatar beside the bubble's lower end, where the small corner is,
    // however tall the message grows.
    const Qt::Alignment bottom = Qt::AlignBottom;
    if (m_mine) {
        // The stretch takes the spare width on the side away from the avatar. The column has
        // stretch 0, so it does not compete for that space.
        row->addStretch(1);
        row->addWidget(columnWidget, 0, bottom);
        row->addWidget(m_avatar, 0, bottom);
    } else {
        row->addWidget(m_avatar, 0, bottom);
        row->addWidget(columnWidget, 0, bottom);
        row->addStretch(1);
    }
}
