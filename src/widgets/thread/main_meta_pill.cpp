/*
 * Paints a small read-only label with an icon in front of its text, on a rounded background.
 * Measuring and painting share one font and one set of spacings, so the hinted size fits the text
 * exactly.
 */
#include "widgets/thread/main_meta_pill.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/theme_hook.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kPaddingX = 10;
constexpr int kPaddingY = 6;
constexpr int kIconSize = 14;
constexpr int kIconGap = 4;

} // namespace

MainMetaPill::MainMetaPill(appIcons::Glyph glyph, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_text(text)
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Built anew from the theme at each call, so a theme change needs no stored font to be replaced.
QFont MainMetaPill::textFont() const
{
    QFont font = PelorandThemeContext::font(this, TextRole::labelMedium);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize MainMetaPill::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    // A text 30 wide gives 20 + 14 + 4 + 30 = 68. The taller of icon and font line sets the
    // height: a line of 16 gives 12 + 16 = 28.
    return {2 * kPaddingX + kIconSize + kIconGap + metrics.horizontalAdvance(m_text),
            2 * kPaddingY + std::max(kIconSize, metrics.height())};
}

void MainMetaPill::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.surfaceContainerHighest);
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const QRectF icon(kPaddingX, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    appIcons::paint(painter, icon, m_glyph, scheme.onSurfaceVariant, kIconSize);
    painter.setFont(textFont());
    painter.setPen(scheme.onSurfaceVariant);
    // Text starts at 10 + 14 + 4 = 28, the same sum sizeHint reserves before it.
    const double left = icon.right() + kIconGap;
    painter.drawText(QRectF(left, 0, width() - left, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_text);
}

void MainMetaPill::changeEvent(QEvent* event)
{
    if (isThemeChangeEvent(event)) {
        // A new theme font can change the hint, and the fixed size policy ties the pill to it.
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
