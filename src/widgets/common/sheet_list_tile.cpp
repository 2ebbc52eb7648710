/*
 * Measures, paints and handles the keys of a tile whose height depends on its width. Layout and
 * painting share one chain of measurements: textWidth() takes padding, icon and check mark off the
 * width, subtitleLines() breaks the subtitle at what is left, and heightForWidth() and
 * paintEvent() both build on the two, so the reserved height matches the drawn lines. A setter
 * that can change these measurements calls updateGeometry() as well as update(). Fonts and colours
 * are fetched from the theme at each use, not stored.
 */
#include "widgets/common/sheet_list_tile.h"

#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/common/theme_hook.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr int kPadding = 14;
constexpr int kIconSize = 20;
constexpr int kIconGap = 12;
constexpr int kSubtitleGap = 2;
constexpr int kSubtitleMaxLines = 2;
constexpr double kRadius = 18;

// Measuring and painting both take the title's font from here; a weight set in one of them alone
// would make widths and elision disagree with the drawn text.
QFont titleFont(const QWidget* widget)
{
    QFont font = PelorandThemeContext::font(widget, TextRole::bodyMedium);
    font.setWeight(QFont::Bold);
    return font;
}

QFont subtitleFont(const QWidget* widget)
{
    return PelorandThemeContext::font(widget, TextRole::bodySmall);
}

// The subtitle's lines at the width, at most kSubtitleMaxLines, the last one elided when the
// text goes on.
QStringList subtitleLines(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    // textWidth() gives 0 for a tile too narrow for its padding and marks; having no lines then
    // also means having no subtitle height.
    if (text.isEmpty() || width <= 0) {
        return lines;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    // A word longer than the whole line is broken inside instead of running past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < kSubtitleMaxLines) {
        QTextLine line = layout.createLine();
        // The layout has run out of text, so a short subtitle ends here with fewer lines than
        // allowed.
        if (!line.isValid()) {
            break;
        }
        // The width must be set before textLength() is read, since it decides how much text the
        // line takes and where the next one starts.
        line.setLineWidth(width);
        const int start = line.textStart();
        // The last allowed line gets all the remaining text, not just the piece the layout fitted
        // in. That lets elidedText() see the overflow and add the ellipsis; a rest that fits comes
        // back unchanged.
        if (lines.size() == kSubtitleMaxLines - 1) {
            lines.append(QFontMetrics(font).elidedText(text.mid(start), Qt::ElideRight, width));
        } else {
            lines.append(text.mid(start, line.textLength()));
        }
    }
    layout.endLayout();
    return lines;
}

} // namespace

SheetListTile::SheetListTile(appIcons::Glyph icon, const QString& title, QWidget* parent)
    : HoverButton(parent)
    , m_icon(icon)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The height is not stretched but follows from the width, which the policy tells to layouts.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SheetListTile::setSubtitle(const QString& subtitle)
{
    m_subtitle = subtitle;
    setAccessibleDescription(subtitle);
    updateGeometry();
    update();
}

void SheetListTile::setDestructive(bool destructive)
{
    m_destructive = destructive;
    update();
}

void SheetListTile::setSelected(bool selected)
{
    m_selected = selected;
    // The check mark takes room from the texts, so selecting a tile can push the subtitle onto a
    // second line and make the tile taller.
    updateGeometry();
    update();
}

// A tile 360 wide with icon and check mark leaves 360 - 28 - 32 - 32 = 268; without both it leaves
// 332. At 80 wide with both the sum is -12, which becomes 0.
int SheetListTile::textWidth(int width) const
{
    const int iconRoom = m_icon ? kIconSize + kIconGap : 0;
    const int checkRoom = m_selected ? kIconSize + kIconGap : 0;
    return qMax(0, width - 2 * kPadding - iconRoom - checkRoom);
}

int SheetListTile::subtitleHeight(int textWidth) const
{
    const QFont font = subtitleFont(this);
    const qsizetype lines = subtitleLines(m_subtitle, font, textWidth).size();
    // The gap belongs to the subtitle, so a tile without one has no empty strip under its title.
    return lines == 0 ? 0 : kSubtitleGap + int(lines) * QFontMetrics(font).lineSpacing();
}

// The icon sets a floor of 28 + 20 = 48. With a title line of 20 and one subtitle line of 16 the
// texts need 20 + 2 + 16 = 38, and the tile is 66 high.
int SheetListTile::heightForWidth(int width) const
{
    const int texts =
        QFontMetrics(titleFont(this)).lineSpacing() + subtitleHeight(textWidth(width));
    return 2 * kPadding + qMax(kIconSize, texts);
}

QSize SheetListTile::sizeHint() const
{
    // The subtitle has no say in the preferred width because it can wrap, while the title has to
    // fit on one line or be elided.
    const int width = 2 * kPadding + (m_icon ? kIconSize + kIconGap : 0) +
                      (m_selected ? kIconSize + kIconGap : 0) +
                      QFontMetrics(titleFont(this)).horizontalAdvance(text());
    return {width, minimumSizeHint().height()};
}

QSize SheetListTile::minimumSizeHint() const
{
    // The height with the subtitle on one line; heightForWidth() gives the real one.
    return {2 * kPadding + kIconSize, heightForWidth(QWIDGETSIZE_MAX / 2)};
}

bool SheetListTile::event(QEvent* event)
{
    // New theme fonts can have other line heights, so the sizes that layouts hold are no longer
    // valid. The event still goes on to the base class below.
    if (isThemeChangeEvent(event)) {
        updateGeometry();
    } else if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    return HoverButton::event(event);
}

void SheetListTile::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on the numeric pad arrives with KeypadModifier set and must count as a plain
        // press. Other modifiers leave the key to the base class.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            click();
            return;
        }
        break;
    // The arrows follow the focus chain, so they visit the tiles in tab order, not by position.
    case Qt::Key_Down:
        focusNextChild();
        return;
    case Qt::Key_Up:
        focusPreviousChild();
        return;
    default:
        break;
    }
    HoverButton::keyPressEvent(event);
}

void SheetListTile::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QColor fill = m_destructive ? withAlpha(s.errorContainer, 0.88) : s.surfaceContainerHighest;
    QColor title = m_destructive ? s.onErrorContainer : s.onSurface;
    QColor subtitle = m_destructive ? s.onErrorContainer : s.onSurfaceVariant;
    QColor icon = m_selected ? s.primary : title;
    // Disabled is tested first, so it overrides the selected and destructive ink and leaves out
    // the press and hover tints. Press comes before hover because the pointer is usually over a
    // tile being pressed.
    if (!isEnabled()) {
        title = subtitle = icon = withAlpha(s.onSurface, 0.38);
    } else if (isDown()) {
        fill = blendOver(fill, title, stateLayer::pressOpacity);
    } else if (isHovered()) {
        fill = blendOver(fill, title, stateLayer::hoverOpacity);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, kRadius, kRadius);
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, QRectF(rect()), kRadius, s.primary);
    }

    const QFont titleFace = titleFont(this);
    const QFont subtitleFace = subtitleFont(this);
    const int textLeft = kPadding + (m_icon ? kIconSize + kIconGap : 0);
    const int available = textWidth(width());
    const QStringList lines = subtitleLines(m_subtitle, subtitleFace, available);
    const int titleHeight = QFontMetrics(titleFace).lineSpacing();
    const int textHeight = titleHeight + subtitleHeight(available);
    // The texts are centred as one block. When the icon is the taller part, say a block of 18 in a
    // tile of 48, they start at 15 instead of the padding of 14.
    const int top = (height() - textHeight) / 2;

    if (m_icon) {
        appIcons::paint(painter,
                        QRectF(kPadding, (height() - kIconSize) / 2.0, kIconSize, kIconSize),
                        m_icon, icon, kIconSize);
    }
    if (m_selected) {
        appIcons::paint(painter,
                        QRectF(width() - kPadding - kIconSize, (height() - kIconSize) / 2.0,
                               kIconSize, kIconSize),
                        appIcons::check, icon, kIconSize);
    }
    painter.setFont(titleFace);
    painter.setPen(title);
    painter.drawText(QRect(textLeft, top, available, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFace).elidedText(text(), Qt::ElideRight, available));
    painter.setFont(subtitleFace);
    painter.setPen(subtitle);
    const int lineHeight = QFontMetrics(subtitleFace).lineSpacing();
    // This is the same gap that subtitleHeight() counts; changing one without the other would
    // shift the block off centre.
    int y = top + titleHeight + kSubtitleGap;
    for (const QString& line : lines) {
        painter.drawText(QRect(textLeft, y, available, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}
