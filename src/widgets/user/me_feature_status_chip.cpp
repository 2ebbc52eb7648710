/*
 * Draws a short text on a pill whose size follows from the text and its font. sizeHint() measures
 * with the same labelFont() that paintEvent() draws with, so a change to the font has to stay in
 * that one method or the text no longer fits its pill.
 */
#include "widgets/user/me_feature_status_chip.h"

#include "theme/pelorand_theme_context.h"

#include <QFontMetrics>
#include <QPainter>

MeFeatureStatusChip::MeFeatureStatusChip(const QString& label, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_compact(compact)
{
    setAccessibleName(label);
    // Mouse events pass through to the widget below, so a chip on a card does not take the card's
    // taps.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MeFeatureStatusChip::setLabel(const QString& label)
{
    if (label == m_label) {
        return;
    }
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    // Takes the new size at once, which matters where no layout manages the chip.
    adjustSize();
    update();
}

QFont MeFeatureStatusChip::labelFont() const
{
    QFont font =
        PelorandThemeContext::font(this, m_compact ? TextRole::labelSmall : TextRole::labelMedium);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize MeFeatureStatusChip::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    const int paddingX = m_compact ? 8 : 12;
    const int height = metrics.height() + (m_compact ? 4 : 8);
    // A compact label 30 wide gives 30 + 2 * 8 = 46.
    return {metrics.horizontalAdvance(m_label) + 2 * paddingX, height};
}

void MeFeatureStatusChip::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.tertiaryContainer);
    const QRectF box(rect());
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(scheme.onTertiaryContainer);
    painter.setFont(labelFont());
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}
