/*
 * Computes the geometry of one picture block and keeps its optional child view in step with it.
 * heightForWidth answers for a width without changing anything, while setRect fixes where the
 * picture stands; imageRect, tapRect, toolTipAt, tap and paint all work from that rectangle, so
 * they need it set first. A loaded size, an expansion or new width factors change the layout, and
 * each of them goes through resized, which updates the view and then runs the stored callback.
 * makeView can add the view at any later moment, at the place already set.
 */
#include "widgets/post/post_picture.h"

#include "theme/color/color_scheme.h"
#include "widgets/common/network_image_view.h"

#include <QPainter>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The space a picture of no known size keeps while nothing can load it.
constexpr QSizeF kPlaceholderSize(320, 180);
constexpr double kPlaceholderRadius = 8;

} // namespace

PostPicture::PostPicture(Setup setup)
    : m_setup(std::move(setup))
{}

PostPicture::~PostPicture()
{
    // The column is the view's parent and may have deleted it first; the guarded pointer is then
    // null and nothing is deleted twice.
    delete m_view;
}

std::optional<QSizeF> PostPicture::knownSize() const
{
    // A loaded size wins even when it is unusable: the intrinsic size is not tried after it.
    const std::optional<QSizeF> size = m_imageSize ? m_imageSize : m_setup.intrinsicSize;
    if (!size || !std::isfinite(size->width()) || !std::isfinite(size->height()) ||
        size->width() <= 0 || size->height() <= 0) {
        return std::nullopt;
    }
    return size;
}

std::optional<PelorandShrinkableImageLayout> PostPicture::layoutForWidth(int width) const
{
    const std::optional<QSizeF> size = knownSize();
    if (!size) {
        return std::nullopt;
    }
    // One that may not shrink is laid out as an expanded one: fitted to the width.
    return computePelorandShrinkableImageLayout(m_expanded || !m_setup.shrinkable, *size, width,
                                                m_setup.targetWidthFactor,
                                                m_setup.triggerWidthFactor);
}

bool PostPicture::isShrunk() const
{
    const auto layout = layoutForWidth(m_rect.width());
    return layout && layout->isShrunk;
}

int PostPicture::heightForWidth(int width) const
{
    // A view that cannot shrink is the picture: its broken mark takes its own space.
    if (m_view && !m_setup.shrinkable) {
        return m_view->heightForWidth(width);
    }
    if (const auto layout = layoutForWidth(width)) {
        return shrinkableImage::height(*layout);
    }
    if (m_view) {
        return m_view->heightForWidth(width);
    }
    // With a loader but neither a size nor a view, the picture takes no height until one of them
    // is there.
    if (m_setup.loader) {
        return 0;
    }
    // A width of 160 gives a height of 90; a width of 500 is cut to 320 and gives 180.
    const double fitted = std::min<double>(width, kPlaceholderSize.width());
    return int(std::ceil(fitted * kPlaceholderSize.height() / kPlaceholderSize.width()));
}

void PostPicture::setWidthFactors(double triggerWidthFactor, double targetWidthFactor)
{
    m_setup.triggerWidthFactor = triggerWidthFactor;
    m_setup.targetWidthFactor = targetWidthFactor;
    resized();
}

void PostPicture::setRect(const QRect& rect)
{
    if (rect != m_rect) {
        m_rect = rect;
        placeView();
    }
}

QRect PostPicture::imageRectFor(int width, int height) const
{
    // A picture that may not shrink fills its whole rectangle, which leaves room for a broken mark
    // of the view's own height.
    if (m_setup.shrinkable) {
        if (const auto layout = layoutForWidth(width)) {
            return {QPoint(0, 0), shrinkableImage::imageSize(*layout)};
        }
    }
    return {0, 0, width, height};
}

QRect PostPicture::imageRect() const
{
    return imageRectFor(m_rect.width(), m_rect.height()).translated(m_rect.topLeft());
}

QRect PostPicture::tapRect() const
{
    const auto layout = layoutForWidth(m_rect.width());
    if (layout && layout->isShrunk) {
        return shrinkableImage::frameRect(*layout, m_rect.width(), m_rect.height())
            .translated(m_rect.topLeft());
    }
    return m_rect;
}

bool PostPicture::takesTaps() const
{
    // A shrunk picture takes taps even without a tap handler, because the tap expands it.
    return isShrunk() || m_setup.onTap;
}

QString PostPicture::toolTipAt(const QPoint& point) const
{
    // The image is tested first since it lies within the frame, so the frame's notice shows only
    // around it.
    if (imageRect().contains(point)) {
        return m_setup.title;
    }
    if (isShrunk() && tapRect().contains(point)) {
        return shrinkableImage::noticeText();
    }
    return {};
}

void PostPicture::tap(const QPoint& point)
{
    if (!tapRect().contains(point)) {
        return;
    }
    if (isShrunk()) {
        // Nothing sets this back, so the picture stays expanded and the next tap reaches the
        // handler.
        m_expanded = true;
        resized();
    } else if (m_setup.onTap) {
        // The copy keeps the callable alive should running it destroy this picture.
        const std::function<void()> onTap = m_setup.onTap;
        onTap();
    }
}

void PostPicture::makeView(QWidget* column)
{
    if (!waitsForView()) {
        return;
    }
    auto* view = new NetworkImageView(*m_setup.loader, QUrl(m_setup.source), m_setup.loadOptions,
                                      NetworkImageView::Loading::WhenNear, column);
    view->setObjectName(QStringLiteral("post-image"));
    view->setIntrinsicSize(m_setup.intrinsicSize);
    view->setAltText(m_setup.alt);
    if (!m_setup.heroTag.isEmpty()) {
        view->setProperty("heroTag", m_setup.heroTag);
    }
    if (!m_setup.title.isEmpty()) {
        view->setToolTip(m_setup.title);
    }
    // The view is the connection's context and the destructor deletes the view, so the captured
    // pointer is not used after this picture is gone.
    QObject::connect(view, &NetworkImageView::imageSizeKnown, view,
                     [this](QSizeF size) { setImageSize(size); });
    // Stored before placing, because placeView does nothing without a view.
    m_view = view;
    placeView();
    view->show();
}

void PostPicture::setImageSize(QSizeF logicalSize)
{
    // A repeated report of the same size asks for no new layout.
    if (m_imageSize != logicalSize) {
        m_imageSize = logicalSize;
        resized();
    }
}

void PostPicture::placeView()
{
    if (!m_view) {
        return;
    }
    const QRect image = imageRect();
    m_view->setGeometry(image);
    const bool shrunk = isShrunk();
    // What the frame says reaches those who cannot see it.
    m_view->setAccessibleName(shrunk ? shrinkableImage::noticeText() : QString());
    // The frame's outline and corners stay visible around a shrunk picture.
    const QRegion inside = shrunk ? shrinkableImage::insideFrame(image.size()) : QRegion();
    // An empty region means there is nothing to cut, and a mask left from an earlier shrunk state
    // has to go.
    if (inside.isEmpty()) {
        m_view->clearMask();
    } else {
        m_view->setMask(inside);
    }
    if (takesTaps()) {
        m_view->setCursor(Qt::PointingHandCursor);
    } else {
        m_view->unsetCursor();
    }
}

void PostPicture::resized()
{
    // Placed here as well because setRect skips an unchanged rectangle, while the image inside it,
    // its mask or its cursor may have changed.
    placeView();
    if (m_onResize) {
        m_onResize();
    }
}

void PostPicture::paint(QPainter& painter, const ColorScheme& scheme) const
{
    const auto layout = layoutForWidth(m_rect.width());
    const bool shrunk = layout && layout->isShrunk;
    if (shrunk) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        shrinkableImage::paintFrame(painter, tapRect(), scheme);
        painter.restore();
    }
    if (m_setup.loader) {
        // The view paints the picture once it has it; nothing shows before.
        return;
    }
    const QRect image = imageRect();
    const QSizeF reserved = m_setup.intrinsicSize.value_or(kPlaceholderSize);
    painter.save();
    if (shrunk) {
        const QRegion inside = shrinkableImage::insideFrame(image.size());
        if (!inside.isEmpty()) {
            // The region is relative to the image, as the view's mask is, and has to be moved into
            // the column's coordinates for painting.
            painter.setClipRegion(inside.translated(image.topLeft()));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.surfaceContainerHighest);
    // With no known size in a column 600 wide, the image rectangle spans 600 but the placeholder
    // is painted only 320 wide.
    painter.drawRoundedRect(QRectF(image.left(), image.top(),
                                   std::min<double>(image.width(), reserved.width()),
                                   image.height()),
                            kPlaceholderRadius, kPlaceholderRadius);
    painter.restore();
}
