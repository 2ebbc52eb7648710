#pragma once

#include <QObject>
#include <QTextObjectInterface>

class EmbedHost;

// The layout's handler for the document's embed characters: each takes the width available on
// its line and the height of its view (or the space reserved for it until the view is built).
// It paints nothing: the embed's view stands on the character's rectangle.
class EmbedObjectInterface final : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit EmbedObjectInterface(EmbedHost* host, QObject* parent = nullptr);

    QSizeF intrinsicSize(QTextDocument* document, int positionInDocument,
                         const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document,
                    int positionInDocument, const QTextFormat& format) override;

private:
    EmbedHost* m_host;
};
