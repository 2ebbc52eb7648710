#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QTextObjectInterface>

#include <memory>

struct DecodedImage;

// Draws the inline images of one post text document: the picture once it is set, a quiet
// placeholder of the reserved size before and after it is released, a broken-image mark when
// it failed. It never loads anything itself; it holds the decoded pictures it is given, so the
// image loader's memory cache counts them.
class PostInlineImageHandler final : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit PostInlineImageHandler(QObject* parent = nullptr);

    void setImage(const QString& name, std::shared_ptr<const DecodedImage> image);
    void setFailed(const QString& name);
    // Back to the placeholder.
    void release(const QString& name);
    bool hasImage(const QString& name) const { return m_images.contains(name); }
    void setColors(const QColor& placeholder, const QColor& mark);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

private:
    QHash<QString, std::shared_ptr<const DecodedImage>> m_images;
    QSet<QString> m_failed;
    QColor m_placeholder;
    QColor m_mark;
};
