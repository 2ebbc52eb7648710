/*
 * Answers the text layout's size queries for embed characters by asking the host afresh each time,
 * so a changed view height takes effect only when the layout asks again.
 */
#include "widgets/composer/embeds/embed_object_interface.h"

#include "widgets/composer/embeds/embed_host.h"

EmbedObjectInterface::EmbedObjectInterface(EmbedHost* host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{}

QSizeF EmbedObjectInterface::intrinsicSize(QTextDocument*, int positionInDocument,
                                           const QTextFormat& format)
{
    return QSizeF(m_host->availableWidth(positionInDocument), m_host->heightOf(format));
}

void EmbedObjectInterface::drawObject(QPainter*, const QRectF&, QTextDocument*, int,
                                      const QTextFormat&)
{}
