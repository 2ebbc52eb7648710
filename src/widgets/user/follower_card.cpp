#include "widgets/user/follower_card.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "utils/single_line_text.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/labeled_divider.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/round_avatar.h"
#include "widgets/user/user_page_icons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kRadius = 20;

class FollowerChevron final : public QWidget {
public:
    explicit FollowerChevron(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(20, 20);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        appIcons::paint(painter, QRectF(rect()), appIcons::chevronRight,
                        PelorandThemeContext::colorScheme(this).onSurfaceVariant, 20);
    }
};

PillBadge* chip(const QString& text, appIcons::Glyph glyph, bool mutual)
{
    PillBadge::Look look;
    look.glyph = glyph;
    look.role = TextRole::labelSmall;
    look.iconSize = 13;
    look.paddingX = 8;
    look.paddingY = 3;
    if (mutual) {
        look.fill = &ColorScheme::tertiaryContainer;
        look.ink = &ColorScheme::onTertiaryContainer;
    }
    return new PillBadge(text, look);
}

} // namespace

FollowerCard::FollowerCard(const SingleFollower& follower, const QString& sectionLabel,
                           ImageLoader* images, QWidget* parent)
    : TappableCard(parent)
    , m_follower(follower)
    , m_card(new QWidget)
{
    setObjectName(QStringLiteral("follower-card-") + QString::number(follower.id));
    const QString name = text::singleLine(follower.username);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (!sectionLabel.isEmpty()) {
        m_divider = new LabeledDivider(sectionLabel, &ColorScheme::primary, true, this);
        m_divider->setFixedHeight(32);
        m_divider->setContentsMargins(0, 0, 0, 8);
        m_divider->setObjectName(QStringLiteral("follower-section-") + sectionLabel);
        outer->addWidget(m_divider);
    }
    m_card->setAttribute(Qt::WA_TransparentForMouseEvents);
    outer->addWidget(m_card);

    const QString header = text::singleLine(follower.header).trimmed();
    auto* avatar = new RoundAvatar(images, QUrl(header), kAvatarSize, 0);
    avatar->setObjectName(QStringLiteral("follower-avatar"));

    auto* nameLabel = new ClampedLabel(TextRole::titleMedium, &ColorScheme::onSurface, 1);
    nameLabel->setObjectName(QStringLiteral("follower-name"));
    nameLabel->setWeight(QFont::Bold);
    nameLabel->setDisplayText(name);
    PillBadge::Look timeLook;
    timeLook.role = TextRole::labelSmall;
    timeLook.paddingX = 8;
    timeLook.paddingY = 2;
    timeLook.fill = &ColorScheme::secondaryContainer;
    timeLook.ink = &ColorScheme::onSecondaryContainer;
    auto* time = new PillBadge(text::singleLine(follower.relativeFollowTimeLabel()), timeLook);
    time->setObjectName(QStringLiteral("follower-time"));
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(nameLabel, 1);
    top->addWidget(time);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    auto* fans = chip(QStringLiteral("粉丝 ") + QString::number(follower.fansNum),
                      userPageIcons::accountGroup, false);
    fans->setObjectName(QStringLiteral("follower-fans"));
    chips->addWidget(fans);
    if (follower.isMutual()) {
        auto* mutual = chip(QStringLiteral("互相关注"), userPageIcons::swapHorizontal, true);
        mutual->setObjectName(QStringLiteral("follower-mutual"));
        chips->addWidget(mutual);
    }
    chips->addStretch(1);

    auto* when = new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 1);
    when->setObjectName(QStringLiteral("follower-follow-time"));
    when->setDisplayText(QStringLiteral("关注时间 ") + follower.exactFollowTimeLabel());

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addLayout(top);
    texts->addLayout(chips);
    texts->addWidget(when);

    auto* row = new QHBoxLayout(m_card);
    row->setContentsMargins(16, 14, 12, 14);
    row->setSpacing(14);
    row->addWidget(avatar, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addWidget(new FollowerChevron(nullptr), 0, Qt::AlignVCenter);
}

QRect FollowerCard::cardRect() const
{
    return m_card->geometry();
}

void FollowerCard::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.setBrush(scheme.surfaceContainerLow);
    painter.drawRoundedRect(box, kRadius, kRadius);
    const double layer = stateLayer::opacity(isPressed(), isHovered());
    if (layer > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(scheme.onSurface, layer));
        painter.drawRoundedRect(box, kRadius, kRadius);
    }
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, QRectF(cardRect()), kRadius, scheme.primary);
    }
}
