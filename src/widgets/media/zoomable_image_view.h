#pragma once

#include "services/media/decoded_image.h"
#include "widgets/common/animated_image_player.h"

#include <QImage>
#include <QPointF>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <vector>

class CircularSpinner;
class ImageLoader;

// One picture from the image loader on a dark screen, fitted whole at first and zoomable from
// that fit up to twice the scale at which it covers the view; when zoomed it pans within its
// edges. Large JPEGs show a quick preview until the whole picture is decoded. While loading a
// spinner turns in the middle; a picture that cannot be shown becomes a broken-image sign.
//
// It takes no input itself: its owner turns the mouse, wheel and gestures into zoomAt and
// panBy. Smaller copies of a large picture are made on a worker, so that drawing it fitted
// neither scales the whole picture on the UI thread nor shimmers; so is the picture as it is
// drawn fitted, at that size in device pixels, which a paint then copies as it is.
class ZoomableImageView final : public QWidget {
    Q_OBJECT

public:
    ZoomableImageView(ImageLoader& loader, const QUrl& source, QWidget* parent = nullptr);

    const QUrl& source() const { return m_source; }
    bool isLoading() const { return !m_image && !m_broken; }
    bool isBroken() const { return m_broken; }
    // Whether a picture, a preview or the whole one, is there to draw.
    bool hasPicture() const { return m_image != nullptr; }
    // Whether the whole picture (not only its preview) has arrived.
    bool hasWholePicture() const { return m_image && !m_showingPreview; }
    // Whether a picture has been drawn on screen at least once.
    bool hasPainted() const { return m_painted; }
    // Whether the picture drawn fitted is there, made to the view's present size.
    bool hasFittedCopy() const;

    double scale() const { return m_scale; }
    double fitScale() const;
    double maxScale() const;
    bool isZoomed() const;
    // The picture's top left corner in the view.
    QPointF offset() const { return m_offset; }

    // Multiplies the scale, within its limits, keeping the picture point under `anchor`.
    void zoomAt(double factor, QPointF anchor);
    // Moves the picture within its edges; answers the part of `delta` that did not fit.
    QPointF panBy(QPointF delta);
    // Back to the whole picture, centred.
    void resetZoom();

Q_SIGNALS:
    void pictureShown();
    void loadFailed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applyPreview(const ImageLoadResult& result);
    void apply(const ImageLoadResult& result);
    void setPicture(std::shared_ptr<const DecodedImage> image, bool preview);
    void makeSmallerCopies();
    void makeFittedCopy();
    // The size in device pixels at which the picture is drawn fitted in the view as it is now.
    QSize fittedDeviceSize() const;
    void clampOffset();
    QSizeF pictureSize() const;
    // The copy to draw a picture this many device pixels wide from.
    const QImage& sourceFor(double deviceWidth) const;
    void paintBroken(QPainter& painter);
    // Says once that a picture is on screen.
    void notePainted();

    QUrl m_source;
    std::shared_ptr<const DecodedImage> m_image;
    bool m_showingPreview = false;
    bool m_broken = false;
    bool m_painted = false;
    // The whole picture halved again and again, largest first, once a worker made them.
    std::vector<QImage> m_smaller;
    // The preview, kept as one more smaller copy once the whole picture is there.
    QImage m_preview;
    int m_copiesGeneration = 0;
    // The picture drawn fitted, at fittedDeviceSize() when it was made.
    QImage m_fittedCopy;
    // A worker is making it.
    bool m_fittingPending = false;
    // Raised with every picture set: a copy made from an earlier one is dropped.
    int m_fittingGeneration = 0;
    // A worker is making the smaller copies.
    bool m_copiesPending = false;
    double m_scale = 1.0;
    QPointF m_offset;
    bool m_fitted = true;
    CircularSpinner* m_spinner;
    AnimatedImagePlayer m_animation;
};
