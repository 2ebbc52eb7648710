/*
 * Draws one poll option as a tappable card, with its text, a check mark when chosen, or the share
 * of votes with a bar in results mode. setOption and setState take in the data and either lay the
 * tile out again or only repaint it. One function, layoutFor, works out every rectangle, and both
 * the height reported to layouts and the painting rest on it, so the two agree. The animated
 * m_selection drives only the border and the tint, while m_chosen switches everything else at
 * once. Input reaches the base card only while the tile is toggleable.
 */
#include "widgets/vote/vote_option_tile.h"

#include "theme/app_icons.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/vote/vote_style.h"

#include <QEasingCurve>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr int kHorizontalPadding = 14;
constexpr int kVerticalPadding = 12;
constexpr int kTrailingGap = 10;
constexpr int kCheckSize = 20;
constexpr int kBadgeHeight = 22;
constexpr int kBarGap = 10;
constexpr int kBarHeight = 6;
constexpr int kMetaGap = 6;
constexpr int kChosenPillHeight = 18;
constexpr double kRadius = 12;
constexpr double kFadedTextOpacity = 0.55;

QFont boldFont(const QWidget* widget, TextRole role)
{
    QFont font = PelorandThemeContext::font(widget, role);
    font.setWeight(QFont::Bold);
    return font;
}

QString votesText(qint64 votes)
{
    return QString::number(votes) + QStringLiteral("票");
}

// A chosen option's heavier text can be wider and wrap onto more lines, so the choice counts in
// the layout and not only in the painting.
QFont contentFont(const QWidget* widget, bool chosen)
{
    QFont font = PelorandThemeContext::font(widget, TextRole::bodyLarge);
    font.setWeight(chosen ? QFont::ExtraBold : QFont::Normal);
    return font;
}

const QString kChosenLabel = QStringLiteral("已选择");

} // namespace

// The result of one layout, in the tile's own coordinates. The bar and meta rectangles stay empty
// outside results mode, and trailing has no width when there is neither a badge nor a check mark.
struct VoteOptionTile::Geometry {
    QRectF text;
    QRectF trailing;
    QRectF bar;
    QRectF meta;
    int height = 0;
};

VoteOptionTile::VoteOptionTile(const VoteOption& option, QWidget* parent)
    : TappableCard(parent)
    , m_option(option)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("vote-option-%1").arg(option.sort));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_animation->setDuration(voteStyle::kSelectionAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Each step of the animation only repaints: the layout depends on m_chosen, not on
    // m_selection, so the height does not move with it.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_selection = value.toDouble();
        update();
    });
    setState(false, false, false);
}

void VoteOptionTile::setOption(const VoteOption& option)
{
    if (option == m_option) {
        return;
    }
    m_option = option;
    setObjectName(QStringLiteral("vote-option-%1").arg(option.sort));
    invalidate();
}

void VoteOptionTile::setState(bool chosen, bool toggleable, bool resultsMode)
{
    const bool chosenChanged = chosen != m_chosen;
    // Until the first call has gone through, the toggle counts as changed, so that call sets the
    // focus policy and cursor even if it brings the values the members already have.
    const bool toggleChanged = toggleable != m_toggleable || !m_stateSet;
    // A poll refreshes every tile on every change of its choice: most stay as they are.
    if (!chosenChanged && !toggleChanged && resultsMode == m_resultsMode) {
        return;
    }
    m_stateSet = true;
    const bool layoutChanged = chosenChanged || resultsMode != m_resultsMode;
    m_chosen = chosen;
    m_toggleable = toggleable;
    m_resultsMode = resultsMode;
    if (toggleChanged) {
        setFocusPolicy(toggleable ? Qt::StrongFocus : Qt::NoFocus);
        setCursor(toggleable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    const double target = chosen ? 1.0 : 0.0;
    // Starts from the present value, not from 0 or 1: a choice undone when m_selection is at 0.4
    // runs from 0.4 back to 0 without a jump. A tile that is not visible skips the animation.
    if (chosenChanged && isVisible()) {
        m_animation->stop();
        m_animation->setStartValue(m_selection);
        m_animation->setEndValue(target);
        m_animation->start();
    } else if (m_animation->state() != QAbstractAnimation::Running) {
        // Reached only with no animation running, so a call that changes just the mode or the
        // toggling lets a running one finish.
        m_selection = target;
    }
    // Being toggleable affects colours but no sizes, so a repaint is enough for it.
    if (layoutChanged) {
        invalidate();
    } else {
        update();
    }
}

VoteOptionTile::Geometry VoteOptionTile::geometryFor(int width) const
{
    return layoutFor(this, m_option, m_chosen, m_resultsMode, width);
}

// Works from its arguments alone, so the height of an option can be had without making a tile for
// it. The context supplies the fonts; the result matches a tile's if both get the same ones.
int VoteOptionTile::heightFor(const QWidget* context, const VoteOption& option, bool chosen,
                              bool resultsMode, int width)
{
    return layoutFor(context, option, chosen, resultsMode, width).height;
}

VoteOptionTile::Geometry VoteOptionTile::layoutFor(const QWidget* context, const VoteOption& option,
                                                   bool chosen, bool resultsMode, int width)
{
    Geometry g;
    // At a width of 320 this leaves 292. A chosen option outside results mode then gives 20 to the
    // check mark and 10 to the gap, which leaves 262 for the text.
    const int inner = std::max(0, width - 2 * kHorizontalPadding);
    int trailingWidth = 0;
    int trailingHeight = 0;
    // The percentage badge takes the check mark's place even on a chosen tile; the choice then
    // shows as a pill in the meta line.
    if (resultsMode) {
        const QFontMetrics badge(boldFont(context, TextRole::labelMedium));
        trailingWidth = badge.horizontalAdvance(voteStyle::percentText(option.ratio)) + 16;
        trailingHeight = kBadgeHeight;
    } else if (chosen) {
        trailingWidth = kCheckSize;
        trailingHeight = kCheckSize;
    }
    const int textWidth =
        std::max(0, inner - (trailingWidth > 0 ? trailingWidth + kTrailingGap : 0));
    const QFontMetrics content(contentFont(context, chosen));
    // The text wraps in a rectangle too tall to limit it. The width is kept at 1 or more, and an
    // empty text still counts as one line high.
    const int textHeight =
        std::max(content.height(), content
                                       .boundingRect(QRect(0, 0, std::max(1, textWidth), 1 << 20),
                                                     Qt::TextWordWrap, option.content)
                                       .height());
    // The taller of text and trailing part sets the row, and the other is centred in it: a text 20
    // high beside a badge of 22 starts 1 lower.
    const int row = std::max(textHeight, trailingHeight);
    int y = kVerticalPadding;
    g.text = QRectF(kHorizontalPadding, y + (row - textHeight) / 2.0, textWidth, textHeight);
    g.trailing = QRectF(width - kHorizontalPadding - trailingWidth,
                        y + (row - trailingHeight) / 2.0, trailingWidth, trailingHeight);
    y += row;
    if (resultsMode) {
        y += kBarGap;
        g.bar = QRectF(kHorizontalPadding, y, inner, kBarHeight);
        y += kBarHeight + kMetaGap;
        const QFontMetrics meta(PelorandThemeContext::font(context, TextRole::bodySmall));
        // The pill may be taller than the line of small text, so a chosen tile can need more room
        // here.
        const int metaHeight = std::max(meta.height(), chosen ? kChosenPillHeight : 0);
        g.meta = QRectF(kHorizontalPadding, y, inner, metaHeight);
        y += metaHeight;
    }
    // With a text 24 high and nothing else, the height is 12 + 24 + 12 = 48. Results with a meta
    // line of 16 add 10 + 6 + 6 + 16, which makes 86.
    g.height = y + kVerticalPadding;
    return g;
}

int VoteOptionTile::heightForWidth(int width) const
{
    // Remembers the height for the last width asked for, which saves measuring the text again. It
    // holds only while the option, state and fonts stay the same; whatever changes them has to
    // call invalidate.
    if (width != m_cachedWidth) {
        m_cachedHeight = geometryFor(width).height;
        m_cachedWidth = width;
    }
    return m_cachedHeight;
}

QSize VoteOptionTile::sizeHint() const
{
    const int width = std::max(this->width(), 320);
    return {width, heightForWidth(width)};
}

QSize VoteOptionTile::minimumSizeHint() const
{
    return {2 * kHorizontalPadding + 40, heightForWidth(2 * kHorizontalPadding + 40)};
}

void VoteOptionTile::invalidate()
{
    // No real width is -1, so the next question about the height is computed afresh. This has to
    // be done before the layout asks again.
    m_cachedWidth = -1;
    updateGeometry();
    update();
}

void VoteOptionTile::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    const Geometry g = geometryFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const double t = m_selection;
    const double borderWidth = 1.0 + 0.8 * t;
    // A pen paints half its width on each side of the path, so the box shrinks by half the border:
    // at full selection the border is 1.8 wide and the inset 0.9, and nothing is cut off at the
    // widget's edge.
    const QRectF box = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2,
                                               -borderWidth / 2);
    painter.setPen(QPen(voteStyle::mix(s.outlineVariant, s.primary, t), borderWidth));
    painter.setBrush(voteStyle::withOpacity(s.primary, stateLayer::hoverOpacity * t));
    painter.drawRoundedRect(box, kRadius, kRadius);
    if (m_toggleable && (isHovered() || isPressed())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(voteStyle::withOpacity(s.onSurface, isPressed() ? 0.10 : 0.05));
        painter.drawRoundedRect(box, kRadius, kRadius);
    }
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, box.adjusted(1, 1, -1, -1), kRadius - 1, s.primary);
    }

    painter.setFont(contentFont(this, m_chosen));
    painter.setPen(voteStyle::withOpacity(s.onSurface, m_toggleable ? 1.0 : kFadedTextOpacity));
    painter.drawText(g.text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, m_option.content);

    if (m_resultsMode) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_chosen ? s.primary : s.secondaryContainer);
        painter.drawRoundedRect(g.trailing, g.trailing.height() / 2, g.trailing.height() / 2);
        painter.setFont(boldFont(this, TextRole::labelMedium));
        painter.setPen(m_chosen ? s.onPrimary : s.onSecondaryContainer);
        painter.drawText(g.trailing, Qt::AlignCenter, voteStyle::percentText(m_option.ratio));

        const double radius = g.bar.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(s.surfaceContainerHighest);
        painter.drawRoundedRect(g.bar, radius, radius);
        // Keeps the bar within its track; the badge shows the text for the ratio as given.
        const double fill = std::clamp(m_option.ratio, 0.0, 1.0);
        if (fill > 0) {
            QRectF filled = g.bar;
            // A small share is widened to the bar's height so that its round ends keep their
            // shape: 0.001 of 292 would be 0.29 wide and is drawn 6 wide. A share of zero draws no
            // fill.
            filled.setWidth(std::max(g.bar.height(), g.bar.width() * fill));
            painter.setBrush(m_chosen ? s.primary : s.secondary);
            painter.drawRoundedRect(filled, radius, radius);
        }

        const QFont metaFont = PelorandThemeContext::font(this, TextRole::bodySmall);
        const QString votes = votesText(m_option.optionVoteCount);
        painter.setFont(metaFont);
        painter.setPen(s.onSurfaceVariant);
        const int votesWidth = QFontMetrics(metaFont).horizontalAdvance(votes);
        painter.drawText(QRectF(g.meta.left(), g.meta.top(), votesWidth + 1, g.meta.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, votes);
        if (m_chosen) {
            const QFont pillFont = boldFont(this, TextRole::labelSmall);
            const QRectF pill(
                g.meta.left() + votesWidth + 8, g.meta.center().y() - kChosenPillHeight / 2.0,
                QFontMetrics(pillFont).horizontalAdvance(kChosenLabel) + 14, kChosenPillHeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(s.primaryContainer);
            painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            painter.setFont(pillFont);
            painter.setPen(s.onPrimaryContainer);
            painter.drawText(pill, Qt::AlignCenter, kChosenLabel);
        }
    } else if (m_chosen) {
        appIcons::paint(painter, g.trailing, appIcons::checkCircle, s.primary, kCheckSize);
    }
}

void VoteOptionTile::changeEvent(QEvent* event)
{
    TappableCard::changeEvent(event);
    // The height rests on the fonts, so the remembered one is dropped. Colours need no such step,
    // since each paint reads the scheme anew.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        invalidate();
    }
}

void VoteOptionTile::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps it from going on to the parent widget, while the base card does
    // not get to see it.
    if (!m_toggleable) {
        event->accept();
        return;
    }
    TappableCard::mousePressEvent(event);
}

void VoteOptionTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_toggleable) {
        event->accept();
        return;
    }
    TappableCard::mouseReleaseEvent(event);
}

void VoteOptionTile::keyPressEvent(QKeyEvent* event)
{
    if (!m_toggleable) {
        // Goes past the base card to QWidget, which ignores keys it has no use for, so unlike the
        // mouse events they travel on to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    TappableCard::keyPressEvent(event);
}
