#pragma once

#include "services/media/decoded_image.h"
#include "services/media/image_loader.h"
#include "widgets/common/animated_image_player.h"

#include <QPixmap>
#include <QSizeF>
#include <QUrl>
#include <QWidget>

#include <memory>

class QLabel;
#include <optional>

// One picture from the image loader, fitted to the width it is given and never enlarged
// (height-for-width), drawn from the top left.
//
// Before the bytes arrive it reserves the space of its intrinsic size, when one is set, and
// draws nothing; without one it takes no space. Once decoded it takes the picture's logical
// size (pixels divided by the device pixel ratio) and says so through imageSizeKnown; the
// layout is asked again only when that size differs from the one reserved. A picture that
// cannot be shown becomes a small broken-image placeholder, with the picture's alternative
// text beside it when it has one, and loadFailed is emitted.
// Animations play through QMovie while the view is shown.
class NetworkImageView final : public QWidget {
    Q_OBJECT

public:
    NetworkImageView(ImageLoader& loader, const QUrl& source, QWidget* parent = nullptr);
    NetworkImageView(ImageLoader& loader, const QUrl& source, ImageLoadOptions options,
                     QWidget* parent = nullptr);

    const QUrl& source() const { return m_source; }

    // The space reserved before bytes arrive; a size that is not positive and finite counts
    // as none.
    void setIntrinsicSize(std::optional<QSizeF> logicalSize);
    std::optional<QSizeF> intrinsicSize() const { return m_intrinsicSize; }
    // Shown beside the broken-image placeholder (trimmed; one line, cut with an ellipsis).
    void setAltText(const QString& text);
    const QString& altText() const { return m_altText; }
    // The logical size once decoded.
    std::optional<QSizeF> imageSize() const;
    bool isLoading() const { return !m_image && !m_broken; }
    bool isBroken() const { return m_broken; }
    bool isAnimated() const { return m_animation.isLoaded(); }

    // The side of the broken-image placeholder.
    static constexpr int brokenPlaceholderSize = 48;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void imageSizeKnown(QSizeF logicalSize);
    void loadFailed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void apply(const ImageLoadResult& result);
    // The size the layout works with: the picture's, else the intrinsic one.
    std::optional<QSizeF> layoutSize() const;
    // Where the picture goes: fitted to the width and height, never enlarged.
    QRectF imageRect() const;
    void paintBroken(QPainter& painter);
    // Shows the alternative text beside a broken picture, else hides it.
    void updateAltLabel();
    // Beside the placeholder, cut to the width.
    void placeAltLabel();
    void paintImage(QPainter& painter, const QRectF& target);

    QUrl m_source;
    std::optional<QSizeF> m_intrinsicSize;
    std::shared_ptr<const DecodedImage> m_image;
    bool m_broken = false;
    QString m_altText;
    // Made when a broken picture has an alternative text.
    QLabel* m_altLabel = nullptr;
    // The still picture scaled for the last drawn size, in device pixels.
    QPixmap m_scaled;
    QSize m_scaledFor;
    AnimatedImagePlayer m_animation;
};
