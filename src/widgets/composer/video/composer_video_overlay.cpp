/*
 * Draws a darkening gradient and a centred play sign over whatever lies beneath, computed from the
 * current size at each paint, and lets mouse events through to the widgets below.
 */
#include "widgets/composer/video/composer_video_overlay.h"

#include "theme/app_icons.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr double kDiscDiameter = 54;
constexpr double kArrowSize = 30;

} // namespace

ComposerVideoOverlay::ComposerVideoOverlay(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("composer-video-overlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ComposerVideoOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, height());
    // Alpha is given in steps of 255: 8 % becomes 20 and 42 % becomes 107.
    shade.setColorAt(0, QColor(0, 0, 0, qRound(0.08 * 255)));
    shade.setColorAt(1, QColor(0, 0, 0, qRound(0.42 * 255)));
    painter.fillRect(rect(), shade);
    // Half the diameter is taken off the centre: at 320 x 180 the disc starts at 133, 63.
    const QRectF disc(width() / 2.0 - kDiscDiameter / 2, height() / 2.0 - kDiscDiameter / 2,
                      kDiscDiameter, kDiscDiameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, qRound(0.46 * 255)));
    painter.drawEllipse(disc);
    appIcons::paint(painter, disc, appIcons::play, Qt::white, kArrowSize);
}
