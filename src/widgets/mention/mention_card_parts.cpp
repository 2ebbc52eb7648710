/*
 * Builds the shared pieces of the mention cards from a layout, a few child widgets and a
 * hand-painted background. The shell and the quote block start with an empty column that their
 * user fills, while the strip and the banner make their own content. The paint methods look up the
 * colour scheme on each paint instead of storing colours, so a repaint is enough to pick up
 * another theme.
 */
#include "widgets/mention/mention_card_parts.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "utils/single_line_text.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/glyph_icon.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/rounded_box_fill.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// Strong focus lets the card be reached by Tab as well as by click, which is what makes the focus
// ring in paintEvent possible.
MentionCardShell::MentionCardShell(QWidget* parent)
    : TappableCard(parent)
    , m_column(new QVBoxLayout(this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_column->setContentsMargins(16, 14, 16, 14);
    m_column->setSpacing(10);
}

void MentionCardShell::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = scheme.surfaceContainerLow;
    // Pressed is tested before hovered, because a card under the mouse is usually both and the
    // press should show.
    if (isPressed()) {
        fill = scheme.surfaceContainerHigh;
    } else if (isHovered()) {
        fill = scheme.surfaceContainer;
    }
    fillRoundedBox(painter, rect(), uniformRadii(12), fill);
    if (hasKeyboardFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(scheme.primary, 2));
        // A 2 pixel pen is centred on its path, one pixel to each side. Moving the path in by 1
        // keeps the whole ring inside the widget instead of having its outer half cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
}

MentionThreadSource::MentionThreadSource(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 1, this))
{
    setObjectName(QStringLiteral("mention-thread-source"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    row->addWidget(new GlyphIcon(
        appIcons::forumOutline, 16, [](const ColorScheme& s) { return s.onSurfaceVariant; }, this));
    m_title->setObjectName(QStringLiteral("mention-thread-source-title"));
    setTitle(title);
    // The stretch gives the title all the width the icon leaves.
    row->addWidget(m_title, 1);
}

// Also used by the constructor, so the first title and later ones go through the same reduction to
// a single line.
void MentionThreadSource::setTitle(const QString& title)
{
    m_title->setDisplayText(text::singleLine(title));
}

void MentionThreadSource::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PelorandThemeContext::colorScheme(this).surfaceContainerHighest);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

MentionUnavailableBanner::MentionUnavailableBanner(const QString& message, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mention-unavailable-banner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    // The icon and the text take the colour paired with errorContainer, which paintEvent fills
    // behind them; change them together.
    row->addWidget(new GlyphIcon(
        appIcons::eyeOff, 16, [](const ColorScheme& s) { return s.onErrorContainer; }, this));
    auto* label = new ClampedLabel(TextRole::bodySmall, &ColorScheme::onErrorContainer, 2, this);
    label->setObjectName(QStringLiteral("mention-unavailable-text"));
    label->setDisplayText(message);
    row->addWidget(label, 1);
}

void MentionUnavailableBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PelorandThemeContext::colorScheme(this).errorContainer);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

MentionQuoteBlock::MentionQuoteBlock(QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("mention-quote"));
    // The left margin is wider than the right because the painted border takes 4 of its 14 pixels,
    // leaving 10 before the content.
    m_column->setContentsMargins(14, 10, 12, 10);
    m_column->setSpacing(6);
}

void MentionQuoteBlock::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Both fills are plain rectangles, so the clip is what rounds the box and gives the left
    // border the same corners. It must be set before either is drawn, and the border comes second
    // to lie over the tint.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    painter.setClipPath(clip);
    painter.fillRect(rect(), withAlpha(scheme.tertiaryContainer, 0.55));
    painter.fillRect(QRect(0, 0, 4, height()), scheme.tertiary);
}

// Fill and ink are passed as pointers to scheme members rather than as colours, so the look names
// no fixed colour.
QWidget* makeMentionThreaderBadge(const QString& label, QWidget* parent)
{
    PillBadge::Look look;
    look.fill = &ColorScheme::primaryContainer;
    look.ink = &ColorScheme::onPrimaryContainer;
    look.role = TextRole::labelSmall;
    look.weight = QFont::Bold;
    look.paddingX = 8;
    look.paddingY = 2;
    auto* badge = new PillBadge(text::singleLine(label), look, parent);
    badge->setObjectName(QStringLiteral("mention-threader-badge"));
    return badge;
}
