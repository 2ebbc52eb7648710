#pragma once

#include "services/media/image_loader.h"
#include "widgets/common/network_image_view.h"
#include "widgets/common/pelorand_shrinkable_image.h"

#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QWidget;
struct ColorScheme;

// A picture block of a post, laid out and painted by the column that holds it rather than
// being a view of its own: a post may hold thousands, and the reader sees a few at a time.
//
// It is fitted to the column's width and, when it may shrink, shrunk inside a framed notice
// exactly as a shrinkable image is (see PelorandShrinkableImage): the column paints the frame,
// and a tap on it shows the fitted size until the factors change nothing. Without an image
// loader the column paints a quiet placeholder of the reserved size. With one, the picture
// gets a NetworkImageView (a child of the column, loading near the visible part) once the
// column finds it near what the reader sees; the view shows the loaded picture, or the
// broken-image mark, and tells its size, which the picture then lays out at.
class PostPicture final {
public:
    struct Setup {
        // The normalised address.
        QString source;
        std::optional<QSizeF> intrinsicSize;
        QString alt;
        // Shown as the tooltip.
        QString title;
        QString heroTag;
        bool shrinkable = true;
        double triggerWidthFactor = 1.4;
        double targetWidthFactor = 0.5;
        // A numbered picture's tap (it opens the gallery); none: a tap does nothing.
        std::function<void()> onTap;
        // Where the picture comes from; none: the placeholder stays.
        ImageLoader* loader = nullptr;
        ImageLoadOptions loadOptions;
    };

    explicit PostPicture(Setup setup);
    ~PostPicture();
    PostPicture(const PostPicture&) = delete;
    PostPicture& operator=(const PostPicture&) = delete;

    const QString& source() const { return m_setup.source; }
    const QString& title() const { return m_setup.title; }
    const QString& heroTag() const { return m_setup.heroTag; }

    // The loaded picture's size, else the intrinsic one (none when not a usable size).
    std::optional<QSizeF> knownSize() const;
    bool isExpanded() const { return m_expanded; }
    // Shrunk at the width it stands at.
    bool isShrunk() const;
    int heightForWidth(int width) const;
    // Changes of size ask the column for a layout.
    void setWidthFactors(double triggerWidthFactor, double targetWidthFactor);

    // Where it stands in the column; the view follows.
    const QRect& rect() const { return m_rect; }
    void setRect(const QRect& rect);
    // Where the picture itself shows, in the column.
    QRect imageRect() const;
    // What takes a tap: the frame of a shrunk picture, else the whole picture.
    QRect tapRect() const;
    // A tap does something here: expands it or opens the gallery (the pointing hand).
    bool takesTaps() const;
    // A press on it goes no further: it may shrink, or it may be tapped.
    bool catchesPresses() const { return m_setup.shrinkable || bool(m_setup.onTap); }
    // The tooltip at a point of the column inside the picture: its title over the image, what
    // the frame does over the frame of a shrunk one.
    QString toolTipAt(const QPoint& point) const;
    // A tap at a point of the column: expands a shrunk picture, else runs the tap.
    void tap(const QPoint& point);

    // The view of the loaded picture, once made.
    NetworkImageView* view() const { return m_view; }
    // It has a loader and no view yet.
    bool waitsForView() const { return m_setup.loader && !m_view; }
    // Makes the view, as a child of the column, where the picture stands.
    void makeView(QWidget* column);

    // What the column paints of it: the frame of a shrunk one, the placeholder without a loader.
    void paint(QPainter& painter, const ColorScheme& scheme) const;

    // Run when its size may have changed.
    void setOnResize(std::function<void()> onResize) { m_onResize = std::move(onResize); }

private:
    std::optional<PelorandShrinkableImageLayout> layoutForWidth(int width) const;
    // Where the image goes inside the picture's rectangle at this width and height.
    QRect imageRectFor(int width, int height) const;
    void setImageSize(QSizeF logicalSize);
    void placeView();
    void resized();

    Setup m_setup;
    std::optional<QSizeF> m_imageSize;
    bool m_expanded = false;
    QRect m_rect;
    QPointer<NetworkImageView> m_view;
    std::function<void()> m_onResize;
};
