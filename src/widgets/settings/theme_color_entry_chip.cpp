/*
 * Paints a colour pill with a dot, a name and a check mark directly, without child widgets.
 * setColor stores the name and colour; sizeHint measures the name in the theme's font, and
 * paintEvent places the same parts from the two ends inwards, giving the name what is left between
 * them.
 */
#include "widgets/settings/theme_color_entry_chip.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/color/color_brightness.h"
#include "theme/pelorand_theme_context.h"

#include <QPainter>

namespace {

constexpr int kHeight = 32;
constexpr int kPadding = 10;
constexpr int kDot = 14;
constexpr int kCheck = 16;
constexpr int kGap = 6;

} // namespace

ThemeColorEntryChip::ThemeColorEntryChip(QWidget* parent)
    : QWidget(parent)
{
    // Maximum lets a layout shrink the chip below its hint; the name then loses the width and is
    // elided.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setMaximumWidth(kMaxWidth);
}

void ThemeColorEntryChip::setColor(const QString& label, const QColor& color)
{
    if (label == m_label && color == m_color) {
        return;
    }
    m_label = label;
    m_color = color;
    // A new name can change the width, while a new colour needs just the repaint, so both requests
    // are made.
    updateGeometry();
    update();
}

QColor ThemeColorEntryChip::contentColor() const
{
    return estimateBrightnessForColor(m_color) == Brightness::dark ? QColor(Qt::white)
                                                                   : QColor(0x1C, 0x1B, 0x1F);
}

QSize ThemeColorEntryChip::sizeHint() const
{
    // The fixed parts take 20 + 14 + 16 + 12 + 4 = 66. A name 40 wide gives 106; one over 58
    // reaches the cap of 124.
    const QFontMetrics metrics(PelorandThemeContext::font(this, TextRole::labelLarge));
    // A few pixels to spare, so that a short name is never elided by rounding.
    const int width =
        2 * kPadding + kDot + kCheck + 2 * kGap + metrics.horizontalAdvance(m_label) + 4;
    return {std::min(width, kMaxWidth), kHeight};
}

void ThemeColorEntryChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const QColor content = contentColor();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const double middle = box.height() / 2;
    painter.setPen(QPen(withAlpha(content, 0.28), 1));
    // The dot has the pill's own colour, so its outline is what makes it visible. The radius of
    // 6.5 leaves room for half the pen, keeping the outer diameter at 14.
    painter.setBrush(m_color);
    painter.drawEllipse(QPointF(kPadding + kDot / 2.0, middle), kDot / 2.0 - 0.5, kDot / 2.0 - 0.5);
    const double checkX = box.width() - kPadding - kCheck;
    appIcons::paint(painter, QRectF(checkX, middle - kCheck / 2.0, kCheck, kCheck), appIcons::check,
                    content, kCheck);
    const QFont font = PelorandThemeContext::font(this, TextRole::labelLarge);
    painter.setFont(font);
    painter.setPen(content);
    const double textX = kPadding + kDot + kGap;
    // In a chip 106 wide the check starts at 80 and the text at 30, which leaves 44 for the name.
    const QRectF textBox(textX, 0, checkX - kGap - textX, box.height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(m_label, Qt::ElideRight, int(textBox.width())));
}
