/*
 * Draws the header in three layers: the widget itself fills the page background, a child card
 * paints border and fill, and a button covering the card paints the bulb, texts and arrow. The
 * count, the collapsed flag and the arrow's angle live in the header, and the button reads them
 * each time it paints. A click changes none of them; it just emits toggled(), and the arrow and
 * words follow once the owner calls setValues() with the new state. Width limits and resizes both
 * go through placeCard(), which lays the card and the button out again.
 */
#include "widgets/thread/thread_lighted_replies_header.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/hover_button.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPaddingX = 14;
constexpr int kPaddingY = 12;
constexpr int kBulbBox = 34;
constexpr int kGap = 12;
constexpr int kArrowSize = 20;
constexpr double kRadius = 16;

// cardRect() measures with the same roles and weights that the button paints with. A weight or
// role changed in one place alone would let the card's height and its text drift apart.
QFont roleFont(const QWidget* widget, TextRole role, QFont::Weight weight)
{
    QFont font = PelorandThemeContext::font(widget, role);
    font.setWeight(weight);
    return font;
}

// The card's border and fill.
class HeaderCard final : public QWidget {
public:
    explicit HeaderCard(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("thread-lighted-replies-section"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withAlpha(scheme.secondary, 0.18), 1));
        painter.setBrush(scheme.surfaceContainerLow);
        // The half-pixel inset keeps the whole 1 px border inside the widget, where an outline on
        // the edge itself would be half clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    }
};

} // namespace

// The tap target over the whole card; paints the card's content.
class ThreadLightedRepliesToggle final : public HoverButton {
public:
    ThreadLightedRepliesToggle(ThreadLightedRepliesHeader* header, QWidget* parent)
        : HoverButton(parent)
        , m_header(header)
    {
        setObjectName(QStringLiteral("thread-lighted-replies-toggle"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown() || isHovered()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(scheme.onSurface, isDown() ? 0.10 : 0.05));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
        }
        if (hasKeyboardFocus()) {
            focusRing::paint(painter, QRectF(rect()), kRadius, scheme.primary);
        }
        const QRect inner = rect().adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);

        const QRectF bulb(inner.left(), inner.center().y() - kBulbBox / 2.0, kBulbBox, kBulbBox);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.secondaryContainer);
        painter.drawRoundedRect(bulb, 12, 12);
        appIcons::paint(painter, bulb, appIcons::lightbulbOutline, scheme.onSecondaryContainer, 18);

        // From the end: the arrow, then the action word.
        const QRectF arrow(inner.right() + 1 - kArrowSize, inner.center().y() - kArrowSize / 2.0,
                           kArrowSize, kArrowSize);
        // The origin moves to the arrow's centre so that the glyph turns on the spot, and its box
        // is therefore given around (0, 0). The restore below keeps the turn away from the texts.
        painter.save();
        painter.translate(arrow.center());
        painter.rotate(m_header->m_angle);
        appIcons::paint(painter,
                        QRectF(-kArrowSize / 2.0, -kArrowSize / 2.0, kArrowSize, kArrowSize),
                        appIcons::chevronDown, scheme.primary, kArrowSize);
        painter.restore();
        const QFont actionFont = roleFont(this, TextRole::labelLarge, QFont::Bold);
        const QString action = m_header->actionWord();
        // The action word gets exactly its own width, and the title and subtitle share what is
        // left between it and the bulb.
        const int actionWidth = QFontMetrics(actionFont).horizontalAdvance(action);
        const QRectF actionBox(arrow.left() - 4 - actionWidth, inner.top(), actionWidth,
                               inner.height());
        painter.setFont(actionFont);
        painter.setPen(scheme.primary);
        painter.drawText(actionBox, Qt::AlignVCenter | Qt::AlignLeft, action);

        const double textLeft = bulb.right() + kGap;
        // On a very narrow card the bulb and the action word can use up all the room; the width
        // then stops at 0 instead of going negative.
        const double textWidth = std::max(0.0, actionBox.left() - kGap - textLeft);
        const QFont titleFont = roleFont(this, TextRole::titleSmall, QFont::ExtraBold);
        const QFont subtitleFont = roleFont(this, TextRole::bodySmall, QFont::Normal);
        const QFontMetrics titleMetrics(titleFont);
        const QFontMetrics subtitleMetrics(subtitleFont);
        const double block = titleMetrics.height() + 2 + subtitleMetrics.height();
        // QRect::center() rounds down, which the 0.5 makes up for. An inner area from 12 with
        // height 39 has its middle at 31.5 but reports 31; a block of 39 then starts at 31 - 19.5
        // + 0.5 = 12.
        const double top = inner.center().y() - block / 2.0 + 0.5;
        painter.setFont(titleFont);
        painter.setPen(scheme.onSurface);
        painter.drawText(
            QRectF(textLeft, top, textWidth, titleMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            titleMetrics.elidedText(QStringLiteral("亮回复"), Qt::ElideRight, int(textWidth)));
        painter.setFont(subtitleFont);
        painter.setPen(scheme.onSurfaceVariant);
        painter.drawText(
            QRectF(textLeft, top + titleMetrics.height() + 2, textWidth, subtitleMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            subtitleMetrics.elidedText(m_header->subtitle(), Qt::ElideRight, int(textWidth)));
    }

private:
    ThreadLightedRepliesHeader* m_header;
};

ThreadLightedRepliesHeader::ThreadLightedRepliesHeader(QWidget* parent)
    : QWidget(parent)
    , m_card(new HeaderCard(this))
    , m_toggle(new ThreadLightedRepliesToggle(this, m_card))
    , m_turn(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("thread-lighted-replies-header"));
    setFixedHeight(kHeight);
    m_turn->setDuration(200);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toDouble();
        m_toggle->update();
    });
    // Signal to signal: m_collapsed stays as it is here, so the owner decides whether the state
    // changes.
    connect(m_toggle, &QAbstractButton::clicked, this, &ThreadLightedRepliesHeader::toggled);
}

void ThreadLightedRepliesHeader::setValues(int count, bool collapsed)
{
    // Has to be read before m_collapsed is overwritten below.
    const bool turning = collapsed != m_collapsed;
    m_count = count;
    m_collapsed = collapsed;
    // subtitle() reads m_count and m_collapsed, so this follows both assignments. Three collapsed
    // replies give "亮回复，已收起 · 共 3 条".
    m_toggle->setAccessibleName(QStringLiteral("亮回复，") + subtitle());
    // The glyph is a down chevron: 0 leaves it pointing down while collapsed, 180 points it up
    // while expanded.
    const double target = collapsed ? 0 : 180;
    if (turning && isVisible()) {
        // A turn in progress is picked up from the angle now drawn. Collapsing again at 90 degrees
        // runs from 90 back to 0 without a jump.
        m_turn->stop();
        m_turn->setStartValue(m_angle);
        m_turn->setEndValue(target);
        m_turn->start();
    } else if (m_turn->state() != QAbstractAnimation::Running) {
        // Without a visible change of state the arrow takes its angle at once, as in a first call
        // with collapsed false, which moves it from 0 to 180. A new count during a turn does not
        // come here, so the turn runs to its end.
        m_angle = target;
    }
    m_toggle->update();
}

void ThreadLightedRepliesHeader::setMaxContentWidth(double maxContentWidth)
{
    m_maxContentWidth = maxContentWidth;
    placeCard();
}

QString ThreadLightedRepliesHeader::subtitle() const
{
    return (m_collapsed ? QStringLiteral("已收起 · 共 ") : QStringLiteral("点击收起 · 共 ")) +
           QString::number(m_count) + QStringLiteral(" 条");
}

QString ThreadLightedRepliesHeader::actionWord() const
{
    return m_collapsed ? QStringLiteral("展开") : QStringLiteral("收起");
}

QRect ThreadLightedRepliesHeader::cardRect() const
{
    int width = this->width();
    // The default limit is infinity, which must not be cast to int. With a limit of 600 in a
    // header 800 wide, the card is 624 wide and starts at x = 88.
    if (std::isfinite(m_maxContentWidth)) {
        width = std::min(width, int(m_maxContentWidth) + 24);
    }
    const QFontMetrics title(roleFont(this, TextRole::titleSmall, QFont::ExtraBold));
    const QFontMetrics subtitle(roleFont(this, TextRole::bodySmall, QFont::Normal));
    const int content = std::max(kBulbBox, title.height() + 2 + subtitle.height());
    return {(this->width() - width) / 2, 0, width, std::min(kHeight, content + 2 * kPaddingY)};
}

void ThreadLightedRepliesHeader::placeCard()
{
    m_card->setGeometry(cardRect());
    // The button is a child of the card, hence the card's own rect() and not cardRect(), which is
    // in header coordinates.
    m_toggle->setGeometry(m_card->rect());
}

void ThreadLightedRepliesHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

void ThreadLightedRepliesHeader::paintEvent(QPaintEvent*)
{
    // Cards that scroll under the pinned header are hidden by the page's background.
    QPainter painter(this);
    painter.fillRect(rect(), PelorandThemeContext::colorScheme(this).surface);
}
