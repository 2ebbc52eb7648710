#pragma once

#include "utils/drag_speed_tracker.h"

#include <QElapsedTimer>
#include <QWidget>

// The strip at the top of the reply chain panel that resizes it: a short bar in the middle, the
// vertical-resize cursor, vertical mouse drags only. Reports the drag's steps and, on release,
// the pointer's vertical speed over the last moments (pixels per second, downward positive).
class ReplyChainDragHandle final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 36;

    explicit ReplyChainDragHandle(QWidget* parent = nullptr);

    QSize sizeHint() const override;

Q_SIGNALS:
    void dragStarted();
    void dragMoved(double delta);
    void dragEnded(double velocity);
    void dragCancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool m_dragging = false;
    double m_lastY = 0;
    QElapsedTimer m_clock;
    DragSpeedTracker m_speed;
};
