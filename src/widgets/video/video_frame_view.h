#pragma once

#include <QImage>
#include <QPainterPath>
#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

// Draws the pictures a video engine puts into its sink, fitted on black. A painted view rather
// than a native video window, so that sheets, snack bars and the card's rounded corners stay
// above and around it. Only the latest picture is kept; it is converted when painted.
// firstFrameArrived says when a picture comes while none is held (the first one of a video).
class VideoFrameView final : public QWidget {
    Q_OBJECT

public:
    explicit VideoFrameView(QWidget* parent = nullptr);

    QVideoSink* videoSink() const { return m_sink; }
    // Rounds the top and the bottom corners (the view sits in a rounded card).
    void setCornerRadii(double top, double bottom);
    bool hasFrame() const { return m_frame.isValid(); }

Q_SIGNALS:
    void firstFrameArrived();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoSink* m_sink;
    QVideoFrame m_frame;
    QImage m_image;
    bool m_stale = false;
    double m_topRadius = 0;
    double m_bottomRadius = 0;
};

// The path of a rectangle whose top corners have one radius and whose bottom corners another
// (0: square).
QPainterPath roundedBoxPath(const QRectF& rect, double topRadius, double bottomRadius);
