/*
 * Draws one picture, scaled by m_scale with its corner at m_offset, from whichever image is
 * cheapest at the moment. A cached picture is set at once; otherwise the whole picture and a
 * preview are requested together, and both end in setPicture. From there workers make halved
 * copies and a copy at the exact fitted size, whose results come back to the UI thread through
 * future watchers. Generation counters let those results be dropped when the picture has changed
 * meanwhile. Whatever changes the scale, the offset or the view's size must finish with
 * clampOffset, and m_fitted decides whether a resize refits the picture.
 */
#include "widgets/media/zoomable_image_view.h"

#include "services/media/image_loader.h"
#include "theme/app_icons.h"
#include "widgets/common/circular_spinner.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBrokenIconSize = 64;
// Smaller copies stop at this longer side; below it drawing from the next larger one is cheap.
constexpr int kSmallestCopySide = 512;
// The picture drawn fitted is made from a copy at most this many times as wide.
constexpr int kFittedCopyMaxShrink = 4;

// Rejects NaN and infinite sides as well as empty ones, since the scales are found by dividing by
// these sides.
bool isUsableSize(QSizeF size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 &&
           size.height() > 0;
}

// The longer side of the screen in device pixels: a preview this large looks sharp fitted.
int screenSide()
{
    // Screen size is in logical pixels, so 1440 x 900 at a ratio of 2 gives 2880. With no screen a
    // common width stands in.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return 1920;
    }
    const QSize size = screen->size() * screen->devicePixelRatio();
    return std::max(size.width(), size.height());
}

// Each copy is scaled from the one before, not from the whole, so every step handles a quarter of
// the previous pixels. A 4000 x 3000 picture gives 2000 x 1500 and 1000 x 750, then stops because
// 500 is below 512. The whole itself is not in the list.
std::vector<QImage> halvings(const QImage& whole)
{
    std::vector<QImage> copies;
    QImage level = whole;
    while (std::max(level.width(), level.height()) / 2 >= kSmallestCopySide) {
        level = level.scaled(level.width() / 2, level.height() / 2, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
        copies.push_back(level);
    }
    return copies;
}

} // namespace

ZoomableImageView::ZoomableImageView(ImageLoader& loader, const QUrl& source, QWidget* parent)
    : QWidget(parent)
    , m_source(source)
    , m_spinner(new CircularSpinner(40, this))
{
    // The owner takes the input.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A picture already in the cache is set within the constructor, so neither the spinner nor a
    // preview is needed and nothing is requested.
    if (ImageLoader::isAllowedSource(source)) {
        if (auto cached = loader.cachedImage(source)) {
            setPicture(std::move(cached), false);
            return;
        }
    }
    // The two answers may come in either order: applyPreview gives way to a picture that is
    // already there, while apply replaces a preview.
    loader.load(source, this, [this](const ImageLoadResult& result) { apply(result); });
    loader.preview(source, screenSide(), this,
                   [this](const ImageLoadResult& result) { applyPreview(result); });
}

// The smaller of the two ratios, so both sides fit. An unusable picture or an empty view answers 1
// rather than 0, because zoomAt and resizeEvent divide by a scale that comes from here.
double ZoomableImageView::fitScale() const
{
    const QSizeF size = pictureSize();
    if (!isUsableSize(size) || width() <= 0 || height() <= 0) {
        return 1.0;
    }
    return std::min(width() / size.width(), height() / size.height());
}

// A 4000 x 3000 picture in a 1000 x 600 view fits at 0.2 and covers at 0.25, so the limit is 0.5.
// The outer max keeps the limit from falling below fitScale, for instance in an empty view, as
// std::clamp needs an ordered range.
double ZoomableImageView::maxScale() const
{
    const QSizeF size = pictureSize();
    if (!isUsableSize(size)) {
        return 1.0;
    }
    const double cover = std::max(width() / size.width(), height() / size.height());
    return std::max(fitScale(), 2 * cover);
}

// The small margin keeps rounding in the scale from counting as zoom.
bool ZoomableImageView::isZoomed() const
{
    return m_image && m_scale > fitScale() * 1.0001;
}

void ZoomableImageView::zoomAt(double factor, QPointF anchor)
{
    if (!m_image || !std::isfinite(factor) || factor <= 0) {
        return;
    }
    // The anchor is turned into a picture point with the old scale, then the offset is chosen to
    // put that point back under it. With anchor 300, offset 100 and scale 0.5 the point is 400; at
    // scale 1 the offset becomes -100. clampOffset may still shift it near an edge.
    const double scale = std::clamp(m_scale * factor, fitScale(), maxScale());
    const QPointF point = (anchor - m_offset) / m_scale;
    m_scale = scale;
    m_offset = anchor - point * scale;
    m_fitted = !isZoomed();
    clampOffset();
    update();
}

QPointF ZoomableImageView::panBy(QPointF delta)
{
    if (!m_image) {
        return delta;
    }
    // The distance really moved is measured after clamping. If the offset is -450, its limit -500
    // and the delta -100, the picture moves by -50 and the other -50 goes back to the caller.
    const QPointF before = m_offset;
    m_offset += delta;
    clampOffset();
    const QPointF moved = m_offset - before;
    if (!moved.isNull()) {
        update();
    }
    return delta - moved;
}

void ZoomableImageView::resetZoom()
{
    if (!m_image) {
        return;
    }
    m_scale = fitScale();
    m_fitted = true;
    clampOffset();
    update();
}

void ZoomableImageView::clampOffset()
{
    const QSizeF size = pictureSize() * m_scale;
    // Each axis is handled alone: a side that fits is centred, a longer one may not leave a gap at
    // either edge. In a view 1000 wide, a picture 800 wide sits at 100, and one 1500 wide may lie
    // from -500 to 0.
    const auto clampAxis = [](double offset, double picture, double view) {
        if (picture <= view) {
            return (view - picture) / 2;
        }
        return std::clamp(offset, view - picture, 0.0);
    };
    m_offset = QPointF(clampAxis(m_offset.x(), size.width(), width()),
                       clampAxis(m_offset.y(), size.height(), height()));
}

QSizeF ZoomableImageView::pictureSize() const
{
    if (!m_image) {
        return {};
    }
    return isUsableSize(m_image->logicalSize) ? m_image->logicalSize
                                              : QSizeF(m_image->image.size());
}

// A late preview must not replace the whole picture, and a failed one is ignored because the whole
// picture may still come.
void ZoomableImageView::applyPreview(const ImageLoadResult& result)
{
    if (!m_image && !result.isBroken()) {
        setPicture(result.image, true);
    }
}

void ZoomableImageView::apply(const ImageLoadResult& result)
{
    if (!result.isBroken()) {
        setPicture(result.image, false);
        return;
    }
    if (m_image) {
        // The preview stays: better than nothing.
        return;
    }
    m_broken = true;
    m_spinner->hide();
    update();
    Q_EMIT loadFailed();
}

void ZoomableImageView::setPicture(std::shared_ptr<const DecodedImage> image, bool preview)
{
    const bool first = m_image == nullptr;
    // The preview has to be taken out of m_image before the next line overwrites it.
    if (m_showingPreview && !preview) {
        m_preview = m_image->image;
    }
    m_image = std::move(image);
    m_showingPreview = preview;
    m_spinner->hide();
    // A picture that was zoomed while it was a preview keeps its scale and offset when the whole
    // one arrives.
    if (first || m_fitted) {
        m_scale = fitScale();
        m_fitted = true;
    }
    clampOffset();
    if (!preview) {
        // The animation is loaded first because makeSmallerCopies and makeFittedCopy both ask
        // whether there is one, and make nothing for it.
        m_animation.load(*m_image, this);
        makeSmallerCopies();
    }
    // A copy made from the preview is of the same size as the whole picture's would be.
    m_fittedCopy = QImage();
    // A worker still busy with the earlier picture makes the call below return at once; its
    // finished handler sees the new generation, drops the result and starts again.
    ++m_fittingGeneration;
    makeFittedCopy();
    update();
}

void ZoomableImageView::makeSmallerCopies()
{
    // Captured by value, so the worker touches no member of the view and does not depend on its
    // lifetime.
    const QImage whole = m_image->image;
    if (m_animation.isLoaded() || std::max(whole.width(), whole.height()) / 2 < kSmallestCopySide) {
        return;
    }
    const int generation = ++m_copiesGeneration;
    m_copiesPending = true;
    auto* watcher = new QFutureWatcher<std::vector<QImage>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        if (generation == m_copiesGeneration) {
            m_smaller = watcher->result();
            m_copiesPending = false;
            // The fitted copy may have been put off until these copies came, so it is asked for
            // again here.
            makeFittedCopy();
            update();
        }
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run([whole] { return halvings(whole); }));
}

// Rounded to whole pixels and at least 1 x 1, so that a very thin picture still has a size to
// scale to.
QSize ZoomableImageView::fittedDeviceSize() const
{
    const QSizeF size = pictureSize() * fitScale() * devicePixelRatioF();
    return {std::max(1, int(std::lround(size.width()))),
            std::max(1, int(std::lround(size.height())))};
}

// The size is compared each time, so a copy made for another view size or pixel ratio is simply
// not used.
bool ZoomableImageView::hasFittedCopy() const
{
    return m_image && !m_fittedCopy.isNull() && m_fittedCopy.size() == fittedDeviceSize();
}

// At most one worker runs at a time. Calls made meanwhile do nothing, as the finished handler
// checks again with the size and picture of that moment.
void ZoomableImageView::makeFittedCopy()
{
    if (m_fittingPending || !m_image || m_animation.isLoaded() || width() <= 0 || height() <= 0 ||
        hasFittedCopy()) {
        return;
    }
    const QSize size = fittedDeviceSize();
    const QImage source = sourceFor(size.width());
    // A picture no larger than the view is drawn as it is. From the whole of a large one the
    // worker would take long: its smaller copies, once made, make this one.
    if (source.width() <= size.width() ||
        (m_copiesPending && source.width() > kFittedCopyMaxShrink * size.width())) {
        return;
    }
    // With a fitted width of 1000 device pixels, a source 4000 wide goes to the worker at once,
    // while one 5000 wide waits as long as the smaller copies are pending.
    m_fittingPending = true;
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, generation = m_fittingGeneration] {
                m_fittingPending = false;
                if (generation == m_fittingGeneration) {
                    m_fittedCopy = watcher->result();
                }
                watcher->deleteLater();
                // The view may have changed size meanwhile.
                if (hasFittedCopy()) {
                    update();
                } else {
                    makeFittedCopy();
                }
            });
    watcher->setFuture(QtConcurrent::run([source, size, ratio = devicePixelRatioF()] {
        QImage copy = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        copy.setDevicePixelRatio(ratio);
        return copy;
    }));
}

// Picks the narrowest image that is still at least as wide as asked: from widths 4000, 2000 and
// 1000, a request for 900 gets 1000 and one for 1500 gets 2000. If none is wide enough the whole
// is used. m_image must be set, and the reference lasts only as long as the members it points into
// stay unchanged.
const QImage& ZoomableImageView::sourceFor(double deviceWidth) const
{
    const QImage* best = &m_image->image;
    const auto consider = [&best, deviceWidth](const QImage& copy) {
        if (!copy.isNull() && copy.width() >= deviceWidth && copy.width() < best->width()) {
            best = &copy;
        }
    };
    for (const QImage& copy : m_smaller) {
        consider(copy);
    }
    consider(m_preview);
    return *best;
}

void ZoomableImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_broken) {
        paintBroken(painter);
        return;
    }
    if (!m_image) {
        return;
    }
    const QRectF target(m_offset, pictureSize() * m_scale);
    const QRectF visible = target & QRectF(rect());
    if (visible.isEmpty()) {
        return;
    }
    QImage frame;
    if (m_animation.isRunning()) {
        frame = m_animation.currentImage();
    }
    if (frame.isNull() && m_fitted && hasFittedCopy()) {
        // Already at the size it is drawn at: the paint copies its pixels, at whole pixels.
        painter.drawImage(QPointF(std::round(target.left()), std::round(target.top())),
                          m_fittedCopy);
        notePainted();
        return;
    }
    const double deviceWidth = target.width() * devicePixelRatioF();
    const QImage* source = !frame.isNull() ? &frame : &sourceFor(deviceWidth);
    bool smooth = true;
    if (frame.isNull() && m_copiesPending && source->width() > 2 * deviceWidth) {
        // Smoothing a large picture down to the screen would hold up the UI thread for tens of
        // milliseconds. Until the smaller copies come (they repaint), the screen-sized preview
        // stands in, else the picture drawn without smoothing.
        if (!m_preview.isNull()) {
            source = &m_preview;
        } else {
            smooth = false;
        }
    }
    // Source pixels per view pixel, so the visible part maps onto whichever image was chosen. With
    // a source 2000 wide on a target 1000 wide, a view starting 100 into the picture reads from
    // pixel 200.
    const double sx = source->width() / target.width();
    const double sy = source->height() / target.height();
    const QRectF from((visible.left() - target.left()) * sx, (visible.top() - target.top()) * sy,
                      visible.width() * sx, visible.height() * sy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawImage(visible, *source, from);
    notePainted();
}

// A preview counts too, so pictureShown comes with the first picture drawn and is not repeated for
// the whole one.
void ZoomableImageView::notePainted()
{
    if (!m_painted) {
        m_painted = true;
        Q_EMIT pictureShown();
    }
}

void ZoomableImageView::paintBroken(QPainter& painter)
{
    const QRectF box(QPointF(width() - kBrokenIconSize, height() - kBrokenIconSize) / 2,
                     QSizeF(kBrokenIconSize, kBrokenIconSize));
    appIcons::paint(painter, box, appIcons::imageBrokenVariant, QColor(255, 255, 255, 138),
                    kBrokenIconSize);
}

void ZoomableImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Done before the early return, since the spinner matters just while there is no picture.
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    if (!m_image) {
        return;
    }
    if (m_fitted) {
        m_scale = fitScale();
    } else {
        // The picture point in the middle stays in the middle.
        const QSizeF before =
            event->oldSize().isValid() ? QSizeF(event->oldSize()) : QSizeF(size());
        // Must be worked out with the old scale and offset, before either changes. A view that
        // grew may raise fitScale above the current scale, in which case the picture becomes
        // fitted again.
        const QPointF middle = (QPointF(before.width(), before.height()) / 2 - m_offset) / m_scale;
        m_scale = std::clamp(m_scale, fitScale(), maxScale());
        m_offset = QPointF(width(), height()) / 2 - middle * m_scale;
        m_fitted = !isZoomed();
    }
    clampOffset();
    makeFittedCopy();
}

void ZoomableImageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_animation.resume();
}

// An animation does not run on while the view is hidden; showEvent resumes it.
void ZoomableImageView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_animation.pause();
}
