/*
 * Paints a rounded card with an expand icon and a one-line hint in a strip along its bottom edge.
 * The area above the strip stays plain card, for a picture laid over it.
 */
#include "widgets/composer/video/shrinkable_video_notice.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"

#include <QPainter>

namespace {

constexpr double kRadius = 12;
constexpr double kIconSize = 16;
constexpr int kStripPadding = 8;

} // namespace

ShrinkableVideoNotice::ShrinkableVideoNotice(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("composer-video-shrunk-notice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The hint is painted rather than held in a label, so assistive tools get it from here.
    setAccessibleName(hintText);
}

void ShrinkableVideoNotice::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.setBrush(scheme.surfaceContainerLow);
    // The inset of half a pixel puts the 1 wide outline wholly inside the widget instead of half
    // outside.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    const QRectF strip(kStripPadding, height() - kStripHeight, width() - 2 * kStripPadding,
                       kStripHeight);
    const QRectF icon(strip.left(), strip.center().y() - kIconSize / 2, kIconSize, kIconSize);
    appIcons::paint(painter, icon, appIcons::arrowExpand, scheme.primary, kIconSize);
    painter.setPen(scheme.primary);
    painter.setFont(PelorandThemeContext::font(this, TextRole::labelMedium));
    // At a width of 200 the strip runs from 8 for 184, and the text starts at 8 + 16 + 6 = 30 with
    // 162 left; a longer hint ends in an ellipsis.
    const QRectF text = strip.adjusted(kIconSize + 6, 0, 0, 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(hintText, Qt::ElideRight, int(text.width())));
}
