/*
 * Hosts one bar stretched over its whole area and paints the frame behind it. The width to keep
 * free is stored here and passed on only to a ThreadBottomBar, so it may be set before or after
 * the bar.
 */
#include "widgets/thread/thread_bottom_bar_slot.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/thread/thread_bottom_bar.h"

#include <QPainter>

ThreadBottomBarSlot::ThreadBottomBarSlot(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("thread-bottom-bar-slot"));
}

void ThreadBottomBarSlot::setBar(QWidget* bar)
{
    // Setting the same bar again must stop here, or the bar would be deleted and then used.
    if (bar == m_bar) {
        return;
    }
    delete m_bar.data();
    m_bar = bar;
    if (bar) {
        bar->setParent(this);
        bar->setGeometry(rect());
        if (auto* actions = qobject_cast<ThreadBottomBar*>(bar)) {
            actions->setTrailingReserveWidth(m_trailingReserveWidth);
        }
        bar->show();
    }
    updateGeometry();
}

void ThreadBottomBarSlot::setTrailingReserveWidth(double width)
{
    m_trailingReserveWidth = width;
    if (auto* actions = qobject_cast<ThreadBottomBar*>(m_bar.data())) {
        actions->setTrailingReserveWidth(width);
    }
}

QSize ThreadBottomBarSlot::sizeHint() const
{
    // A bar that asks for 120 gives 120; one that asks for 60, or no bar, gives 90.
    const int barHeight = m_bar ? m_bar->sizeHint().height() : 0;
    return {320, std::max(kMinHeight, barHeight)};
}

void ThreadBottomBarSlot::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.fillRect(rect(), scheme.surfaceContainerLow);
    painter.fillRect(QRect(0, 0, width(), 1), withAlpha(scheme.outlineVariant, 0.45));
}

void ThreadBottomBarSlot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_bar) {
        m_bar->setGeometry(rect());
    }
}
