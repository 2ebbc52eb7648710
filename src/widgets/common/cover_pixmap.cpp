#include "widgets/common/cover_pixmap.h"

#include "services/media/decoded_image.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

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

// The cuts the views show, by picture, size and shape, each kept while its picture lives: a cut
// that outlived its picture could never be asked for again. Pictures are let go without a word,
// so the cuts of those that have gone are dropped at each new cut. It goes with the application.
class ShapedCuts final : public QObject {
public:
    using QObject::QObject;

    static ShapedCuts& instance()
    {
        static QPointer<ShapedCuts> cuts;
        if (!cuts) {
            cuts = new ShapedCuts(QCoreApplication::instance());
        }
        return *cuts;
    }

    QPixmap find(const QString& key, const DecodedImage* picture) const
    {
        const auto found = m_cuts.constFind(key);
        // The key names the picture by its address, which a later picture may take.
        return found != m_cuts.cend() && found->picture.lock().get() == picture ? found->pixmap
                                                                                : QPixmap();
    }

    void insert(const QString& key, const std::shared_ptr<const DecodedImage>& picture,
                const QPixmap& pixmap)
    {
        m_cuts.removeIf([](const auto& cut) { return cut.value().picture.expired(); });
        m_cuts.insert(key, Cut{picture, pixmap});
    }

private:
    struct Cut {
        std::weak_ptr<const DecodedImage> picture;
        QPixmap pixmap;
    };

    QHash<QString, Cut> m_cuts;
};

// The picture covering the target, cut to the shape; the one cut before when there is one.
QPixmap shapedCoverPixmap(const std::shared_ptr<const DecodedImage>& picture, const QSize& target,
                          double ratio, const QString& shapeKey, const QPainterPath& shape)
{
    if (!picture || picture->image.isNull() || target.isEmpty()) {
        return {};
    }
    const QString key = QStringLiteral("%1-%2x%3@%4-")
                            .arg(quintptr(picture.get()))
                            .arg(target.width())
                            .arg(target.height())
                            .arg(ratio) +
                        shapeKey;
    ShapedCuts& cuts = ShapedCuts::instance();
    if (QPixmap cut = cuts.find(key, picture.get()); !cut.isNull()) {
        return cut;
    }
    const QImage cover = coverImage(picture->image, target);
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
    QPixmap shaped = QPixmap::fromImage(std::move(cut));
    shaped.setDevicePixelRatio(ratio);
    cuts.insert(key, picture, shaped);
    return shaped;
}

} // namespace

QPixmap roundedCoverPixmap(const std::shared_ptr<const DecodedImage>& picture, const QSize& target,
                           double radius, double ratio)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(target)), radius, radius);
    return shapedCoverPixmap(picture, target, ratio,
                             QStringLiteral("rounded-") + QString::number(radius), shape);
}

QPixmap ellipseCoverPixmap(const std::shared_ptr<const DecodedImage>& picture, const QSize& target,
                           double ratio)
{
    QPainterPath shape;
    shape.addEllipse(QRectF(QPointF(0, 0), QSizeF(target)));
    return shapedCoverPixmap(picture, target, ratio, QStringLiteral("ellipse"), shape);
}
