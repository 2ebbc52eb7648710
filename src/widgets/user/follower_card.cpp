/*
 * Shows one follower as a tappable card, with an optional section divider above it inside the same
 * widget. The avatar and the badges are child widgets, while the name, the follow time and the
 * chevron are painted. metrics turns the theme's fonts and the badges' size hints into row
 * heights; sizeHint uses them for the card's height and placeParts for the positions. placeParts
 * stores boxes and elided texts that paintEvent only reads, so it must run after a change of size
 * or font and before the next paint.
 */
#include "widgets/user/follower_card.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "utils/single_line_text.h"
#include "widgets/common/labeled_divider.h"
#include "widgets/common/outlined_card.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/round_avatar.h"
#include "widgets/common/theme_hook.h"
#include "widgets/user/user_page_icons.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStaticText>

#include <algorithm>

namespace {

constexpr double kRadius = 20;
constexpr int kDividerHeight = 32;
// Taken from the divider's 32 px as a bottom margin, not added to them, which leaves 24 px for its
// contents.
constexpr int kDividerGap = 8;
// Inside the card: the padding, the gaps between avatar, texts and chevron, and between the
// text lines.
constexpr int kPadLeft = 16;
constexpr int kPadRight = 12;
constexpr int kPadY = 14;
constexpr int kColumnGap = 14;
constexpr int kLineGap = 6;
constexpr int kTimeGap = 8;
constexpr int kFollowerChipGap = 6;
constexpr int kChevronSize = 20;

// Only the mutual chip sets fill and ink; the other one keeps the defaults of PillBadge::Look.
PillBadge* chip(const QString& text, appIcons::Glyph glyph, bool mutual, QWidget* parent)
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
    return new PillBadge(text, look, parent);
}

} // namespace

// Row heights measured from the current fonts and badges. With rows of 24, 20 and 16 the texts
// need 24 + 6 + 20 + 6 + 16 = 72, and the content is that high unless the avatar is higher.
struct FollowerCard::Metrics {
    QFont nameFont;
    QFont followTimeFont;
    int nameRow = 0;
    int chipRow = 0;
    int followTimeLine = 0;

    int textsHeight() const { return nameRow + kLineGap + chipRow + kLineGap + followTimeLine; }
    int contentHeight() const { return std::max(kAvatarSize, textsHeight()); }
};

FollowerCard::FollowerCard(const SingleFollower& follower, const QString& sectionLabel,
                           ImageLoader* images, QWidget* parent)
    : TappableCard(parent)
    , m_follower(follower)
    , m_name(text::singleLine(follower.username))
    , m_followTime(QStringLiteral("关注时间 ") + follower.exactFollowTimeLabel())
{
    setObjectName(QStringLiteral("follower-card-") + QString::number(follower.id));
    setAccessibleName(m_name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The height comes from sizeHint alone, so a layout may stretch the card sideways but not
    // vertically.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (!sectionLabel.isEmpty()) {
        m_divider = new LabeledDivider(sectionLabel, &ColorScheme::primary, true, this);
        m_divider->setContentsMargins(0, 0, 0, kDividerGap);
        m_divider->setObjectName(QStringLiteral("follower-section-") + sectionLabel);
    }

    const QString header = text::singleLine(follower.header).trimmed();
    m_avatar = new RoundAvatar(images, QUrl(header), kAvatarSize, 0, this);
    m_avatar->setObjectName(QStringLiteral("follower-avatar"));
    // The avatar and the badges let mouse events through, so a press on them reaches the card
    // below.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);

    PillBadge::Look timeLook;
    timeLook.role = TextRole::labelSmall;
    timeLook.paddingX = 8;
    timeLook.paddingY = 2;
    timeLook.fill = &ColorScheme::secondaryContainer;
    timeLook.ink = &ColorScheme::onSecondaryContainer;
    m_time = new PillBadge(text::singleLine(follower.relativeFollowTimeLabel()), timeLook, this);
    m_time->setObjectName(QStringLiteral("follower-time"));
    m_time->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_fans = chip(QStringLiteral("粉丝 ") + QString::number(follower.fansNum),
                  userPageIcons::accountGroup, false, this);
    m_fans->setObjectName(QStringLiteral("follower-fans"));
    m_fans->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The mutual chip is created only for mutual followers, so metrics and placeParts test the
    // pointer before using it.
    if (follower.isMutual()) {
        m_mutual = chip(QStringLiteral("互相关注"), userPageIcons::swapHorizontal, true, this);
        m_mutual->setObjectName(QStringLiteral("follower-mutual"));
        m_mutual->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

FollowerCard::Metrics FollowerCard::metrics() const
{
    Metrics metrics;
    metrics.nameFont = PelorandThemeContext::font(this, TextRole::titleMedium);
    metrics.nameFont.setWeight(QFont::Bold);
    metrics.followTimeFont = PelorandThemeContext::font(this, TextRole::bodySmall);
    // The name and the time badge share a row, so the higher of the two sets its height.
    metrics.nameRow =
        std::max(QFontMetrics(metrics.nameFont).lineSpacing(), m_time->sizeHint().height());
    metrics.chipRow = m_fans->sizeHint().height();
    if (m_mutual) {
        metrics.chipRow = std::max(metrics.chipRow, m_mutual->sizeHint().height());
    }
    metrics.followTimeLine = QFontMetrics(metrics.followTimeFont).lineSpacing();
    return metrics;
}

int FollowerCard::dividerHeight() const
{
    return m_divider ? kDividerHeight : 0;
}

QSize FollowerCard::sizeHint() const
{
    // The width leaves no room for the texts: it covers the paddings, the avatar, the gaps and the
    // chevron, 76 px plus the avatar. Being also the minimum, it lets the card become narrow and
    // the texts elide.
    const int width = kPadLeft + kAvatarSize + kColumnGap + kColumnGap + kChevronSize + kPadRight;
    return {width, dividerHeight() + kPadY + metrics().contentHeight() + kPadY};
}

QSize FollowerCard::minimumSizeHint() const
{
    return sizeHint();
}

// The part below the divider. The outline, hover layer and focus ring are drawn on this rectangle,
// so the divider stays outside them.
QRect FollowerCard::cardRect() const
{
    return rect().adjusted(0, dividerHeight(), 0, 0);
}

void FollowerCard::placeParts()
{
    const Metrics metrics = this->metrics();
    // drawLine prepares a line again only when its text differs, so a font change with the same
    // text would go unnoticed. Emptying the lines makes that comparison fail.
    if (m_nameFont != metrics.nameFont || m_followTimeFont != metrics.followTimeFont) {
        m_nameLine = QStaticText();
        m_followTimeLine = QStaticText();
    }
    m_nameFont = metrics.nameFont;
    m_followTimeFont = metrics.followTimeFont;
    if (m_divider) {
        m_divider->setGeometry(0, 0, width(), kDividerHeight);
    }
    const QRect card = cardRect();
    const int content = metrics.contentHeight();
    const int top = card.top() + kPadY;
    // The avatar and the chevron sit in the middle; the texts start at the top.
    m_avatar->move(card.left() + kPadLeft, top + (content - kAvatarSize) / 2);
    // QRect::right() is the last pixel inside, one less than left + width, hence the + 1. In a
    // card 360 wide the chevron starts at 359 - 12 - 20 + 1 = 328 and leaves 12 px to the edge.
    m_chevronBox = QRect(card.right() - kPadRight - kChevronSize + 1,
                         top + (content - kChevronSize) / 2, kChevronSize, kChevronSize);
    const int left = card.left() + kPadLeft + kAvatarSize + kColumnGap;
    const int right = m_chevronBox.left() - kColumnGap;
    // A card narrower than its size hint would give a negative room, so it stops at 0.
    const int room = std::max(0, right - left);

    // The name takes what the time badge beside it leaves.
    const QSize time = m_time->sizeHint();
    const int timeWidth = std::min(time.width(), room);
    m_time->setGeometry(left + room - timeWidth, top + (metrics.nameRow - time.height()) / 2,
                        timeWidth, time.height());
    // With a room of 200 and a badge of 60 the name gets 200 - 60 - 8 = 132. When the badge alone
    // fills the room, the name is left with 0.
    const int nameWidth = std::max(0, room - timeWidth - kTimeGap);
    const int nameLine = QFontMetrics(metrics.nameFont).lineSpacing();
    m_nameBox = QRect(left, top, nameWidth, nameLine);
    m_shownName =
        QFontMetrics(metrics.nameFont).elidedText(m_name, Qt::ElideRight, std::max(1, nameWidth));

    int x = left;
    const int chipsTop = top + metrics.nameRow + kLineGap;
    // The chips run left to right at their natural widths; they are neither shrunk nor wrapped in
    // a narrow card.
    for (PillBadge* chip : {m_fans, m_mutual}) {
        if (!chip) {
            continue;
        }
        const QSize size = chip->sizeHint();
        chip->setGeometry(x, chipsTop + (metrics.chipRow - size.height()) / 2, size.width(),
                          size.height());
        x += size.width() + kFollowerChipGap;
    }

    m_followTimeBox =
        QRect(left, chipsTop + metrics.chipRow + kLineGap, room, metrics.followTimeLine);
    m_shownFollowTime = QFontMetrics(metrics.followTimeFont)
                            .elidedText(m_followTime, Qt::ElideRight, std::max(1, room));
}

void FollowerCard::resizeEvent(QResizeEvent* event)
{
    TappableCard::resizeEvent(event);
    placeParts();
}

void FollowerCard::changeEvent(QEvent* event)
{
    TappableCard::changeEvent(event);
    if (isThemeChangeEvent(event) || event->type() == QEvent::FontChange) {
        // New fonts change the height that sizeHint reports, so the layout has to ask again.
        // placeParts is called directly because no resize event follows if the size ends up the
        // same.
        updateGeometry();
        placeParts();
        update();
    }
}

void FollowerCard::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintOutlinedCard(painter, cardRect(), scheme, kRadius);
    // This layer is painted before the texts and the chevron, and child widgets paint after their
    // parent, so the tint covers only the card's surface.
    const double layer = stateLayer::opacity(isPressed(), isHovered());
    if (layer > 0) {
        const QRectF box = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(scheme.onSurface, layer));
        painter.drawRoundedRect(box, kRadius, kRadius);
    }
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, QRectF(cardRect()), kRadius, scheme.primary);
    }

    // The two lines are laid out once and placed as drawText would place them.
    const auto drawLine = [&painter](QStaticText& line, const QString& text, const QFont& font,
                                     const QRect& box) {
        painter.setFont(font);
        if (line.text() != text) {
            line.setTextFormat(Qt::PlainText);
            line.setText(text);
            line.prepare(painter.transform(), font);
        }
        // drawStaticText takes the top left corner, not the baseline. Centring uses the font's
        // height: in a box of 22 with a font height of 20, the line starts 1 px down.
        const double top = box.top() + (box.height() - QFontMetrics(font).height()) / 2.0;
        painter.drawStaticText(QPointF(box.left(), top), line);
    };
    painter.setPen(scheme.onSurface);
    drawLine(m_nameLine, m_shownName, m_nameFont, m_nameBox);
    painter.setPen(scheme.onSurfaceVariant);
    drawLine(m_followTimeLine, m_shownFollowTime, m_followTimeFont, m_followTimeBox);
    appIcons::paint(painter, QRectF(m_chevronBox), appIcons::chevronRight, scheme.onSurfaceVariant,
                    kChevronSize);
}
