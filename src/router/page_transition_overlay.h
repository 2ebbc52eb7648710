#pragma once

#include "router/route_definition.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

// Draws one page transition over a stack whose pages are already in their final places: the
// opaque page that comes (forward) or goes (back) moves over what lies below it. Sheets slide
// by themselves.
class PageTransitionOverlay final : public QWidget {
    Q_OBJECT

public:
    PageTransitionOverlay(QWidget* stack, const QPixmap& below, const QPixmap& moving, bool forward,
                          const RoutePageOptions& options);

    void start();
    // Ends at once, as if the time had run out.
    void finish();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_below;
    QPixmap m_moving;
    bool m_forward;
    RoutePageOptions m_options;
    double m_progress = 0.0;
    QVariantAnimation* m_animation = nullptr;
};
