#include "theme/app_icons.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>

namespace appIcons {

QString fontFamily()
{
    static const QString family = [] {
        const QString name = QStringLiteral("Material Design Icons");
        if (QFontDatabase::families().contains(name)) {
            return name;
        }
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/materialdesignicons-webfont/"
                           "materialdesignicons-webfont.ttf"));
        const QStringList loaded =
            id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return loaded.isEmpty() ? name : loaded.first();
    }();
    return family;
}

void paint(QPainter& painter, const QRectF& box, char16_t glyph, const QColor& color,
           double pixelSize)
{
    QFont font(fontFamily());
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setStyleStrategy(QFont::NoFontMerging);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, QString(QChar(glyph)));
    painter.restore();
}

QIcon icon(char16_t glyph, const QColor& color, int size)
{
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paint(painter, QRectF(0, 0, size, size), glyph, color, size);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace appIcons
