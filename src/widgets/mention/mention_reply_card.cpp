/*
 * Builds a card for one reply in the constructor, from the header down to the thread line. The
 * note, the pictures and the quote are added only when the reply calls for them. Picture taps are
 * translated from positions in the strip to positions in m_galleryUrls, which leaves out pictures
 * without an address, and go out as a gallery request.
 */
#include "widgets/mention/mention_reply_card.h"

#include "models/mention/mention_texts.h"
#include "theme/pelorand_theme_context.h"
#include "utils/single_line_text.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/image_strip.h"
#include "widgets/mention/mention_expandable_text_section.h"
#include "widgets/thread/author_avatar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

MentionReplyCard::MentionReplyCard(const MentionReply& reply, ImageLoader* loader, QWidget* parent)
    : MentionCardShell(parent)
    , m_reply(reply)
{
    setObjectName(QStringLiteral("mention-reply-card-%1").arg(reply.id));
    // Passed to both texts and to the picture strip, so that their fades end in the colour of the
    // card.
    const QColor cardColor = PelorandThemeContext::colorScheme(this).surfaceContainerLow;
    QVBoxLayout* column = this->column();

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* avatar = new AuthorAvatar(loader, reply.avatarUrl().value_or(QUrl()), this);
    avatar->setObjectName(QStringLiteral("mention-reply-avatar"));
    header->addWidget(avatar, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    auto* name = new ClampedLabel(TextRole::titleSmall, &ColorScheme::onSurface, 1, this);
    name->setObjectName(QStringLiteral("mention-reply-name"));
    name->setWeight(QFont::Bold);
    name->setDisplayText(text::singleLine(reply.username));
    // The badge follows the name (cut short when the row is too narrow), not the row's end.
    nameRow->addWidget(name);
    if (const auto label = mentionText::threaderLabel(reply)) {
        nameRow->addWidget(makeMentionThreaderBadge(*label, this));
    }
    // Takes up the spare width, which keeps the badge next to a short name.
    nameRow->addStretch(1);
    lines->addLayout(nameRow);
    auto* time = new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 1, this);
    time->setObjectName(QStringLiteral("mention-reply-time"));
    time->setDisplayText(mentionText::replyTimeText(reply));
    lines->addWidget(time);
    header->addLayout(lines, 1);
    column->addLayout(header);

    if (mentionText::replyNotDisplayed(reply)) {
        column->addWidget(
            new MentionUnavailableBanner(QStringLiteral("该回复当前可能无法查看"), this));
    }
    m_content = new MentionExpandableTextSection(reply.postContent, 4, TextRole::bodyLarge, 1.5,
                                                 MentionExpandableTextStyle::fade, cardColor, this);
    column->addWidget(m_content);

    if (!reply.pics.isEmpty()) {
        QList<QUrl> sources;
        QList<int> galleryIndex;
        // The strip gets a tile for each picture, even one without an address, while the gallery
        // gets only those with one. For three pictures where the second has none, galleryIndex is
        // 0, -1, 1 and the gallery holds two URLs, so a tap on the third tile opens gallery index
        // 1.
        for (const ReplyPic& pic : reply.pics) {
            const QUrl url = pic.url().value_or(QUrl());
            sources.append(url);
            // Must be taken before the append below: the size at this point is the index the URL
            // is about to get.
            galleryIndex.append(url.isEmpty() ? -1 : int(m_galleryUrls.size()));
            if (!url.isEmpty()) {
                m_galleryUrls.append(url.toString());
            }
        }
        m_pictures = new ImageStrip(loader, sources, {160, 0.72, 120, 180, 6, 10}, this);
        m_pictures->setObjectName(QStringLiteral("mention-reply-pictures"));
        m_pictures->setFadeColor(cardColor);
        // galleryIndex is local to the constructor, so the lambda keeps a copy; m_galleryUrls is a
        // member and lives as long as the card.
        connect(m_pictures, &ImageStrip::tileTapped, this, [this, galleryIndex](int index) {
            // Tiles without an address give -1, and so does an index out of range, and no request
            // is sent.
            const int at = galleryIndex.value(index, -1);
            if (at >= 0) {
                Q_EMIT openPhotoGalleryRequested(m_galleryUrls, at);
            }
        });
        column->addWidget(m_pictures);
    }
    // The quote closes to three lines, one fewer than the reply. It has no member of its own;
    // content() gives the reply's text only.
    if (!reply.quoteContent.isEmpty()) {
        auto* block = new MentionQuoteBlock(this);
        block->column()->addWidget(new MentionExpandableTextSection(
            mentionText::sanitizeQuoteContent(reply.quoteContent), 3, TextRole::bodyMedium, 1.0,
            MentionExpandableTextStyle::fade, cardColor, block));
        column->addWidget(block);
    }
    column->addWidget(new MentionThreadSource(reply.threadTitle, this));
}
