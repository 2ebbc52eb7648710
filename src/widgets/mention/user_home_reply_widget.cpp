#include "widgets/mention/user_home_reply_widget.h"

#include "theme/pelorand_theme_context.h"
#include "utils/local_time_text.h"
#include "utils/remove_string_tag_suffix.h"
#include "utils/single_line_text.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/rounded_cover_image.h"
#include "widgets/mention/mention_card_parts.h"
#include "widgets/mention/mention_expandable_text_section.h"
#include "widgets/mention/user_home_media_strip.h"
#include "widgets/thread/author_avatar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Replies are shown in full; a forum reply is far shorter than this.
constexpr int kContentLines = 400;

int clampedSize(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, 100000));
}

} // namespace

UserHomeReplyWidget::UserHomeReplyWidget(const UserHomeReply& reply, bool isQuote,
                                         ImageLoader* images, QWidget* parent)
    : TappableCard(parent)
    , m_reply(reply)
    , m_isQuote(isQuote)
{
    setObjectName(isQuote ? QStringLiteral("user-home-quote-%1").arg(reply.pid)
                          : QStringLiteral("user-home-reply-%1").arg(reply.pid));
    if (!isQuote) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(isQuote ? 16 : 16, 14, 16, 14);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new AuthorAvatar(images, RoundedCoverImage::webAddress(reply.header), this),
                      0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* name = new ClampedLabel(TextRole::titleSmall, &ColorScheme::onSurface, 1, this);
    name->setObjectName(QStringLiteral("user-home-reply-name"));
    name->setWeight(QFont::Bold);
    name->setDisplayText(text::singleLine(reply.username));
    lines->addWidget(name);
    auto* time = new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 1, this);
    time->setObjectName(QStringLiteral("user-home-reply-time"));
    time->setDisplayText(timeLine(reply));
    lines->addWidget(time);
    header->addLayout(lines, 1);
    column->addLayout(header);

    if (showsWarning(reply)) {
        auto* warning =
            new MentionUnavailableBanner(QStringLiteral("该回复当前可能无法查看"), this);
        warning->setObjectName(QStringLiteral("user-home-reply-warning"));
        column->addWidget(warning);
    }
    const QColor cardColor = PelorandThemeContext::colorScheme(this).surfaceContainerLow;
    const QString shown = RemoveStringTagSuffix::removeSuffixTag(reply.content);
    auto* content =
        new MentionExpandableTextSection(shown, kContentLines, TextRole::bodyLarge, 1.5,
                                         MentionExpandableTextStyle::fade, cardColor, this);
    content->setObjectName(QStringLiteral("user-home-reply-content"));
    content->setAccessibleName(shown);
    column->addWidget(content);

    if (reply.videoInfo || !reply.picInfos.isEmpty()) {
        std::optional<UserHomeMediaStrip::Video> video;
        if (reply.videoInfo) {
            video = UserHomeMediaStrip::Video{RoundedCoverImage::webAddress(reply.videoInfo->img),
                                              clampedSize(reply.videoInfo->width),
                                              clampedSize(reply.videoInfo->height)};
        }
        QList<UserHomeMediaStrip::Picture> pictures;
        QStringList urls;
        for (const ReplyPicInfo& pic : reply.picInfos) {
            pictures.append({RoundedCoverImage::webAddress(pic.url), clampedSize(pic.width),
                             clampedSize(pic.height)});
            urls.append(pic.url);
        }
        m_media = new UserHomeMediaStrip(images, video, pictures, this);
        connect(m_media, &UserHomeMediaStrip::pictureTapped, this, [this, urls](int index) {
            QVariantList tags;
            for (const QString& url : urls) {
                tags.append(url);
            }
            Q_EMIT openPhotoGalleryRequested(urls, index, tags);
        });
        column->addWidget(m_media);
    }
    if (isQuote) {
        return;
    }
    if (reply.quoteInfo) {
        auto* quote = new UserHomeReplyWidget(*reply.quoteInfo, true, images, this);
        connect(quote, &UserHomeReplyWidget::openPhotoGalleryRequested, this,
                &UserHomeReplyWidget::openPhotoGalleryRequested);
        column->addWidget(quote);
    }
    m_source = new MentionThreadSource(reply.title, this);
    m_source->setObjectName(QStringLiteral("user-home-reply-thread"));
    column->addWidget(m_source);
    PillBadge::Look look;
    look.glyph = appIcons::lightbulbOutline;
    look.role = TextRole::labelMedium;
    look.paddingX = 10;
    look.paddingY = 4;
    auto* lights = new PillBadge(QString::number(reply.lightCount), look, this);
    lights->setObjectName(QStringLiteral("user-home-reply-lights"));
    column->addWidget(lights, 0, Qt::AlignRight);
}

void UserHomeReplyWidget::setThreadTitle(const QString& title)
{
    if (m_source && title != m_reply.title) {
        m_reply.title = title;
        m_source->setTitle(title);
    }
}

bool UserHomeReplyWidget::showsWarning(const UserHomeReply& reply)
{
    const Json& status = json::member(reply.attrMap, "audit_status");
    return !(status.is_number() && status == 1);
}

QString UserHomeReplyWidget::timeLine(const UserHomeReply& reply)
{
    return text::localTimeText(reply.createTime(), reply.formatTime);
}

void UserHomeReplyWidget::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (m_isQuote) {
        QColor tint = scheme.tertiaryContainer;
        tint.setAlphaF(0.45);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        painter.setBrush(scheme.tertiary);
        painter.drawRoundedRect(QRectF(0, 0, 4, height()), 2, 2);
        return;
    }
    QColor fill = scheme.surfaceContainerLow;
    if (isPressed()) {
        fill = scheme.surfaceContainerHigh;
    } else if (isHovered()) {
        fill = scheme.surfaceContainer;
    }
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    if (hasKeyboardFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(scheme.primary, 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
}

void UserHomeReplyWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_isQuote) {
        event->ignore();
        return;
    }
    TappableCard::mousePressEvent(event);
}

void UserHomeReplyWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_isQuote) {
        event->ignore();
        return;
    }
    TappableCard::mouseReleaseEvent(event);
}

void UserHomeReplyWidget::keyPressEvent(QKeyEvent* event)
{
    if (m_isQuote) {
        QWidget::keyPressEvent(event);
        return;
    }
    TappableCard::keyPressEvent(event);
}
