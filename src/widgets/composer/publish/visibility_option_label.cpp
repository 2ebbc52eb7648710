/*
 * Draws one visibility option as a button with an icon and a bold label, centred as a pair. The
 * size hints and the painting share one font and one set of measures, so the hinted width fits the
 * whole text. In less room the text is elided, and it may vanish and leave just the icon. Being
 * selected changes only the content's colour here; paintEvent draws no background.
 */
#include "widgets/composer/publish/visibility_option_label.h"

#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"

#include <QPainter>

namespace {

constexpr int kOptionIconSize = 18;
constexpr int kOptionIconGap = 8;
constexpr int kOptionPadding = 12;
constexpr int kOptionHeight = 44;

} // namespace

VisibilityOptionLabel::VisibilityOptionLabel(appIcons::Glyph icon, const QString& text,
                                             QWidget* parent)
    : HoverButton(parent)
    , m_icon(icon)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VisibilityOptionLabel::setSelected(bool selected)
{
    if (selected != m_selected) {
        m_selected = selected;
        update();
    }
}

QFont VisibilityOptionLabel::labelFont() const
{
    QFont font = PelorandThemeContext::font(this, TextRole::labelLarge);
    font.setWeight(QFont::Bold);
    return font;
}

QString VisibilityOptionLabel::shownText() const
{
    // At a width of 120, 120 - 24 - 18 - 8 leaves 70 for the text.
    const int room = width() - 2 * kOptionPadding - kOptionIconSize - kOptionIconGap;
    return QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, std::max(0, room));
}

QSize VisibilityOptionLabel::sizeHint() const
{
    const int textWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
    return {2 * kOptionPadding + kOptionIconSize + kOptionIconGap + textWidth, kOptionHeight};
}

QSize VisibilityOptionLabel::minimumSizeHint() const
{
    // Room for the icon and its padding only, 42 wide, so a layout may squeeze the text away.
    return {2 * kOptionPadding + kOptionIconSize, kOptionHeight};
}

void VisibilityOptionLabel::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor content = m_selected ? scheme.onPrimaryContainer : scheme.onSurfaceVariant;
    if (hasKeyboardFocus()) {
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        // Half the height as radius makes the ring's ends round.
        focusRing::paint(painter, box, box.height() / 2, scheme.primary);
    }
    const QFont font = labelFont();
    const QString shown = shownText();
    const int textWidth = QFontMetrics(font).horizontalAdvance(shown);
    // Without text the gap goes too, so that the icon alone is centred.
    const int wanted = kOptionIconSize + (shown.isEmpty() ? 0 : kOptionIconGap + textWidth);
    // With a text 50 wide in a width of 120, the pair takes 76 and starts at 22. In a tight width
    // the start never falls below the padding of 12.
    const double left = std::max(double(kOptionPadding), (width() - wanted) / 2.0);
    const QRectF icon(left, (height() - kOptionIconSize) / 2.0, kOptionIconSize, kOptionIconSize);
    appIcons::paint(painter, icon, m_icon, content, kOptionIconSize);
    if (shown.isEmpty()) {
        return;
    }
    painter.setFont(font);
    painter.setPen(content);
    // One spare pixel of width keeps rounding from cutting off the last letter.
    painter.drawText(QRectF(icon.right() + kOptionIconGap, 0, textWidth + 1, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, shown);
}
