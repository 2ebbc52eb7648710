#pragma once

#include <QWidget>

class CircularSpinner;

// Lies over the thread page while another page loads: the surface colour at 180 of 255 with a
// spinner in the middle. It takes every click and wheel turn aimed at what it covers.
class ThreadPageLoadingCover final : public QWidget {
    Q_OBJECT

public:
    explicit ThreadPageLoadingCover(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    CircularSpinner* m_spinner;
};
