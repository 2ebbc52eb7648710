/*
 * Paints a section label centred between two thin horizontal lines. Layouts get a fixed height
 * from the label font, while the width may shrink: the text is then elided and the lines drop out.
 */
#include "widgets/thread/reply_chain/weak_section_divider.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kVerticalPadding = 10;
constexpr int kLabelGap = 10;
constexpr double kLineOpacity = 0.6;

} // namespace

WeakSectionDivider::WeakSectionDivider(const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(label);
}

void WeakSectionDivider::setLabel(const QString& label)
{
    m_label = label;
    setAccessibleName(label);
    // A new text changes the width hint, so the layout has to ask again; the repaint alone would
    // keep the old geometry.
    updateGeometry();
    update();
}

QFont WeakSectionDivider::labelFont() const
{
    return PelorandThemeContext::font(this, TextRole::labelMedium);
}

QSize WeakSectionDivider::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // At exactly this width each line comes out 24 pixels long: the 48 split in two, beyond the
    // gap beside the text.
    return {metrics.horizontalAdvance(m_label) + 2 * kLabelGap + 48,
            metrics.height() + 2 * kVerticalPadding};
}

QSize WeakSectionDivider::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void WeakSectionDivider::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    const QFont font = labelFont();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int textWidth = std::min(metrics.horizontalAdvance(m_label), width());
    const int textLeft = (width() - textWidth) / 2;
    const double middle = height() / 2.0;
    painter.setPen(QPen(withAlpha(scheme.outlineVariant, kLineOpacity), 1));
    // Lines need room beyond the gap. With width 100 and text 90, textLeft is 5, and 5 - 10 is
    // negative, so only the label is drawn.
    if (textLeft - kLabelGap > 0) {
        painter.drawLine(QPointF(0, middle), QPointF(textLeft - kLabelGap, middle));
        painter.drawLine(QPointF(textLeft + textWidth + kLabelGap, middle),
                         QPointF(width(), middle));
    }
    painter.setPen(scheme.onSurfaceVariant);
    painter.drawText(QRect(textLeft, 0, textWidth, height()), Qt::AlignCenter,
                     metrics.elidedText(m_label, Qt::ElideRight, textWidth));
}
