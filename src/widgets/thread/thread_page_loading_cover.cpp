/*
 * Dims the covered page with a see-through veil in the theme's surface colour, keeps the spinner
 * centred through every resize, and ends mouse presses, releases and wheel turns here.
 */
#include "widgets/thread/thread_page_loading_cover.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/circular_spinner.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

ThreadPageLoadingCover::ThreadPageLoadingCover(QWidget* parent)
    : QWidget(parent)
    , m_spinner(new CircularSpinner(40, this))
{
    setObjectName(QStringLiteral("thread-page-loading-cover"));
    m_spinner->setObjectName(QStringLiteral("thread-page-loading-cover-spinner"));
}

void ThreadPageLoadingCover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor veil = PelorandThemeContext::colorScheme(this).surface;
    veil.setAlpha(180);
    painter.fillRect(rect(), veil);
}

void ThreadPageLoadingCover::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void ThreadPageLoadingCover::mousePressEvent(QMouseEvent* event)
{
    // Accepting ends the event at the cover. QWidget's own handler ignores it, and Qt would then
    // offer it to the parent widget.
    event->accept();
}

void ThreadPageLoadingCover::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void ThreadPageLoadingCover::wheelEvent(QWheelEvent* event)
{
    event->accept();
}
