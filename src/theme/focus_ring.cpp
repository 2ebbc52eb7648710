/*
 * Paints the keyboard focus ring and decides when it shows. The decision rests on Qt's
 * WA_KeyboardFocusChange attribute of the window, which the application-wide event filter clears
 * on a mouse press.
 */
#include "theme/focus_ring.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace focusRing {

void paint(QPainter& painter, const QPainterPath& shape, const QColor& color);

void paint(QPainter& painter, const QRectF& box, double radius, const QColor& color)
{
    // A pen straddles its path, so half its width is taken off each side: a box 40 high with
    // radius 20 gets a path 38 high with radius 19, and the line's outer edge meets the box.
    const double inset = kWidth / 2;
    const QRectF ring = box.adjusted(inset, inset, -inset, -inset);
    const double corner = std::max(0.0, radius - inset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, kWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, corner, corner);
    painter.restore();
}

void paintRound(QPainter& painter, const QRectF& box, const QColor& color)
{
    const double inset = kWidth / 2;
    QPainterPath circle;
    circle.addEllipse(box.adjusted(inset, inset, -inset, -inset));
    paint(painter, circle, color);
}

void paint(QPainter& painter, const QPainterPath& shape, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, kWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

namespace {

class PointerPressWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the application and sees events of objects that are not widgets, so
        // this check must come before the cast.
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            static_cast<QWidget*>(watched)->window()->setAttribute(Qt::WA_KeyboardFocusChange,
                                                                   false);
        }
        // The press goes on to its receiver.
        return false;
    }
};

} // namespace

void watchPointerPresses(QApplication& app)
{
    // The watcher belongs to the application; the QPointer turns null when it is deleted, so a
    // later application gets its own.
    static QPointer<PointerPressWatcher> installed;
    if (!installed) {
        installed = new PointerPressWatcher(&app);
        app.installEventFilter(installed);
    }
}

bool showsFor(const QWidget& widget)
{
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool cameFromKeyboard(const QWidget& widget, const QFocusEvent& event)
{
    const bool tabbed =
        event.reason() == Qt::TabFocusReason || event.reason() == Qt::BacktabFocusReason;
    return tabbed && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

} // namespace focusRing
