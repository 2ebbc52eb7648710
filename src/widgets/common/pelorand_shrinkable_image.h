#pragma once

#include <QRegion>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

// Sizes of an image fitted to the available width, and of its shrunk form.
struct PelorandShrinkableImageLayout {
    double displayedWidth = 0;
    double displayedHeight = 0;
    double shrunkWidth = 0;
    double shrunkHeight = 0;
    bool isShrunk = false;

    bool operator==(const PelorandShrinkableImageLayout& other) const = default;
};

// The image is scaled down to the available width (never up). Unless expanded, it counts as
// shrunk when its longer displayed side exceeds trigger factor x available width; the shrunk
// size then has a longer side of at most target factor x available width. An available width
// that is not a positive finite number is replaced by the intrinsic width.
PelorandShrinkableImageLayout
computePelorandShrinkableImageLayout(bool isExpanded, QSizeF intrinsicSize, double availableWidth,
                                     double targetWidthFactor, double triggerWidthFactor);

struct ColorScheme;
class QPainter;

// How a laid-out image is drawn, for this widget and for the pictures a post column paints.
namespace shrinkableImage {

// The height it takes: the image, and below a shrunk one the separating line and the strip.
int height(const PelorandShrinkableImageLayout& layout);
// The image's size, from the top left.
QSize imageSize(const PelorandShrinkableImageLayout& layout);
// The notice's frame of a shrunk image of the given height, from the top left: the shrunk
// image's width, within the available width.
QRect frameRect(const PelorandShrinkableImageLayout& layout, int availableWidth, int height);
// What shows of a shrunk image inside its frame: all but the outline, with the frame's top
// corners rounded (empty when the image is too small for that).
QRegion insideFrame(const QSize& image);
// Paints the frame of a shrunk image: a thin outline with rounded corners around the image
// and, under a thin line, a strip with an expand icon at its left edge.
void paintFrame(QPainter& painter, const QRect& frame, const ColorScheme& scheme);
// What the frame says, as tooltip and accessible name.
QString noticeText();

} // namespace shrinkableImage

// Shows a child (an image view) at its fitted size, or, when that is too large, smaller inside
// a framed notice (keyed "pelorand-shrunk-image-notice") exactly as wide as the shrunk image,
// with an expand icon in a strip below it (its tooltip and accessible name say that a tap
// expands it); a tap on the notice shows the fitted size until the source changes. The
// available width is the widget's own width (height-for-width). Without any known size the
// child is shown unchanged.
//
// The owner reports the loaded image's logical size (pixel size divided by its device pixel
// ratio) through setImageSize; until then the intrinsic size, when given, is used.
class PelorandShrinkableImage final : public QWidget {
    Q_OBJECT

public:
    using TapHandler = std::function<void()>;

    // Everything an image is made with, set before its first layout: a post makes thousands.
    struct Setup {
        QString source;
        std::optional<QSizeF> intrinsicSize;
        double triggerWidthFactor = 1.4;
        double targetWidthFactor = 0.5;
        TapHandler tapHandler;
    };

    explicit PelorandShrinkableImage(QWidget* child, QWidget* parent = nullptr);
    PelorandShrinkableImage(QWidget* child, Setup setup, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }

    void setIntrinsicSize(std::optional<QSizeF> size);
    void setImageSize(QSizeF logicalSize);
    // A new image: it starts shrunk again and its loaded size is forgotten.
    void setSource(const QString& key);
    const QString& source() const { return m_source; }
    void setWidthFactors(double triggerWidthFactor, double targetWidthFactor);
    // Runs on a tap while the image is not shrunk.
    void setTapHandler(TapHandler handler);

    bool isExpanded() const { return m_expanded; }
    // The known size: the loaded image's, else the intrinsic one (none when either side is not
    // a positive finite number).
    std::optional<QSizeF> knownSize() const;
    bool isShrunk() const;
    // The layout at the given width; none without a known size.
    std::optional<PelorandShrinkableImageLayout> layoutForWidth(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    // The notice's frame: the shrunk image's width, from the left edge.
    QRect frameRect(const PelorandShrinkableImageLayout& layout) const;
    void relayout();
    void updateCursor();

    QWidget* m_child;
    QWidget* m_notice = nullptr;
    std::optional<QSizeF> m_intrinsicSize;
    std::optional<QSizeF> m_imageSize;
    QString m_source;
    double m_triggerWidthFactor = 1.4;
    double m_targetWidthFactor = 0.5;
    TapHandler m_tapHandler;
    bool m_expanded = false;
    bool m_pressed = false;
};
