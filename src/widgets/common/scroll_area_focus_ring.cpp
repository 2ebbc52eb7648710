/*
 * Draws a focus ring over a scroll area by filtering that area's events. Focus gained by Tab or
 * Backtab shows the layer, losing focus hides it, and a resize keeps it aligned; the events
 * themselves are passed on.
 */
#include "widgets/common/scroll_area_focus_ring.h"

#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"

#include <QAbstractScrollArea>
#include <QFocusEvent>
#include <QPainter>

namespace {

constexpr double kRadius = 12;

} // namespace

ScrollAreaFocusRing::ScrollAreaFocusRing(QAbstractScrollArea* area)
    : QWidget(area)
    , m_area(area)
{
    setObjectName(QStringLiteral("scroll-area-focus-ring"));
    // The layer covers the whole area and would otherwise catch its clicks and wheel steps.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    area->installEventFilter(this);
}

bool ScrollAreaFocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area) {
        switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus that comes from a click or from code does not bring up the ring.
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
                setGeometry(m_area->rect());
                show();
                // Puts the ring above children the area has gained since, which could cover it.
                raise();
            }
            break;
        }
        case QEvent::FocusOut:
            hide();
            break;
        case QEvent::Resize:
            setGeometry(m_area->rect());
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ScrollAreaFocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    focusRing::paint(painter, QRectF(rect()), kRadius,
                     PelorandThemeContext::colorScheme(this).primary);
}
