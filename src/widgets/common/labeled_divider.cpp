/*
 * Paints a centred label between two lines, working out the positions from the font's metrics at
 * each paint, so a new size or theme needs nothing but a repaint.
 */
#include "widgets/common/labeled_divider.h"

#include "theme/pelorand_theme_context.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kLabelRoom = 12;

} // namespace

LabeledDivider::LabeledDivider(QString label, QColor ColorScheme::*labelColor, bool bold,
                               QWidget* parent)
    : QWidget(parent)
    , m_label(std::move(label))
    , m_labelColor(labelColor)
    , m_bold(bold)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(m_label);
    setFont(labelFont());
}

QFont LabeledDivider::labelFont() const
{
    QFont font = PelorandThemeContext::font(this, TextRole::labelLarge);
    if (m_bold) {
        font.setWeight(QFont::DemiBold);
    }
    return font;
}

void LabeledDivider::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    const QRect area = contentsRect();
    const int textWidth = metrics.horizontalAdvance(m_label);
    // In an area 200 wide starting at 0, a text 40 wide starts at 80; the lines run from 0 to 68
    // and from 132 to 199.
    const int left = area.left() + (area.width() - textWidth) / 2;
    const int middle = area.top() + area.height() / 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    // With a label too wide for the area, max and min hold the lines at its edges instead of
    // letting them run outside.
    painter.drawLine(area.left(), middle, std::max(area.left(), left - kLabelRoom), middle);
    painter.drawLine(std::min(area.right(), left + textWidth + kLabelRoom), middle, area.right(),
                     middle);
    painter.setFont(font);
    painter.setPen(scheme.*m_labelColor);
    painter.drawText(area, Qt::AlignCenter, m_label);
}
