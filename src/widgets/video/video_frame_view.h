#pragma once

#include <QImage>
#include <QPainterPath>
#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

// Draws the pictures a video engine puts into its sink, fitted on black. A painted view rather
// than a native video window, so that sheets, snack bars and the card's rounded corners stay
// above and around it. Only the latest picture is kept; it is converted when painted.
class VideoFrameView final : public QWidget {
    Q_OBJECT

public:
    explicit VideoFrameView(QWidget* parent = nullptr);

    QVideoSink* videoSink() const { return m_sink; }
    // Rounds the top corners (the view sits at the top of a rounded card).
    void setTopCornerRadius(double radius);
    bool hasFrame() const { return m_frame.isValid(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoSink* m_sink;
    QVideoFrame m_frame;
    QImage m_image;
    bool m_stale = false;
    double m_radius = 0;
};

// The path of a rectangle whose top corners are rounded.
QPainterPath roundedTopRect(const QRectF& rect, double radius);
