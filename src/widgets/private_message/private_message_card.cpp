/*
 * Builds a conversation's entry from a copy of its data and paints the card behind it. The
 * constructor turns the numeric flags into booleans and lets them choose the badges, the glyphs,
 * the preview's tint and its weight; nothing here updates them afterwards, so changed data needs a
 * new card. The small painted helpers look their colours up at each paint instead of storing them.
 * Badges are found again through the widget tree: their object names are what badgeNames()
 * reports.
 */
#include "widgets/private_message/private_message_card.h"

#include "models/private_message/private_message_detail_utils.h"
#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "utils/single_line_text.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/glyph_icon.h"
#include "widgets/common/rounded_box_fill.h"
#include "widgets/common/rounded_cover_image.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kAvatarSize = 48;

// A 28 by 18 pill with a 12 point icon.
class StatusIconBadge final : public QWidget {
public:
    // The colours are passed as pointers to members of ColorScheme, not as colours, so that each
    // paint can pick them from the scheme then in force.
    StatusIconBadge(appIcons::Glyph glyph, QColor ColorScheme::*fill, QColor ColorScheme::*ink,
                    QWidget* parent)
        : QWidget(parent)
        , m_glyph(glyph)
        , m_fill(fill)
        , m_ink(ink)
    {
        setFixedSize(28, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.*m_fill);
        // A radius of 9 is half the height of 18, which makes the ends full half circles. Changing
        // the height means changing the radius with it.
        painter.drawRoundedRect(QRectF(rect()), 9, 9);
        appIcons::paint(painter, rect(), m_glyph, scheme.*m_ink, 12);
    }

private:
    appIcons::Glyph m_glyph;
    QColor ColorScheme::*m_fill;
    QColor ColorScheme::*m_ink;
};

// The box of the preview, tinted by whether the conversation is unread.
class PreviewBox final : public QWidget {
public:
    PreviewBox(bool unread, QWidget* parent)
        : QWidget(parent)
        , m_unread(unread)
    {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Both tints are translucent, so the card's own fill shows through, including the darker
        // or lighter one it takes while pressed.
        painter.setBrush(m_unread ? withAlpha(scheme.primaryContainer, 0.45)
                                  : withAlpha(scheme.surfaceContainerHighest, 0.75));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    bool m_unread;
};

} // namespace

// The badge container is made in the initialiser list, with the card as its first parent, because
// the member is filled and placed further down. Adding it to the left column's layout later moves
// it under that column's widget.
PrivateMessageCard::PrivateMessageCard(const PrivateMessagePeek& conversation, ImageLoader* loader,
                                       QWidget* parent)
    : TappableCard(parent)
    , m_conversation(conversation)
    , m_badges(new QWidget(this))
{
    setObjectName(QStringLiteral("private-message-card-%1").arg(conversation.sid));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Any value but 0 counts as set, so an unread value of 3 gives the same card as 1.
    const bool system = conversation.isSystem != 0;
    const bool unread = conversation.unread != 0;

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 14, 12);
    row->setSpacing(8);

    auto* left = new QWidget(this);
    // The fixed width starts the right column at the same place in each card: 12 margin + 60 + 8
    // spacing = 80 from the left edge. The 48 avatar, centred, has 6 on either side.
    left->setFixedWidth(60);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(6);
    // Without a picture address an empty URL is passed, and the glyph beside it, chosen by the
    // kind of conversation, is there for that case.
    auto* avatar = new RoundedCoverImage(
        loader, conversation.avatarUrl().value_or(QUrl()),
        system ? appIcons::informationOutline : appIcons::accountOutline, left);
    avatar->setObjectName(QStringLiteral("private-message-card-avatar"));
    avatar->setFixedSize(kAvatarSize, kAvatarSize);
    avatar->setRadius(12);
    leftColumn->addWidget(avatar, 0, Qt::AlignHCenter);
    auto* badgeRow = new QHBoxLayout(m_badges);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->setSpacing(2);
    // Each badge must be a direct child of m_badges and carry its name, since badgeNames() looks
    // for exactly that. A badge put inside another widget would drop out of the list.
    const auto addBadge = [this, badgeRow](const QString& name, appIcons::Glyph glyph,
                                           QColor ColorScheme::*fill, QColor ColorScheme::*ink) {
        auto* badge = new StatusIconBadge(glyph, fill, ink, m_badges);
        badge->setObjectName(name);
        badgeRow->addWidget(badge);
    };
    // The order of these three tests is the order of the badges on screen and of their names: an
    // unread, blocked conversation gives unread, then blocked.
    if (unread) {
        addBadge(QStringLiteral("private-message-badge-unread"), appIcons::email,
                 &ColorScheme::errorContainer, &ColorScheme::onErrorContainer);
    }
    if (system) {
        addBadge(QStringLiteral("private-message-badge-system"), appIcons::checkCircle,
                 &ColorScheme::secondaryContainer, &ColorScheme::onSecondaryContainer);
    }
    if (conversation.isBlock != 0) {
        addBadge(QStringLiteral("private-message-badge-blocked"), appIcons::close,
                 &ColorScheme::surfaceContainerHighest, &ColorScheme::onSurfaceVariant);
    }
    // Shown with the card: showing it now would polish it ahead of the card.
    if (badgeRow->count() == 0) {
        // A layout skips hidden widgets, so a card without badges has no empty row, nor the 6
        // spacing before it, under the avatar.
        m_badges->hide();
    }
    leftColumn->addWidget(m_badges, 0, Qt::AlignHCenter);
    // The spare height collects here, which keeps the avatar and badges at the top when the text
    // beside them is taller.
    leftColumn->addStretch(1);
    row->addWidget(left);

    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    auto* name = new ClampedLabel(TextRole::titleSmall, &ColorScheme::onSurface, 1, this);
    name->setObjectName(QStringLiteral("private-message-card-name"));
    name->setWeight(QFont::Bold);
    name->setDisplayText(text::singleLine(conversation.nickName));
    // Only the name stretches. The icon and the time keep their own widths and end up at the right
    // edge, and a long name gives way first.
    nameRow->addWidget(name, 1);
    // Without a certification address no icon widget is made, so the name row keeps no gap for it.
    if (const auto cert = conversation.certIconUrl()) {
        auto* icon = new RoundedCoverImage(loader, *cert, 0, this);
        icon->setObjectName(QStringLiteral("private-message-card-cert"));
        icon->setFixedSize(16, 16);
        icon->setRadius(0);
        nameRow->addWidget(icon);
    }
    auto* time = new ClampedLabel(TextRole::labelSmall, &ColorScheme::onSurfaceVariant, 1, this);
    time->setObjectName(QStringLiteral("private-message-card-time"));
    time->setDisplayText(
        conversation.lastMessageTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    nameRow->addWidget(time);
    right->addLayout(nameRow);

    auto* preview = new PreviewBox(unread, this);
    preview->setObjectName(QStringLiteral("private-message-card-preview-box"));
    auto* previewRow = new QHBoxLayout(preview);
    previewRow->setContentsMargins(10, 8, 10, 8);
    previewRow->setSpacing(8);
    // Top alignment holds the glyph at the first line of the preview, which can run to three
    // lines; otherwise it would be centred against the whole text.
    previewRow->addWidget(
        new GlyphIcon(
            system ? appIcons::volumeHigh : appIcons::chatOutline, 16,
            [unread](const ColorScheme& s) { return unread ? s.primary : s.onSurfaceVariant; },
            preview),
        0, Qt::AlignTop);
    auto* text = new ClampedLabel(TextRole::bodyMedium, &ColorScheme::onSurface, 3, preview);
    text->setObjectName(QStringLiteral("private-message-card-preview"));
    text->setWeight(unread ? QFont::DemiBold : QFont::Normal);
    text->setDisplayText(privateMessageDetailUtils::sanitizedPreview(conversation));
    previewRow->addWidget(text, 1);
    right->addWidget(preview);
    row->addLayout(right, 1);
}

QStringList PrivateMessageCard::badgeNames() const
{
    QStringList names;
    // Only widgets are searched, so the layout, which is also a child object of m_badges, is not
    // among the results. A card without badges gives an empty list.
    for (QWidget* child : m_badges->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        names.append(child->objectName());
    }
    return names;
}

// Paints the whole background itself without calling the base class: first the fill for the
// pressed state, then, with keyboard focus, a ring over it. The child widgets are drawn
// afterwards, on top of both.
void PrivateMessageCard::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = scheme.surfaceContainerHigh;
    if (isPressed()) {
        fill = scheme.surfaceContainerHighest;
    }
    fillRoundedBox(painter, rect(), uniformRadii(14), fill);
    if (hasKeyboardFocus()) {
        // Without clearing the brush, drawing the ring could also fill its inside and cover the
        // background.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(scheme.primary, 2));
        // A pen 2 wide is centred on its path, so the path is moved in by 1 on each side. The
        // ring's outer edge then meets the widget's edge instead of being cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }
}
