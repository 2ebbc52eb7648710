/*
 * Keeps a scroll area's content as wide as the viewport and at least as tall. The filter only
 * reports changes through m_relayout, and fit() does the resizing; nothing here calls fit(), so
 * that is left to the callback or the owner.
 */
#include "widgets/common/scroll_content_sizer.h"

#include <QEvent>
#include <QLayout>
#include <QScrollArea>

#include <algorithm>

ScrollContentSizer::ScrollContentSizer(QScrollArea* area, QWidget* content,
                                       std::function<void()> relayout)
    : QObject(area)
    , m_area(area)
    , m_viewport(area->viewport())
    , m_content(content)
    , m_relayout(std::move(relayout))
{
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With this on, the scroll area would resize the content itself and compete with fit().
    area->setWidgetResizable(false);
    area->setWidget(content);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    area->viewport()->installEventFilter(this);
    content->installEventFilter(this);
}

ScrollContentSizer::~ScrollContentSizer() = default;

void ScrollContentSizer::fit()
{
    const QWidget* viewport = m_area->viewport();
    const int width = viewport->width();
    int height = 0;
    if (const QLayout* layout = m_content->layout()) {
        // Wrapped text grows taller as the width shrinks, so such layouts are asked for this
        // width. In a viewport 500 high, content needing 300 gets 500 and content needing 800 gets
        // 800.
        height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                             : layout->totalSizeHint().height();
    }
    const QSize size(width, std::max(height, viewport->height()));
    if (m_content->size() != size) {
        m_content->resize(size);
    }
}

bool ScrollContentSizer::eventFilter(QObject* watched, QEvent* event)
{
    // Only the stored pointers: the area may be half destroyed when its children go.
    if ((event->type() == QEvent::Resize && watched == m_viewport) ||
        (event->type() == QEvent::LayoutRequest && watched == m_content)) {
        m_relayout();
    }
    return QObject::eventFilter(watched, event);
}
