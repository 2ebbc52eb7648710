#pragma once

#include <QHash>
#include <QPointF>
#include <QWidget>

#include <functional>

class QGestureEvent;
class QVariantAnimation;
class ZoomableImageView;

// Pages of pictures side by side, one whole page at a time. A horizontal drag turns the page
// (with a bounce at either end); on a zoomed picture a drag pans it first and turns the page
// once the picture's edge is reached. The wheel and pinches zoom the current picture; the left
// and right arrow keys turn the page. Only the current page and its neighbours exist; pages
// further away are dropped and come back fitted.
class PhotoGalleryPager final : public QWidget {
    Q_OBJECT

public:
    using PageFactory = std::function<ZoomableImageView*(int index, QWidget* parent)>;

    PhotoGalleryPager(int count, int initialIndex, PageFactory factory, QWidget* parent = nullptr);

    int count() const { return m_count; }
    int currentIndex() const { return m_current; }
    // The page's view while it exists.
    ZoomableImageView* page(int index) const { return m_pages.value(index); }

    // Turns to the page, sliding unless animated is false; out of range does nothing.
    void showPage(int index, bool animated = true);
    void showPrevious() { showPage(m_current - 1); }
    void showNext() { showPage(m_current + 1); }
    void setAnimationsEnabled(bool enabled) { m_animationsEnabled = enabled; }

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Drag { none, pending, panning, paging };

    void gestureEvent(QGestureEvent* event);
    void zoomCurrent(double factor, QPointF anchor);
    void dragBy(QPointF delta);
    void settle(double velocity);
    void slideTo(double offset);
    void layoutPages();
    void updateCursor();

    int m_count;
    int m_current;
    PageFactory m_factory;
    QHash<int, ZoomableImageView*> m_pages;
    // How far the pages are moved from rest, in pixels; positive shows the previous page.
    double m_offset = 0;
    QVariantAnimation* m_slide;
    bool m_animationsEnabled = true;

    Drag m_drag = Drag::none;
    QPointF m_pressPos;
    QPointF m_lastPos;
    // Horizontal speed of the drag, in pixels per millisecond of event time.
    double m_velocity = 0;
    quint64 m_lastMoveTime = 0;
};
