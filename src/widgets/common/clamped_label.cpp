/*
 * Wraps plain text to a limited number of lines, cuts the last with an ellipsis and paints it in a
 * theme font and colour. Wrapped heights and painting both go through visibleLines(), which keeps
 * the result for one width, and textFont(), which keeps the resolved font. Both caches stay until
 * invalidate(), so whatever changes the text, weight or font has to end there.
 */
#include "widgets/common/clamped_label.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/theme_hook.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

// With room for 3 lines and text that wraps to 5, the first two come from the layout and the third
// is everything from its start on, elided. Empty content gives no lines, except with a limit of 1,
// where it gives one empty line.
QStringList clampTextLines(const QString& content, const QFont& font, int width, int maxLines)
{
    width = std::max(1, width);
    maxLines = std::max(1, maxLines);
    const QFontMetrics metrics(font);
    QStringList lines;
    if (maxLines == 1) {
        lines.append(metrics.elidedText(content, Qt::ElideRight, width));
    } else if (!content.isEmpty()) {
        QTextLayout layout(content, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        while (lines.size() < maxLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            // The width decides where the line ends, so it is set before textLength() is read.
            line.setLineWidth(width);
            const int start = line.textStart();
            if (lines.size() == maxLines - 1) {
                // The rest of the text goes on the last line, cut with an ellipsis.
                lines.append(metrics.elidedText(content.mid(start), Qt::ElideRight, width));
                break;
            }
            lines.append(content.mid(start, line.textLength()));
        }
        layout.endLayout();
    }
    return lines;
}

ClampedLabel::ClampedLabel(TextRole role, QColor ColorScheme::*color, int maxLines, QWidget* parent)
    : QLabel(parent)
    , m_role(role)
    , m_color(color)
    , m_maxLines(std::max(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A single line has the same height at any width.
    policy.setHeightForWidth(m_maxLines != 1);
    setSizePolicy(policy);
}

void ClampedLabel::setWeight(QFont::Weight weight)
{
    m_weight = weight;
    invalidate();
}

void ClampedLabel::setColorRole(QColor ColorScheme::*color)
{
    // Colour does not affect the layout, so the caches stay.
    if (m_color != color) {
        m_color = color;
        update();
    }
}

void ClampedLabel::setDisplayText(const QString& text)
{
    if (text == this->text()) {
        return;
    }
    setText(text);
    setAccessibleName(text);
    invalidate();
}

QFont ClampedLabel::textFont() const
{
    if (!m_font) {
        QFont font = PelorandThemeContext::font(this, m_role);
        if (m_weight) {
            font.setWeight(*m_weight);
        }
        m_font = font;
    }
    return *m_font;
}

void ClampedLabel::invalidate()
{
    m_font.reset();
    // visibleLines() raises widths to at least 1, so -1 never matches.
    m_cachedWidth = -1;
    m_cachedLines.clear();
    updateGeometry();
    update();
}

QStringList ClampedLabel::visibleLines(int width) const
{
    width = std::max(1, width);
    if (width == m_cachedWidth) {
        return m_cachedLines;
    }
    const QStringList lines = clampTextLines(text(), textFont(), width, m_maxLines);
    m_cachedWidth = width;
    m_cachedLines = lines;
    return lines;
}

int ClampedLabel::heightForWidth(int width) const
{
    // Empty text still takes one line's height.
    const int lineCount = text().isEmpty() ? 0 : int(visibleLines(width).size());
    return std::max(1, lineCount) * QFontMetrics(textFont()).lineSpacing();
}

QSize ClampedLabel::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    const int natural = metrics.horizontalAdvance(text()) + 1;
    if (m_maxLines == 1) {
        return {natural, metrics.lineSpacing()};
    }
    // A long text asks for 480 and the height it wraps to there; a layout may still give another
    // width.
    const int width = std::min(natural, 480);
    return {width, heightForWidth(width)};
}

QSize ClampedLabel::minimumSizeHint() const
{
    // No minimum width: a narrow label elides its text rather than widening the layout.
    return {0, QFontMetrics(textFont()).lineSpacing()};
}

void ClampedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(textFont());
    painter.setPen(PelorandThemeContext::colorScheme(this).*m_color);
    const int lineHeight = QFontMetrics(textFont()).lineSpacing();
    const Qt::Alignment flags = (alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    int y = 0;
    for (const QString& line : visibleLines(width())) {
        painter.drawText(QRect(0, y, width(), lineHeight), flags, line);
        y += lineHeight;
    }
}

void ClampedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // The font comes from the theme, so new line breaks and a new size may follow.
    if (isThemeChangeEvent(event) || event->type() == QEvent::FontChange) {
        invalidate();
    }
}
