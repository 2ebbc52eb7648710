#include "widgets/common/cover_pixmap.h"

#include <QImage>

QPixmap coverPixmap(const QImage& image, const QSize& target)
{
    const QImage scaled =
        image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect middle((scaled.width() - target.width()) / 2,
                       (scaled.height() - target.height()) / 2, target.width(), target.height());
    return QPixmap::fromImage(scaled.copy(middle));
}
