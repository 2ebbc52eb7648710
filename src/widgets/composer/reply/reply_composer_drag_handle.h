#pragma once

#include "utils/drag_speed_tracker.h"

#include <QPointF>
#include <QWidget>

// The zone at the top of the reply sheet that resizes and dismisses it when dragged: as tall
// as the sheet's size asks (24 at default size, 32 at full size), with a small rounded bar in
// its centre that grows and darkens with the size, under the up-down resize cursor.
//
// A drag with the left button reports its start, each vertical step in logical pixels (down
// positive) and, on release, the speed of the last 100 ms in pixels per second.
//
// Object name: "reply-composer-drag-handle-zone".
class ReplyComposerDragHandle final : public QWidget {
    Q_OBJECT

public:
    explicit ReplyComposerDragHandle(QWidget* parent = nullptr);

    // The sheet's size, 0 (default) to 1 (full).
    void setProgress(double t);
    double progress() const { return m_t; }
    // The bar's size and opacity at the current progress.
    QSizeF barSize() const;
    double barOpacity() const;

Q_SIGNALS:
    void dragStarted();
    void dragUpdated(double dy);
    void dragEnded(double velocity);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double m_t = 0;
    bool m_dragging = false;
    double m_lastY = 0;
    // Over the events' own times.
    DragSpeedTracker m_speed;
};
