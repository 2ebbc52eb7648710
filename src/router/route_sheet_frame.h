#pragma once

#include "router/route_definition.h"
#include "widgets/common/sheet_host.h"

#include <QPointer>

class Router;

// Shows a page that is not opaque in the screen kit's bottom sheet, over the navigator that
// holds it: the sheet's barrier, card, focus handling and sliding, with the route's barrier
// opacity, durations and sheet setup. The barrier label is its accessible description.
//
// Leaving is the router's: Esc, the mouse's back button and a click on the barrier (when the
// route allows it) go back through the back handler, by default the router's back (which asks
// the page first when it intercepts a back), and the sheet closes only when its navigator lets
// it leave.
class RouteSheetFrame final : public SheetHost {
    Q_OBJECT

public:
    RouteSheetFrame(QWidget* page, const RoutePageOptions& options, QWidget* navigator,
                    Router* router);

    QWidget* page() const { return m_page; }
    bool isLeaving() const { return m_leaving; }
    // Closes, sliding out when animated, and deletes itself; its page has left the navigator.
    // Clicks pass through to what lies below while it slides.
    void leave(bool animated);

    // Asks to be popped instead of closing by itself.
    void done(int result) override;

Q_SIGNALS:
    void dismissRequested();

protected:
    QColor barrierColor() const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> m_page;
    RoutePageOptions m_options;
    bool m_leaving = false;
};
