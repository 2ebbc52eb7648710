/*
 * Paints a day centred between two thin lines, measuring the text with the widget's own font for
 * both the height and the gap.
 */
#include "widgets/private_message/private_message_conversation_date_divider.h"

#include "theme/pelorand_theme_context.h"

#include <QPainter>

PrivateMessageConversationDateDivider::PrivateMessageConversationDateDivider(QDate day,
                                                                             QWidget* parent)
    : QWidget(parent)
    , m_text(day.toString(QStringLiteral("yyyy-MM-dd")))
{
    setFont(PelorandThemeContext::textStyle(this, TextRole::labelMedium).font());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize PrivateMessageConversationDateDivider::sizeHint() const
{
    return {200, fontMetrics().height() + 16};
}

void PrivateMessageConversationDateDivider::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    const int textWidth = fontMetrics().horizontalAdvance(m_text);
    const int middle = height() / 2;
    const int textLeft = (width() - textWidth) / 2;
    painter.setPen(QPen(scheme.outlineVariant, 1));
    // Each line stops 12 pixels short of the text. At width 200 with a text of 70, textLeft is 65
    // and the lines run 0 to 53 and 147 to 200. When the text leaves no room, the bounds shrink
    // both lines to nothing at the edges.
    painter.drawLine(0, middle, std::max(0, textLeft - 12), middle);
    painter.drawLine(std::min(width(), textLeft + textWidth + 12), middle, width(), middle);
    painter.setPen(scheme.onSurfaceVariant);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
