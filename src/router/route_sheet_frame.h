#pragma once

#include "router/route_definition.h"

#include <QWidget>

// Shows a page that is not opaque: a barrier over the pages below and the page at the bottom
// centre. A click on the barrier dismisses it when the route allows that.
class RouteSheetFrame final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxSheetWidth = 720;

    RouteSheetFrame(QWidget* page, const RoutePageOptions& options, QWidget* parent = nullptr);

    QWidget* page() const { return m_page; }

Q_SIGNALS:
    void dismissRequested();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePage();

    QWidget* m_page;
    RoutePageOptions m_options;
};
