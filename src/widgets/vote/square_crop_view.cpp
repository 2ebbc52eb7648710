/*
 * Draws a picture with a square selection over it and lets the mouse move or resize that
 * selection. The selection is kept in pixels of the turned full-size picture, so resizing the view
 * leaves it as it is; toPicture() and toView() convert through pictureRect(), which is worked out
 * anew from the widget's size. A press picks the kind of drag, moves change the selection and a
 * release ends the drag. Changes to the selection go through square_crop_selection, then ask for a
 * repaint and emit selectionChanged().
 */
#include "widgets/vote/square_crop_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace sel = square_crop_selection;

namespace {

// Leaves room for the thick corner strokes when the frame lies on the picture's edge. It is less
// than handleReach, so such a corner can also be grabbed from the margin.
constexpr int kViewPadding = 12;
const QColor kScrim(0, 0, 0, 140);
const QColor kFrame(255, 255, 255, 220);
const QColor kGrid(255, 255, 255, 110);

} // namespace

SquareCropView::SquareCropView(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // on hovering.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(160, 160);
}

void SquareCropView::setImage(const QImage& preview, QSize fullSize)
{
    m_preview = preview;
    // The scaled copy is checked by size alone, so a new picture shown at the same size would
    // otherwise appear as the old one.
    m_scaledPreview = QPixmap();
    m_fullSize = fullSize;
    m_turns = 0;
    m_selection = sel::initial(QSizeF(fullSize));
    update();
    Q_EMIT selectionChanged();
}

QRect SquareCropView::selectionPixels() const
{
    return sel::toPixels(m_selection, turnedSize().toSize());
}

void SquareCropView::setSelection(const QRectF& selection)
{
    m_selection = sel::moved(selection, {}, turnedSize());
    update();
    Q_EMIT selectionChanged();
}

void SquareCropView::rotateLeft()
{
    if (m_fullSize.isEmpty()) {
        return;
    }
    // The selection is turned before m_turns changes, because turnedSize() depends on m_turns and
    // has to give the size the selection still refers to.
    m_selection = sel::turnedAnticlockwise(m_selection, turnedSize());
    // Three steps forward equal one back and keep the value in 0 to 3: from 0 it goes to 3, where
    // subtracting one would give -1.
    m_turns = (m_turns + 3) % 4;
    update();
    Q_EMIT selectionChanged();
}

void SquareCropView::rotateRight()
{
    if (m_fullSize.isEmpty()) {
        return;
    }
    m_selection = sel::turnedClockwise(m_selection, turnedSize());
    m_turns = (m_turns + 1) % 4;
    update();
    Q_EMIT selectionChanged();
}

QSizeF SquareCropView::turnedSize() const
{
    return sel::turnedSize(QSizeF(m_fullSize), m_turns);
}

// Fits the turned picture into the padded view and centres it. In a view of 424 by 324 the area is
// 400 by 300; a picture of 4000 by 2000 becomes 400 by 200 with its top left at (12, 62). Empty
// when there is no picture or no room, which callers check before they divide by its width.
QRectF SquareCropView::pictureRect() const
{
    const QSizeF picture = turnedSize();
    const QRectF area =
        QRectF(rect()).adjusted(kViewPadding, kViewPadding, -kViewPadding, -kViewPadding);
    if (picture.isEmpty() || area.isEmpty()) {
        return {};
    }
    const QSizeF fitted = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return {area.center().x() - fitted.width() / 2, area.center().y() - fitted.height() / 2,
            fitted.width(), fitted.height()};
}

QPointF SquareCropView::toPicture(QPointF viewPoint) const
{
    const QRectF shown = pictureRect();
    if (shown.isEmpty()) {
        return {};
    }
    // One factor serves both axes because the fit keeps the aspect ratio. With 4000 pixels shown
    // over 400 it is 10, so a point 100 right of and 50 below the picture's corner becomes (1000,
    // 500). Points outside the picture are not clamped.
    const double scale = turnedSize().width() / shown.width();
    return (viewPoint - shown.topLeft()) * scale;
}

QRectF SquareCropView::toView(const QRectF& pictureRect) const
{
    const QRectF shown = this->pictureRect();
    if (shown.isEmpty()) {
        return {};
    }
    const double scale = shown.width() / turnedSize().width();
    return {shown.left() + pictureRect.left() * scale, shown.top() + pictureRect.top() * scale,
            pictureRect.width() * scale, pictureRect.height() * scale};
}

std::optional<sel::Corner> SquareCropView::cornerAt(QPointF viewPoint) const
{
    const QRectF frame = toView(m_selection);
    if (frame.isEmpty()) {
        return std::nullopt;
    }
    const std::pair<QPointF, sel::Corner> corners[] = {
        {frame.topLeft(), sel::Corner::topLeft},
        {frame.topRight(), sel::Corner::topRight},
        {frame.bottomLeft(), sel::Corner::bottomLeft},
        {frame.bottomRight(), sel::Corner::bottomRight},
    };
    // The reach is a square around each corner, and the first match wins. In a frame 20 wide the
    // centre is 10 from all four corners on both axes, so it counts as the top left.
    for (const auto& [point, corner] : corners) {
        if (std::abs(point.x() - viewPoint.x()) <= handleReach &&
            std::abs(point.y() - viewPoint.y()) <= handleReach) {
            return corner;
        }
    }
    return std::nullopt;
}

void SquareCropView::updateCursor(QPointF viewPoint)
{
    // Corners are tested before the inside, as in mousePressEvent(), because their reach extends
    // into the frame. Keep both in the same order, or the cursor would promise another drag than
    // the press starts.
    if (const auto corner = cornerAt(viewPoint)) {
        const bool falling = *corner == sel::Corner::topLeft || *corner == sel::Corner::bottomRight;
        setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else if (toView(m_selection).contains(viewPoint)) {
        setCursor(Qt::SizeAllCursor);
    } else {
        unsetCursor();
    }
}

void SquareCropView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_fullSize.isEmpty()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF point = event->position();
    if (const auto corner = cornerAt(point)) {
        m_drag = Drag::corner;
        m_corner = *corner;
    } else if (toView(m_selection).contains(point)) {
        m_drag = Drag::move;
    } else {
        m_drag = Drag::none;
    }
    m_lastPoint = toPicture(point);
    event->accept();
}

void SquareCropView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    if (m_drag == Drag::none) {
        updateCursor(point);
        return;
    }
    const QPointF picturePoint = toPicture(point);
    const QSizeF size = turnedSize();
    if (m_drag == Drag::move) {
        // A move adds the step since the last event, so m_lastPoint has to be brought up to date
        // each time; a resize takes the pointer's position itself. Both work in picture pixels.
        m_selection = sel::moved(m_selection, picturePoint - m_lastPoint, size);
    } else {
        const double minSide = std::min(size.width(), size.height()) * minSideShare;
        m_selection = sel::resized(m_selection, m_corner, picturePoint, size, minSide);
    }
    m_lastPoint = picturePoint;
    update();
    Q_EMIT selectionChanged();
}

void SquareCropView::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag = Drag::none;
    // The cursor is left alone during a drag, so it is brought up to date here for where the
    // pointer ended.
    updateCursor(event->position());
}

void SquareCropView::paintEvent(QPaintEvent*)
{
    const QRectF shown = pictureRect();
    if (shown.isEmpty() || m_preview.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    painter.translate(shown.center());
    painter.rotate(90.0 * m_turns);
    // The preview is stored unturned while shown has the turned shape, so odd turns swap the sides
    // back before the rotated painter draws. For a shown area of 200 by 400 after one turn, 400 by
    // 200 is drawn about the centre and the rotation makes it fill the area.
    const QSizeF upright = (m_turns % 2) != 0 ? shown.size().transposed() : shown.size();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (upright * ratio).toSize();
    // Compared in device pixels: 400 by 200 at a ratio of 2 needs a copy of 800 by 400.
    // QPixmap::size() stays in device pixels after the ratio is set, so the check holds on the
    // next paint.
    if (m_scaledPreview.size() != pixels) {
        m_scaledPreview = QPixmap::fromImage(
            m_preview.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaledPreview.setDevicePixelRatio(ratio);
    }
    painter.drawPixmap(
        QRectF(-upright.width() / 2, -upright.height() / 2, upright.width(), upright.height()),
        m_scaledPreview, QRectF(QPointF(0, 0), QSizeF(m_scaledPreview.size())));
    painter.restore();

    const QRectF frame = toView(m_selection);
    QPainterPath surround;
    surround.addRect(shown);
    surround.addRect(frame);
    // With the odd-even rule the frame, covered by both rectangles, is left out of the fill, and
    // only the surround is darkened.
    surround.setFillRule(Qt::OddEvenFill);
    painter.fillPath(surround, kScrim);

    painter.setPen(QPen(kGrid, 1));
    for (int i = 1; i < 3; ++i) {
        const double x = frame.left() + frame.width() * i / 3;
        const double y = frame.top() + frame.height() * i / 3;
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    }
    painter.setPen(QPen(kFrame, 2));
    painter.drawRect(frame);
    // The arms run inwards along the frame's sides. The limit of a third keeps two arms on one
    // side apart: a frame 30 wide gets arms of 10.
    const double arm = std::min(20.0, frame.width() / 3);
    painter.setPen(QPen(kFrame, 4, Qt::SolidLine, Qt::SquareCap));
    const QPointF corners[] = {frame.topLeft(), frame.topRight(), frame.bottomLeft(),
                               frame.bottomRight()};
    for (const QPointF& corner : corners) {
        const double dx = corner.x() == frame.left() ? arm : -arm;
        const double dy = corner.y() == frame.top() ? arm : -arm;
        painter.drawLine(corner, corner + QPointF(dx, 0));
        painter.drawLine(corner, corner + QPointF(0, dy));
    }
}
