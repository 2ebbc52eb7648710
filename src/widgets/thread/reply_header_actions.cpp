/*
 * Builds one row of small items for a reply's header and passes a click on the three-dot button on
 * as moreActionsRequested, without opening anything itself. The badge and the button are made only
 * when they are needed. The floor pill is made in every case and hidden for a number below 1, so
 * that setFloorNumber can bring it in later without a new row. Client and more-actions flag are
 * fixed at construction; a change of either needs a new row.
 */
#include "widgets/thread/reply_header_actions.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/common/hover_button.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/rounded_glyph_box.h"
#include "widgets/common/theme_hook.h"
#include "widgets/thread/post_client_icon.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int kGap = 6;
constexpr int kBoxSize = 32;
constexpr double kRadius = 10;
constexpr double kClientIconSize = 16;
constexpr double kMoreIconSize = 18;

QString floorText(int number)
{
    return QLatin1Char('#') + QString::number(number);
}

void paintBox(QPainter& painter, const QRectF& box, const QColor& fill)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, kRadius, kRadius);
}

// The round-cornered three-dot button.
class MoreButton final : public HoverButton {
public:
    explicit MoreButton(QWidget* parent)
        : HoverButton(parent)
    {
        setObjectName(QStringLiteral("reply-header-more-button"));
        setToolTip(QStringLiteral("更多操作"));
        setAccessibleName(QStringLiteral("更多操作"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(kBoxSize, kBoxSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        QColor fill = Qt::transparent;
        // Pressed is tested before hovered because the pointer is usually still over a pressed
        // button; the other order would hide the press tint.
        if (isDown()) {
            fill = withAlpha(scheme.onSurfaceVariant, stateLayer::pressOpacity);
        } else if (isHovered()) {
            fill = withAlpha(scheme.onSurfaceVariant, stateLayer::hoverOpacity);
        }
        paintBox(painter, QRectF(rect()), fill);
        if (hasKeyboardFocus()) {
            focusRing::paint(painter, QRectF(rect()), kRadius, scheme.primary);
        }
        // The glyph is painted last so that it lies above the tint and the focus ring.
        appIcons::paint(painter, QRectF(rect()), appIcons::dotsHorizontal, scheme.onSurfaceVariant,
                        kMoreIconSize);
    }
};

} // namespace

// "#" and the floor number in bold, in a rounded box at least 32 high.
ReplyHeaderActions::ReplyHeaderActions(PostClient client, int floorNumber, bool hasMoreActions,
                                       QWidget* parent)
    : QWidget(parent)
    , m_floorNumber(floorNumber)
{
    setObjectName(QStringLiteral("reply-header-actions"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    // A client without a glyph adds no badge, so no gap is left at the start of the row either.
    if (const auto glyph = postClientIcon::glyph(client)) {
        // The client's name is the tooltip.
        auto* badge = new RoundedGlyphBox(*glyph, postClientIcon::tooltip(client),
                                          {kBoxSize, kRadius, kClientIconSize}, this);
        badge->setObjectName(QStringLiteral("reply-header-client-badge"));
        row->addWidget(badge);
    }
    PillBadge::Look look;
    look.weight = QFont::Bold;
    // With no vertical padding the height comes from minHeight, which keeps the pill level with
    // the 32-pixel badge and button.
    look.paddingY = 0;
    look.minHeight = kBoxSize;
    look.radius = kRadius;
    m_floorPill = new PillBadge(floorText(floorNumber), look, this);
    m_floorPill->setObjectName(QStringLiteral("reply-header-floor-pill"));
    // A hidden widget takes neither room nor spacing in the box layout, so badge and button close
    // up when there is no number.
    m_floorPill->setVisible(floorNumber > 0);
    row->addWidget(m_floorPill);
    if (hasMoreActions) {
        auto* more = new MoreButton(this);
        connect(more, &QAbstractButton::clicked, this, &ReplyHeaderActions::moreActionsRequested);
        row->addWidget(more);
    }
}

// Repeats the constructor's three conditions so that a caller can ask before making a row; a new
// kind of item needs its test here too. No glyph, floor 0 and no more-actions give false.
bool ReplyHeaderActions::hasVisibleActions(PostClient client, int floorNumber, bool hasMoreActions)
{
    return postClientIcon::glyph(client).has_value() || floorNumber > 0 || hasMoreActions;
}

void ReplyHeaderActions::setFloorNumber(int floorNumber)
{
    if (floorNumber == m_floorNumber) {
        return;
    }
    m_floorNumber = floorNumber;
    m_floorPill->setText(floorText(floorNumber));
    // Visibility follows the number both ways: from 0 to 5 the pill appears as "#5", and back at 0
    // it is hidden again.
    m_floorPill->setVisible(floorNumber > 0);
}
