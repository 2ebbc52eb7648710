/*
 * Shows one picture page at a time and moves between pages by keys, drags, flicks or calls. Two
 * values place everything: m_current is the page at rest and m_offset is how far, in pixels, the
 * strip is shifted from there. Drags and the slide animation change the offset and call
 * layoutPages, which positions the pages and keeps just the current one and its neighbours alive.
 * A drag begins as pending, becomes panning inside a zoomed picture or paging across pages, and a
 * paging drag ends in settle. Wheel and pinch gestures zoom the current page.
 */
#include "widgets/media/photo_gallery_pager.h"

#include "widgets/media/zoomable_image_view.h"

#include <QApplication>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSlideMs = 280;
// A drag past this share of the width turns the page on release...
constexpr double kTurnShare = 0.2;
// ...and so does a flick faster than this, in pixels per millisecond.
constexpr double kFlickSpeed = 0.4;
// How much of a drag past the first or last page moves the page.
constexpr double kEdgeResistance = 0.35;
// One notch of the wheel zooms by this much.
constexpr double kWheelNotchZoom = 1.2;

} // namespace

// The index is brought into range: 7 of 3 pages becomes 2, and an empty gallery uses 0. The
// factory is already called from here for the first pages, before the caller can connect to the
// pager's signals.
PhotoGalleryPager::PhotoGalleryPager(int count, int initialIndex, PageFactory factory,
                                     QWidget* parent)
    : QWidget(parent)
    , m_count(std::max(0, count))
    , m_current(std::clamp(initialIndex, 0, std::max(0, count - 1)))
    , m_factory(std::move(factory))
    , m_slide(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    grabGesture(Qt::PinchGesture);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_offset = value.toDouble();
        layoutPages();
    });
    layoutPages();
}

// Makes index the current page without a visible jump. At width 400, going from page 2 to 3 with
// an offset of -100 gives an offset of 300: page 3 sits at 300 both before and after, then slides
// to 0. An index out of range or equal to the current one is ignored and sends no signal.
void PhotoGalleryPager::showPage(int index, bool animated)
{
    if (index < 0 || index >= m_count || index == m_current) {
        return;
    }
    m_slide->stop();
    // The pages stay where they are on screen; then they slide to rest.
    m_offset += double(index - m_current) * width();
    m_current = index;
    layoutPages();
    updateCursor();
    // Sent after the layout, so a receiver finds the new page created and current, though its
    // slide has not started yet.
    Q_EMIT currentIndexChanged(index);
    if (animated && m_animationsEnabled && isVisible()) {
        slideTo(0);
    } else {
        m_offset = 0;
        layoutPages();
    }
}

// Moves the strip to an offset in a time that fits the distance: 300 of a 400-wide page takes 210
// ms, short ways take at least 120 ms, and more than one width is capped at 280 ms. Under half a
// pixel, or when hidden or without animations, it jumps.
void PhotoGalleryPager::slideTo(double offset)
{
    m_slide->stop();
    if (!m_animationsEnabled || !isVisible() || std::abs(offset - m_offset) < 0.5) {
        m_offset = offset;
        layoutPages();
        return;
    }
    const double share = std::min(1.0, std::abs(offset - m_offset) / std::max(1, width()));
    m_slide->setDuration(std::max(120, int(kSlideMs * share)));
    m_slide->setStartValue(m_offset);
    m_slide->setEndValue(offset);
    m_slide->start();
}

// Deletes pages more than one step from the current one, creates the missing ones and places them.
// With no pages the last index is -1, so the factory is not called. A page's zoom is lost with its
// widget, and pointers to pages must not be kept across a page change.
void PhotoGalleryPager::layoutPages()
{
    const int first = std::max(0, m_current - 1);
    const int last = std::min(m_count - 1, m_current + 1);
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (it.key() < first || it.key() > last) {
            delete it.value();
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = first; index <= last; ++index) {
        ZoomableImageView* view = m_pages.value(index);
        if (!view) {
            view = m_factory(index, this);
            m_pages.insert(index, view);
            // A child added to a parent that is already visible stays hidden until it is shown.
            view->show();
        }
        // At width 400 and offset -100 the current page lies at -100, the next at 300 and the
        // previous at -500.
        const int x = int(std::lround(double(index - m_current) * width() + m_offset));
        view->setGeometry(x, 0, width(), height());
    }
}

void PhotoGalleryPager::updateCursor()
{
    const ZoomableImageView* view = page(m_current);
    if (m_drag == Drag::panning || m_drag == Drag::paging) {
        setCursor(Qt::ClosedHandCursor);
    } else if (view && view->isZoomed()) {
        setCursor(Qt::OpenHandCursor);
    } else {
        unsetCursor();
    }
}

void PhotoGalleryPager::zoomCurrent(double factor, QPointF anchor)
{
    if (ZoomableImageView* view = page(m_current)) {
        // The anchor comes in the pager's coordinates and is mapped into the page, which may be
        // shifted by the offset; otherwise the zoom would centre on the wrong spot.
        view->zoomAt(factor, view->mapFrom(this, anchor));
        updateCursor();
    }
}

bool PhotoGalleryPager::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is a change, not a factor: 0.05 means 5 % larger, so 1 is added.
            zoomCurrent(1.0 + gesture->value(), gesture->position());
            return true;
        }
    } else if (event->type() == QEvent::Gesture) {
        gestureEvent(static_cast<QGestureEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void PhotoGalleryPager::gestureEvent(QGestureEvent* event)
{
    auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
    if (!pinch) {
        return;
    }
    if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged) {
        // The pinch centre is given in screen coordinates, unlike the positions of the wheel and
        // of native gestures.
        zoomCurrent(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
    }
    event->accept(pinch);
}

void PhotoGalleryPager::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        showPrevious();
        break;
    case Qt::Key_Right:
        showNext();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PhotoGalleryPager::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A page caught while it slides stays where it is under the finger.
    m_slide->stop();
    // The press alone does not choose between panning and paging; the first move beyond the drag
    // distance does.
    m_drag = Drag::pending;
    m_pressPos = event->position();
    m_lastPos = m_pressPos;
    m_velocity = 0;
    m_lastMoveTime = event->timestamp();
    setFocus(Qt::MouseFocusReason);
}

void PhotoGalleryPager::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == Drag::none) {
        return;
    }
    const QPointF position = event->position();
    if (m_drag == Drag::pending) {
        // Small moves leave m_lastPos and the time at the press, so the first accepted move
        // carries the whole way since then and the picture does not lag behind the pointer.
        if ((position - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
            return;
        }
        const ZoomableImageView* view = page(m_current);
        // Panning needs a zoomed picture at rest. If a slide was caught halfway, the drag goes on
        // moving the pages even when the picture is zoomed.
        m_drag =
            view && view->isZoomed() && std::abs(m_offset) < 0.5 ? Drag::panning : Drag::paging;
        updateCursor();
    }
    const QPointF delta = position - m_lastPos;
    m_lastPos = position;
    const qint64 elapsed = qint64(event->timestamp() - m_lastMoveTime);
    m_lastMoveTime = event->timestamp();
    // Two events with the same time would divide by zero, so the old speed is kept. Otherwise the
    // newest move weighs 0.6: from rest, two moves of 10 pixels in 10 ms give 0.6 and then 0.84.
    if (elapsed > 0) {
        m_velocity = 0.6 * (delta.x() / double(elapsed)) + 0.4 * m_velocity;
    }
    dragBy(delta);
}

void PhotoGalleryPager::dragBy(QPointF delta)
{
    double dx = delta.x();
    if (m_drag == Drag::panning) {
        ZoomableImageView* view = page(m_current);
        const QPointF rest = view ? view->panBy(delta) : delta;
        // At the picture's edge the rest of a sideways drag turns the page.
        if (std::abs(rest.x()) < 1 || std::abs(rest.x()) < std::abs(delta.y())) {
            return;
        }
        // From here on the drag stays with the pages until release; it does not return to panning.
        m_drag = Drag::paging;
        dx = rest.x();
    }
    // Past either end the strip follows at 0.35 of the pointer's way: 100 pixels to the right on
    // the first page shift it by 35. A single page is both first and last, so it resists both
    // ways.
    const bool pastEdge =
        (m_current == 0 && m_offset + dx > 0) || (m_current == m_count - 1 && m_offset + dx < 0);
    if (pastEdge) {
        dx *= kEdgeResistance;
    }
    m_offset += dx;
    layoutPages();
}

void PhotoGalleryPager::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_drag == Drag::none) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool paging = m_drag == Drag::paging;
    m_drag = Drag::none;
    // A hand that stopped before letting go does not flick.
    const double velocity = event->timestamp() - m_lastMoveTime > 80 ? 0.0 : m_velocity;
    if (paging) {
        settle(velocity);
    }
    updateCursor();
}

// Decides where a released page goes. At width 400 an offset of -81 turns to the next page, and so
// does -30 at a speed of -0.5. A flick counts just when it goes the same way as the offset, so
// flicking back from a small shift returns to the current page.
void PhotoGalleryPager::settle(double velocity)
{
    const double turn = width() * kTurnShare;
    int target = m_current;
    if (m_offset < -turn || (velocity < -kFlickSpeed && m_offset < 0)) {
        target = m_current + 1;
    } else if (m_offset > turn || (velocity > kFlickSpeed && m_offset > 0)) {
        target = m_current - 1;
    }
    // Beyond the first or last page there is no target, and the strip slides back to rest.
    if (target != m_current && target >= 0 && target < m_count) {
        showPage(target);
    } else {
        slideTo(0);
    }
}

void PhotoGalleryPager::wheelEvent(QWheelEvent* event)
{
    double notches = event->angleDelta().y() / 120.0;
    // Some touchpads report pixels alone; 60 of them then count as one notch. Two notches zoom by
    // 1.44, and one the other way by 1 / 1.2.
    if (notches == 0 && !event->pixelDelta().isNull()) {
        notches = event->pixelDelta().y() / 60.0;
    }
    if (notches != 0) {
        zoomCurrent(std::pow(kWheelNotchZoom, notches), event->position());
    }
    event->accept();
}

void PhotoGalleryPager::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The offset is measured in pixels of the old width, and a running slide would go on writing
    // such values. Dropping both puts the current page at rest in the new size; after showPage
    // that is already the page being slid to.
    m_slide->stop();
    m_offset = 0;
    layoutPages();
}
