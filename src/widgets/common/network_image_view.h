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
//
// Loaded WhenNear, the view asks for its picture only once it comes near the visible part of
// the scroll area it is in (at once when it is in none), decoded at the size it is shown at
// in device pixels (at most a few screens), and asks again, larger, when it grows past that.
// Once far from the visible part it lets go of the picture and keeps only its size, so the
// layout stays as it is; coming back it takes the picture from the loader's memory cache or
// loads it again.
class NetworkImageView final : public QWidget {
    Q_OBJECT

public:
    enum class Loading {
        // The whole picture, as soon as the view is made.
        AtOnce,
        // As described above.
        WhenNear,
    };

    NetworkImageView(ImageLoader& loader, const QUrl& source, QWidget* parent = nullptr);
    NetworkImageView(ImageLoader& loader, const QUrl& source, ImageLoadOptions options,
                     QWidget* parent = nullptr);
    NetworkImageView(ImageLoader& loader, const QUrl& source, ImageLoadOptions options,
                     Loading loading, QWidget* parent = nullptr);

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
    // Whether the view holds its decoded picture now.
    bool holdsImage() const { return m_image != nullptr; }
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
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void apply(const ImageLoadResult& result);
    void startLoad();
    // Near the visible part, or far from it (WhenNear only).
    void setNear(bool near);
    // Lets go of the decoded picture, keeping its size.
    void release();
    // The pixels the picture is decoded to fit in, for the size the view is shown at now.
    QSize wantedDecodeSize() const;
    // Asks again, larger, when the view is shown larger than the decoded picture serves.
    void loadSharperIfNeeded();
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

    ImageLoader* m_loader;
    QUrl m_source;
    ImageLoadOptions m_options;
    Loading m_loading = Loading::AtOnce;
    bool m_near = false;
    // Handed to the watcher of its scroll area (on the first show).
    bool m_watched = false;
    // A load asked for and not yet answered, and the size it asked for.
    bool m_requested = false;
    QSize m_requestedFit;
    std::optional<QSizeF> m_intrinsicSize;
    std::shared_ptr<const DecodedImage> m_image;
    // The picture's logical size once known; kept when the picture is let go.
    std::optional<QSizeF> m_knownSize;
    bool m_broken = false;
    QString m_altText;
    // Made when a broken picture has an alternative text.
    QLabel* m_altLabel = nullptr;
    // The still picture scaled down for the last drawn size, in device pixels, when it is
    // larger than that size.
    QImage m_scaled;
    QSize m_scaledFor;
    AnimatedImagePlayer m_animation;
};
