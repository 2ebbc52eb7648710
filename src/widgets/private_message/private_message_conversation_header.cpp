/*
 * Shows who a conversation is with, how many messages it has and which badges apply. setValues is
 * the one way in: it stores the new values, refreshes both texts, and replaces the picture or the
 * badges only when a value they depend on differs. The rebuild methods and metaText read the
 * stored values, not arguments, so the values have to be stored before any of them runs. Clicks on
 * the back button and taps on the picture are passed on as signals.
 */
#include "widgets/private_message/private_message_conversation_header.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "utils/single_line_text.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/rounded_cover_image.h"
#include "widgets/common/tonal_icon_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kAvatarSize = 44;

// The colours are passed as pointers to ColorScheme members, so no scheme has to be read here.
PillBadge* headerBadge(const QString& label, appIcons::Glyph glyph, QColor ColorScheme::*fill,
                       QColor ColorScheme::*ink, QWidget* parent)
{
    PillBadge::Look look;
    look.fill = fill;
    look.ink = ink;
    look.glyph = glyph;
    look.iconSize = 14;
    look.weight = QFont::Bold;
    look.paddingY = 4;
    auto* badge = new PillBadge(label, look, parent);
    return badge;
}

} // namespace

PrivateMessageConversationHeader::PrivateMessageConversationHeader(ImageLoader* loader,
                                                                   QWidget* parent)
    : QWidget(parent)
    , m_loader(loader)
    , m_back(new TonalIconButton(appIcons::arrowLeft, this))
    , m_avatarSlot(new QWidget(this))
    , m_title(new ClampedLabel(TextRole::titleMedium, &ColorScheme::onSurface, 1, this))
    , m_meta(new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 1, this))
    , m_badges(new QWidget(this))
    , m_badgeLayout(new FlowLayout(m_badges, 8, 8))
{
    setObjectName(QStringLiteral("private-message-header"));
    m_back->setObjectName(QStringLiteral("private-message-header-back"));
    m_back->setToolTip(QStringLiteral("返回上一层"));
    m_back->setFixedSize(40, 40);
    connect(m_back, &TonalIconButton::clicked, this,
            &PrivateMessageConversationHeader::backRequested);
    // The slot keeps its size and its place in the row while the picture inside it is deleted and
    // made anew.
    m_avatarSlot->setFixedSize(kAvatarSize, kAvatarSize);
    auto* slotLayout = new QVBoxLayout(m_avatarSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_title->setObjectName(QStringLiteral("private-message-header-title"));
    m_title->setWeight(QFont::ExtraBold);
    m_meta->setObjectName(QStringLiteral("private-message-header-meta"));
    m_badges->setObjectName(QStringLiteral("private-message-header-badges"));
    m_badgeLayout->setContentsMargins(0, 0, 0, 0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(m_back);
    row->addWidget(m_avatarSlot);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_meta);
    row->addLayout(texts, 1);
    // The height is fixed: what it holds stands in the middle, with as much room above as
    // below.
    column->addStretch(1);
    column->addLayout(row);
    column->addWidget(m_badges);
    column->addStretch(1);
    // A hidden widget takes neither room nor spacing in the column, so without badges the row
    // alone is centred.
    m_badges->hide();
}

// Loading hides the count and the interval altogether. Otherwise an interval is added only if it
// is present and above zero: 12 messages with an interval of 30 give "共 12 条消息 · 发信间隔 30s", with
// an interval of 0 just "共 12 条消息".
QString PrivateMessageConversationHeader::metaText() const
{
    if (m_values.loading) {
        return loadingText;
    }
    QString meta =
        QStringLiteral("共 ") + QString::number(m_values.messageCount) + QStringLiteral(" 条消息");
    if (m_values.interval && *m_values.interval > 0) {
        meta +=
            QStringLiteral(" · 发信间隔 ") + QString::number(*m_values.interval) + QLatin1Char('s');
    }
    return meta;
}

// Reads the labels from the layout itself, so the order is that of rebuildBadges: system, unread,
// banned.
QStringList PrivateMessageConversationHeader::badgeLabels() const
{
    QStringList labels;
    for (int i = 0; i < m_badgeLayout->count(); ++i) {
        if (auto* badge = qobject_cast<PillBadge*>(m_badgeLayout->itemAt(i)->widget())) {
            labels.append(badge->text());
        }
    }
    return labels;
}

void PrivateMessageConversationHeader::setValues(
    const privateMessageConversation::HeaderValues& values, double textScale)
{
    // The first call has to build the picture and badges even if its values equal the defaults in
    // m_values, since nothing has been made by then.
    const bool first = !m_hasValues;
    // A copy, not a reference: the next line overwrites m_values, and the comparisons below need
    // the old values.
    const auto previous = m_values;
    m_values = values;
    m_hasValues = true;
    m_title->setDisplayText(text::singleLine(values.title));
    m_meta->setDisplayText(metaText());
    if (first || previous.avatar != values.avatar || previous.isSystem != values.isSystem) {
        rebuildAvatar();
    }
    if (first || previous.isSystem != values.isSystem || previous.unread != values.unread ||
        previous.isBanned != values.isBanned) {
        rebuildBadges();
    }
    // Counts the badges that rebuildBadges shows, one for each flag; a system conversation that is
    // unread but not banned gives 2. A new badge has to be added here, in the comparison above and
    // in rebuildBadges, or the height will not fit the content.
    const int flags = int(values.isSystem) + int(values.unread) + int(values.isBanned);
    m_extent = privateMessageConversation::headerHeight(flags, textScale);
    setFixedHeight(m_extent);
}

void PrivateMessageConversationHeader::rebuildAvatar()
{
    // On the first call the pointer is null and this does nothing. Later it also removes the old
    // picture from the slot's layout and drops its connection.
    delete m_avatar;
    m_avatar = new RoundedCoverImage(
        m_loader, RoundedCoverImage::webAddress(m_values.avatar),
        m_values.isSystem ? appIcons::accountLockOutline : appIcons::chatOutline, m_avatarSlot);
    m_avatar->setObjectName(QStringLiteral("private-message-header-avatar"));
    m_avatar->setFixedSize(kAvatarSize, kAvatarSize);
    // Both sizes scale with the picture: at 44 the radius comes to 13.2 and the fallback size to
    // 24.64.
    m_avatar->setRadius(0.3 * kAvatarSize);
    m_avatar->setFallbackSize(0.56 * kAvatarSize);
    // The picture of a system conversation is neither tappable nor connected, so avatarTapped is
    // not emitted for it.
    if (!m_values.isSystem) {
        m_avatar->setTappable(true);
        connect(m_avatar, &RoundedCoverImage::tapped, this,
                &PrivateMessageConversationHeader::avatarTapped);
    }
    m_avatarSlot->layout()->addWidget(m_avatar);
}

void PrivateMessageConversationHeader::rebuildBadges()
{
    // takeAt hands the item over to the caller, and deleting an item leaves its widget alive, so
    // both are deleted. The widget goes first because it is reached through the item.
    while (QLayoutItem* item = m_badgeLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_values.isSystem) {
        m_badgeLayout->addWidget(headerBadge(QStringLiteral("系统消息"), appIcons::flag,
                                             &ColorScheme::secondaryContainer,
                                             &ColorScheme::onSecondaryContainer, m_badges));
    }
    if (m_values.unread) {
        m_badgeLayout->addWidget(headerBadge(QStringLiteral("未读会话"), appIcons::email,
                                             &ColorScheme::error, &ColorScheme::onError, m_badges));
    }
    if (m_values.isBanned) {
        m_badgeLayout->addWidget(headerBadge(QStringLiteral("当前不可发信"), appIcons::lock,
                                             &ColorScheme::tertiaryContainer,
                                             &ColorScheme::onTertiaryContainer, m_badges));
    }
    m_badges->setVisible(m_badgeLayout->count() > 0);
}

void PrivateMessageConversationHeader::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.fillRect(rect(), scheme.surface);
    painter.setPen(QPen(withAlpha(scheme.outlineVariant, 0.35), 1));
    // Half a pixel up from the bottom edge is the centre of the last pixel row, so the line is not
    // cut off by the widget's edge.
    painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}
