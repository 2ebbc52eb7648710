/*
 * Paints a link as a card of fixed height and leaves hover, press and keyboard focus to its
 * TappableCard base, whose state it reads while painting. Title and address are taken from the
 * stored data on each call and reduced to a single line. Before they reach the tooltip, the
 * accessible name or the font metrics they are cut to a bounded length, since a post can hold a
 * text of any size.
 */
#include "widgets/post/html_card_link_widget.h"

#include "theme/app_icons.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "utils/single_line_text.h"
#include "widgets/common/outlined_card.h"

#include <QPainter>

namespace {

constexpr int kHeight = 64;
constexpr int kPadding = 12;
constexpr int kTile = 40;
constexpr int kEndIcon = 20;
constexpr double kRadius = 12;
// More than a line of any width holds: eliding looks at every character it is given.
constexpr qsizetype kMaxShownCharacters = 500;

// Keeps the start of the text and marks the cut with an ellipsis; a text of exactly 500 characters
// comes back whole.
QString shownPart(const QString& text)
{
    if (text.size() <= kMaxShownCharacters) {
        return text;
    }
    qsizetype end = kMaxShownCharacters;
    // A low surrogate at the cut means that its high half is the last character kept. Stepping
    // back to 499 drops the whole pair instead of leaving half of it.
    if (text[end].isLowSurrogate()) {
        --end;
    }
    return text.left(end) + QChar(0x2026);
}

// Both ends, for eliding in the middle.
QString shownEnds(const QString& text)
{
    if (text.size() <= kMaxShownCharacters) {
        return text;
    }
    // 250 characters from each end. No ellipsis is put between them: the caller's ElideMiddle adds
    // the one that stands for the gap.
    qsizetype half = kMaxShownCharacters / 2;
    qsizetype tail = half;
    // A tail that starts with a low surrogate has lost its high half, so it starts one later. The
    // head gives up a split pair in the same way, which leaves 249.
    if (text[text.size() - tail].isLowSurrogate()) {
        --tail;
    }
    if (text[half].isLowSurrogate()) {
        --half;
    }
    return text.left(half) + text.right(tail);
}

} // namespace

HtmlCardLinkWidget::HtmlCardLinkWidget(PelorandCardLinkEmbedData data, QWidget* parent)
    : TappableCard(parent)
    , m_data(std::move(data))
{
    setObjectName(QStringLiteral("html-card-link"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(shownPart(addressText()));
    setAccessibleName(shownPart(titleText()));
}

QString HtmlCardLinkWidget::titleText() const
{
    return text::singleLine(m_data.normalizedTitle());
}

QString HtmlCardLinkWidget::addressText() const
{
    return text::singleLine(m_data.href.trimmed());
}

QSize HtmlCardLinkWidget::sizeHint() const
{
    return {360, kHeight};
}

QSize HtmlCardLinkWidget::minimumSizeHint() const
{
    // Room for the tile and its padding only; at this width the texts get no space.
    return {kTile + 2 * kPadding, kHeight};
}

void HtmlCardLinkWidget::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    paintOutlinedCard(painter, rect(), s, kRadius);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isHovered() || isPressed()) {
        QColor overlay = s.onSurface;
        // A pressed card is usually hovered too, so the press decides the strength.
        overlay.setAlphaF(isPressed() ? 0.12f : 0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(overlay);
        painter.drawRoundedRect(card, kRadius, kRadius);
    }
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, QRectF(rect()), kRadius, s.primary);
    }

    const int top = (height() - kTile) / 2;
    const QRectF tile(kPadding, top, kTile, kTile);
    painter.setPen(Qt::NoPen);
    painter.setBrush(s.primaryContainer);
    painter.drawRoundedRect(tile, 8, 8);
    appIcons::paint(painter, tile, appIcons::linkVariant, s.onPrimaryContainer, 22);

    const QRectF end(width() - kPadding - kEndIcon, (height() - kEndIcon) / 2.0, kEndIcon,
                     kEndIcon);
    appIcons::paint(painter, end, appIcons::openInNew, s.onSurfaceVariant, kEndIcon);

    const int textLeft = kPadding + kTile + kPadding;
    // At a width of 360 the end icon starts at 328 and the text at 64, which leaves 328 - 12 - 64
    // = 252. On a narrow card the difference is negative and is held at 0.
    const int textWidth = std::max(0, int(end.left()) - kPadding - textLeft);
    QFont titleFont = PelorandThemeContext::font(this, TextRole::bodyLarge);
    titleFont.setBold(true);
    const QFont addressFont = PelorandThemeContext::font(this, TextRole::bodySmall);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics addressMetrics(addressFont);
    const int blockHeight = titleMetrics.height() + 2 + addressMetrics.height();
    // Title, a gap of 2 and address are centred as one block, so larger fonts grow evenly up and
    // down.
    const int titleTop = (height() - blockHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(s.onSurface);
    painter.drawText(QRect(textLeft, titleTop, textWidth, titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(shownPart(titleText()), Qt::ElideRight, textWidth));
    painter.setFont(addressFont);
    painter.setPen(s.onSurfaceVariant);
    painter.drawText(
        QRect(textLeft, titleTop + titleMetrics.height() + 2, textWidth, addressMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        addressMetrics.elidedText(shownEnds(addressText()), Qt::ElideMiddle, textWidth));
}
