/*
 * Paints a pill with an icon and a bold label entirely by hand. sizeHint() and paintEvent() share
 * labelFont() and the same size constants, so the label fits its room exactly; a change to one
 * must be matched in the other. The colours are kept as pointers to scheme members and looked up
 * at each paint.
 */
#include "widgets/vote/vote_meta_pill.h"

#include "theme/pelorand_theme_context.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int kIconSize = 14;
constexpr int kHorizontalPadding = 10;
constexpr int kGap = 4;
constexpr int kHeight = 26;

} // namespace

VoteMetaPill::VoteMetaPill(appIcons::Glyph glyph, const QString& label,
                           QColor ColorScheme::*background, QColor ColorScheme::*foreground,
                           QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_label(label)
    , m_background(background)
    , m_foreground(foreground)
{
    // Layouts neither stretch nor squeeze the pill, so it gets exactly its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont VoteMetaPill::labelFont() const
{
    QFont font = PelorandThemeContext::font(this, TextRole::labelMedium);
    font.setWeight(QFont::Bold);
    return font;
}

QSize VoteMetaPill::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // A label 40 pixels wide gives 20 + 14 + 4 + 40 = 78.
    return {kHorizontalPadding * 2 + kIconSize + kGap + metrics.horizontalAdvance(m_label),
            kHeight};
}

void VoteMetaPill::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(s.*m_background);
    const QRectF box(rect());
    // Half the height as radius makes the ends semicircles: 13 for a height of 26.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QColor ink = s.*m_foreground;
    appIcons::paint(painter,
                    QRectF(kHorizontalPadding, (height() - kIconSize) / 2.0, kIconSize, kIconSize),
                    m_glyph, ink, kIconSize);
    painter.setFont(labelFont());
    // Text is drawn with the pen, which was switched off for the background.
    painter.setPen(ink);
    const int left = kHorizontalPadding + kIconSize + kGap;
    // At a width of 78 the text gets 78 - 28 - 10 = 40 pixels; the lower bound of 0 covers a pill
    // narrower than its paddings.
    painter.drawText(QRect(left, 0, std::max(0, width() - left - kHorizontalPadding), height()),
                     Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

void VoteMetaPill::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Either change can alter the label's width, so the layout has to ask for the size hint again.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        updateGeometry();
    }
}
