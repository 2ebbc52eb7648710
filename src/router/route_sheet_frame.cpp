#include "router/route_sheet_frame.h"

#include "theme/app_palette.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

RouteSheetFrame::RouteSheetFrame(QWidget* page, const RoutePageOptions& options, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
    , m_options(options)
{
    setObjectName(QStringLiteral("route-sheet-frame"));
    setAccessibleDescription(options.barrierLabel);
    page->setParent(this);
    page->show();
}

bool RouteSheetFrame::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        placePage();
    }
    return QWidget::event(event);
}

void RouteSheetFrame::placePage()
{
    const int width = std::min(kMaxSheetWidth, this->width());
    const int wanted =
        m_page->hasHeightForWidth() ? m_page->heightForWidth(width) : m_page->sizeHint().height();
    const int height = std::clamp(std::max(wanted, m_page->minimumSizeHint().height()), 0,
                                  std::max(0, this->height() * 9 / 10));
    m_page->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
}

void RouteSheetFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePage();
}

void RouteSheetFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), withAlpha(Qt::black, m_options.barrierOpacity));
}

void RouteSheetFrame::mousePressEvent(QMouseEvent* event)
{
    if (!m_page->geometry().contains(event->position().toPoint())) {
        event->accept();
        if (m_options.barrierDismissible) {
            Q_EMIT dismissRequested();
        }
        return;
    }
    QWidget::mousePressEvent(event);
}
