/*
 * Presents one user's profile as a card: avatar, nickname, chips, statistics and two action
 * buttons. All contents are filled in once, in the constructor, from a UserHome that is also
 * copied into m_home for the signals sent later. After that only the arrangement changes:
 * resizeEvent() watches for the width crossing wideFrom and applyWidth() then switches between
 * avatar beside the summary and avatar above it. m_wide remembers which of the two is in force.
 */
#include "widgets/user/user_home_info_widget.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/single_line_text.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/rounded_cover_image.h"
#include "widgets/common/theme_hook.h"
#include "widgets/user/user_home_action_row.h"
#include "widgets/user/user_home_stats_grid.h"
#include "widgets/user/user_page_icons.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

namespace {

// The chip has no parent yet; the layout it is added to provides one.
PillBadge* infoChip(const QString& text, const QString& name)
{
    PillBadge::Look look;
    look.fill = &ColorScheme::secondaryContainer;
    look.ink = &ColorScheme::onSecondaryContainer;
    look.role = TextRole::labelMedium;
    look.paddingX = 10;
    look.paddingY = 4;
    auto* chip = new PillBadge(text, look);
    chip->setObjectName(name);
    return chip;
}

QPushButton* userHomeActionButton(const QString& text, const QString& name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // The row gives it its height.
    return button;
}

} // namespace

// m_message is created in the initialiser list, but m_follow stays null until the follow state is
// known further down. Both buttons are without a parent until the action row takes them.
UserHomeInfoWidget::UserHomeInfoWidget(const UserHome& home, ImageLoader* images, QWidget* parent)
    : QWidget(parent)
    , m_home(home)
    , m_outer(new QBoxLayout(QBoxLayout::LeftToRight, this))
    , m_summary(new QBoxLayout(QBoxLayout::TopToBottom))
    , m_avatar(new RoundedCoverImage(images, RoundedCoverImage::webAddress(home.header),
                                     userPageIcons::accountCircle, this))
    , m_nickname(new ClampedLabel(TextRole::titleLarge, &ColorScheme::onSurface, 2, this))
    , m_grid(new UserHomeStatsGrid(this))
    , m_follow(nullptr)
    , m_message(
          userHomeActionButton(QStringLiteral("私信"), QStringLiteral("user-home-message-button")))
{
    setObjectName(QStringLiteral("user-home-info-card"));
    m_outer->setContentsMargins(20, 20, 20, 20);
    m_outer->setSpacing(20);
    m_summary->setSpacing(12);

    m_avatar->setObjectName(QStringLiteral("user-home-avatar"));
    m_avatar->setRadius(20);
    m_avatar->setFallbackSize(48);
    // Only an avatar with a usable web address can be tapped, so the gallery is not asked to open
    // an empty one.
    m_avatar->setTappable(!RoundedCoverImage::webAddress(home.header).isEmpty());
    m_avatar->setAccessibleName(QStringLiteral("头像"));
    // The handler runs long after the constructor, so it reads the copy in m_home and not the home
    // argument, which may be gone by then.
    connect(m_avatar, &RoundedCoverImage::tapped, this, [this] {
        // One picture, opened at index 0, with a tag built from the user's puid.
        Q_EMIT openPhotoGalleryRequested({m_home.header}, 0,
                                         {QStringLiteral("user_avatar_%1").arg(m_home.puid)});
    });

    m_nickname->setObjectName(QStringLiteral("user-home-nickname"));
    m_nickname->setWeight(QFont::Bold);
    m_nickname->setDisplayText(text::singleLine(home.nickname));

    auto* chips = new QWidget(this);
    auto* chipFlow = new FlowLayout(chips, 8, 8);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    chipFlow->addWidget(
        infoChip(text::singleLine(home.bbsUserLevelDesc), QStringLiteral("user-home-level")));
    chipFlow->addWidget(infoChip(QStringLiteral("IP属地：") + text::singleLine(home.location),
                                 QStringLiteral("user-home-location")));
    chipFlow->addWidget(infoChip(QString::number(home.reputation) + QStringLiteral("声望"),
                                 QStringLiteral("user-home-reputation")));

    m_grid->setObjectName(QStringLiteral("user-home-stats"));
    m_grid->addTile(QString::number(home.beLightCount), QStringLiteral("回复被点亮"),
                    QStringLiteral("user-home-stat-lights"));
    m_grid->addTile(QString::number(home.beRecommendCount), QStringLiteral("主贴被推荐"),
                    QStringLiteral("user-home-stat-recommends"));
    m_grid->addTile(QString::number(home.followCount), QStringLiteral("关注"),
                    QStringLiteral("user-home-stat-follows"));
    m_grid->addTile(QString::number(home.beFollowCount), QStringLiteral("粉丝"),
                    QStringLiteral("user-home-stat-followers"));

    // Worked out once; the label, the variant and the icon below all depend on it, so they have to
    // agree on the same state.
    const FollowButton state = followButtonFor(home);
    m_follow = userHomeActionButton(state == FollowButton::following ? QStringLiteral("已关注")
                                                                     : QStringLiteral("关注"),
                                    QStringLiteral("user-home-follow-button"));
    // On the user's own page the button stays visible but disabled, with the label and colours of
    // a user not followed.
    m_follow->setEnabled(state != FollowButton::disabledSelf);
    setButtonVariant(m_follow, state == FollowButton::following ? ButtonVariant::tonal
                                                                : ButtonVariant::filled);
    setButtonVariant(m_message, ButtonVariant::outlined);
    // The forum's follow is not offered: pressing the button changes nothing.
    followTheme(this, [this, state] {
        // The icons are made with a fixed colour, so they are made again here from the scheme in
        // force. Each colour pairs with its button's variant: onSecondaryContainer for tonal,
        // onPrimary for filled, primary for outlined.
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        m_follow->setIcon(appIcons::icon(
            state == FollowButton::following ? appIcons::check : userPageIcons::accountPlus,
            state == FollowButton::following ? scheme.onSecondaryContainer : scheme.onPrimary));
        m_message->setIcon(appIcons::icon(appIcons::emailOutline, scheme.primary));
    });
    connect(m_message, &QPushButton::clicked, this, [this] {
        // Passes the nickname as received, not the single-line form shown on the card.
        Q_EMIT privateMessageRequested(m_home.puid, m_home.nickname, m_home.header);
    });
    m_actions = new UserHomeActionRow(m_follow, m_message, this);
    m_actions->setObjectName(QStringLiteral("user-home-actions"));

    m_summary->addWidget(m_nickname);
    m_summary->addWidget(chips);
    m_summary->addWidget(m_grid);
    m_summary->addWidget(m_actions);
    m_outer->addWidget(m_avatar, 0, Qt::AlignTop);
    m_outer->addLayout(m_summary, 1);
    // Gives the avatar its first size and sets m_wide. It has to follow the addWidget() calls,
    // because setAlignment() works only on a widget that is already in the layout. A card that
    // starts out narrow is corrected by its first resize event.
    applyWidth(wideFrom);
}

// Either sign of the user's own page wins over the follow status, so a profile marked isSelf is
// disabled even if its status says following. Every status other than self and following counts as
// not followed.
UserHomeInfoWidget::FollowButton UserHomeInfoWidget::followButtonFor(const UserHome& home)
{
    if (home.isSelf || home.followStatus == FollowStatus::self) {
        return FollowButton::disabledSelf;
    }
    return home.followStatus == FollowStatus::following ? FollowButton::following
                                                        : FollowButton::notFollowed;
}

int UserHomeInfoWidget::avatarSize() const
{
    return m_wide ? wideAvatar : narrowAvatar;
}

// m_wide must be set first, since avatarSize() reads it. The alignment changes with the direction:
// at the top when the avatar stands beside the summary, centred when it stands above it.
void UserHomeInfoWidget::applyWidth(int width)
{
    m_wide = width >= wideFrom;
    const int size = avatarSize();
    m_avatar->setFixedSize(size, size);
    m_outer->setDirection(m_wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_outer->setAlignment(m_avatar, m_wide ? Qt::AlignTop : Qt::AlignHCenter);
}

void UserHomeInfoWidget::resizeEvent(QResizeEvent* event)
{
    // Acts only when the threshold is crossed, so ordinary resizing does not touch the avatar's
    // size or the layout's direction.
    if ((event->size().width() >= wideFrom) != m_wide) {
        applyWidth(event->size().width());
    }
    QWidget::resizeEvent(event);
}

void UserHomeInfoWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.setBrush(scheme.surfaceContainerLow);
    // The half pixel inset keeps the 1 px outline sharp and inside the card.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
}
