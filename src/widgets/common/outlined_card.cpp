#include "widgets/common/outlined_card.h"

#include "theme/color/color_scheme.h"

#include <QCoreApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QThread>

#include <cmath>

namespace {

// Cards up to this many pixels are kept drawn; larger panels are drawn each time.
constexpr int kMaxKeptArea = 1600 * 480;

void drawCard(QPainter& painter, const QRectF& box, double radius)
{
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace

void paintOutlinedCard(QPainter& painter, const QRect& rect, const ColorScheme& scheme,
                       double radius)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.setBrush(scheme.surfaceContainerLow);
    // A list paints many cards of one size on every scroll step: the antialiased outline is
    // drawn once per size and colours, and copied after that. Only where copying gives the same
    // pixels (no scaling, plain blending, whole device pixels), and pixmaps live on the UI thread.
    const QPaintDevice* device = painter.device();
    const double ratio = device ? device->devicePixelRatioF() : 1.0;
    const bool keep = QThread::currentThread() == QCoreApplication::instance()->thread() &&
                      rect.isValid() && qint64(rect.width()) * rect.height() <= kMaxKeptArea &&
                      painter.transform().type() <= QTransform::TxTranslate &&
                      painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                      ratio == std::floor(ratio);
    if (!keep) {
        drawCard(painter, QRectF(rect), radius);
        return;
    }
    const QString key = QStringLiteral("outlined-card:%1x%2@%3:%4:%5:%6")
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(ratio)
                            .arg(radius)
                            .arg(scheme.outlineVariant.rgba())
                            .arg(scheme.surfaceContainerLow.rgba());
    QPixmap card;
    if (!QPixmapCache::find(key, &card)) {
        card = QPixmap(rect.size() * ratio);
        card.setDevicePixelRatio(ratio);
        card.fill(Qt::transparent);
        QPainter cardPainter(&card);
        cardPainter.setRenderHint(QPainter::Antialiasing);
        cardPainter.setPen(painter.pen());
        cardPainter.setBrush(painter.brush());
        drawCard(cardPainter, QRectF(QPointF(0, 0), QSizeF(rect.size())), radius);
        cardPainter.end();
        QPixmapCache::insert(key, card);
    }
    painter.drawPixmap(rect.topLeft(), card);
}
