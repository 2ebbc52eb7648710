/*
 * Paints the fixed spoiler chip of the title field; measuring and drawing share one text and one
 * font, so the computed width matches what is painted.
 */
#include "pages/composer/thread_title_spoiler_prefix.h"

#include "theme/pelorand_theme_context.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

const QString kSpoilerChipText = QStringLiteral("[剧透]");
constexpr int kSpoilerChipPaddingX = 8;
constexpr int kSpoilerChipHeight = 26;

} // namespace

ThreadTitleSpoilerPrefix::ThreadTitleSpoilerPrefix(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("create_thread_title_spoiler_prefix"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(kSpoilerChipText);
    setFixedSize(sizeHint());
}

QFont ThreadTitleSpoilerPrefix::labelFont() const
{
    QFont font = PelorandThemeContext::font(this, TextRole::labelLarge);
    // The bold weight is set here, not in paintEvent(), so that sizeHint() measures the wider bold
    // glyphs too.
    font.setBold(true);
    return font;
}

QSize ThreadTitleSpoilerPrefix::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // Text that measures 40 px gives a chip 40 + 2 * 8 = 56 px wide.
    return {metrics.horizontalAdvance(kSpoilerChipText) + 2 * kSpoilerChipPaddingX,
            kSpoilerChipHeight};
}

void ThreadTitleSpoilerPrefix::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = scheme.primary;
    fill.setAlphaF(0.10f);
    painter.setPen(QPen(scheme.primary, 1));
    painter.setBrush(fill);
    // The half-pixel inset centres the 1 px outline on pixel centres and keeps it inside the
    // widget: at a height of 26 the path runs from 0.5 to 25.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.setFont(labelFont());
    painter.setPen(scheme.primary);
    painter.drawText(rect(), Qt::AlignCenter, kSpoilerChipText);
}
