#include "widgets/common/fitting_scroll_area.h"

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
}

QSize FittingScrollArea::sizeHint() const
{
    return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
}

QSize FittingScrollArea::minimumSizeHint() const
{
    return {m_minimumWidth, kMinimumHeight};
}
