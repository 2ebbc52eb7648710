#include "widgets/common/fitting_scroll_area.h"

#include <QEvent>

namespace {

constexpr int kMinimumHeight = 120;

} // namespace

FittingScrollArea::FittingScrollArea(QWidget* content, int minimumWidth, QWidget* parent)
    : QScrollArea(parent)
    , m_minimumWidth(minimumWidth)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setWidget(content);
    // setWidget() makes the content opaque; the card shows through instead.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
}

bool FittingScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // The scroll area sizes its content but does not pass on the content's own size requests.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

QSize FittingScrollArea::sizeHint() const
{
    return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
}

QSize FittingScrollArea::minimumSizeHint() const
{
    return {m_minimumWidth, kMinimumHeight};
}
