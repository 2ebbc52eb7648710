/*
 * Keeps the state of inline images by resource name and paints each one from it when the text
 * document draws the object. The setters move a name between a held image, a failure and neither,
 * and drawObject picks the picture, the mark or the placeholder accordingly. The setters only
 * store, so a repaint has to be asked for elsewhere.
 */
#include "widgets/post/post_inline_image_handler.h"

#include "services/media/decoded_image.h"
#include "theme/app_icons.h"

#include <QPainter>
#include <QTextImageFormat>

#include <algorithm>

PostInlineImageHandler::PostInlineImageHandler(QObject* parent)
    : QObject(parent)
    , m_placeholder(0, 0, 0, 20)
    , m_mark(Qt::gray)
{}

void PostInlineImageHandler::setImage(const QString& name,
                                      std::shared_ptr<const DecodedImage> image)
{
    // A name is never both held and failed: each of the two setters clears the other's entry.
    m_failed.remove(name);
    m_images.insert(name, std::move(image));
}

void PostInlineImageHandler::release(const QString& name)
{
    // A failure mark survives this; only setImage clears it.
    m_images.remove(name);
}

void PostInlineImageHandler::setFailed(const QString& name)
{
    m_images.remove(name);
    m_failed.insert(name);
}

void PostInlineImageHandler::setColors(const QColor& placeholder, const QColor& mark)
{
    m_placeholder = placeholder;
    m_mark = mark;
}

QSizeF PostInlineImageHandler::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    const QTextImageFormat image = format.toImageFormat();
    // A format that carries no width or height reads as 0, so the floor of 1 keeps the box from
    // vanishing.
    return {std::max(1.0, image.width()), std::max(1.0, image.height())};
}

void PostInlineImageHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                        const QTextFormat& format)
{
    const QString name = format.toImageFormat().name();
    const auto it = m_images.constFind(name);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    // An entry with a null pointer or null image falls through to the branches below.
    if (it != m_images.constEnd() && *it && !(*it)->image.isNull()) {
        // Fitted into the reserved box, centred, never stretched.
        const QImage& image = (*it)->image;
        // A 200 by 100 picture in a 100 by 100 box is drawn at 100 by 50, starting 25 below the
        // top.
        const QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        const QRectF target(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
        painter->drawImage(target, image);
    } else if (m_failed.contains(name)) {
        const double side = std::min({rect.width(), rect.height(), 20.0});
        appIcons::paint(*painter,
                        QRectF(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                        appIcons::imageBrokenVariant, m_mark, side);
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_placeholder);
        const double radius = std::min(rect.width(), rect.height()) / 6;
        painter->drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    }
    painter->restore();
}
