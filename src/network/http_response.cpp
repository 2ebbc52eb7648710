/*
 * Decodes a body to text by the charset its content-type names, else as UTF-8.
 */
#include "network/http_response.h"

#include <QStringDecoder>

QString HttpResponse::text() const
{
    const QByteArray contentType = headers.value("content-type");
    for (const QByteArray& param : contentType.split(';')) {
        const QByteArray p = param.trimmed();
        if (p.toLower().startsWith("charset=")) {
            QByteArray name = p.mid(8).trimmed();
            // The length check keeps a lone quote from counting as both ends.
            if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) {
                name = name.mid(1, name.size() - 2);
            }
            QStringDecoder decoder(name.constData());
            if (decoder.isValid()) {
                return decoder.decode(body);
            }
            // The first charset decides; an unknown one falls back to UTF-8.
            break;
        }
    }
    return QString::fromUtf8(body);
}
