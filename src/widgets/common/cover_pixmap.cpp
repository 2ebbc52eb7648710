#include "widgets/common/cover_pixmap.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace {

QImage coverImage(const QImage& image, const QSize& target)
{
    const QImage scaled =
        image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect middle((scaled.width() - target.width()) / 2,
                       (scaled.height() - target.height()) / 2, target.width(), target.height());
    return scaled.copy(middle);
}

} // namespace

QPixmap coverPixmap(const QImage& image, const QSize& target)
{
    return QPixmap::fromImage(coverImage(image, target));
}

namespace {

// The picture covering the target, cut to the shape; from the pixmap cache when it was cut
// before.
QPixmap shapedCoverPixmap(const QImage& image, const QSize& target, double ratio,
                          const QString& shapeKey, const QPainterPath& shape)
{
    if (image.isNull() || target.isEmpty()) {
        return {};
    }
    const QString key = QStringLiteral("pelorand-shaped-cover-%1-%2x%3@%4-")
                            .arg(image.cacheKey())
                            .arg(target.width())
                            .arg(target.height())
                            .arg(ratio) +
                        shapeKey;
    QPixmap shaped;
    if (QPixmapCache::find(key, &shaped)) {
        return shaped;
    }
    const QImage cover = coverImage(image, target);
    if (cover.isNull()) {
        return {};
    }
    QImage cut(cover.size(), QImage::Format_ARGB32_Premultiplied);
    cut.fill(Qt::transparent);
    QPainter painter(&cut);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cover);
    painter.drawPath(shape);
    painter.end();
    shaped = QPixmap::fromImage(std::move(cut));
    shaped.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, shaped);
    return shaped;
}

} // namespace

QPixmap roundedCoverPixmap(const QImage& image, const QSize& target, double radius, double ratio)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(target)), radius, radius);
    return shapedCoverPixmap(image, target, ratio,
                             QStringLiteral("rounded-") + QString::number(radius), shape);
}

QPixmap ellipseCoverPixmap(const QImage& image, const QSize& target, double ratio)
{
    QPainterPath shape;
    shape.addEllipse(QRectF(QPointF(0, 0), QSizeF(target)));
    return shapedCoverPixmap(image, target, ratio, QStringLiteral("ellipse"), shape);
}
