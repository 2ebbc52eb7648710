#include "widgets/common/blit_scroll_area.h"

void BlitScrollArea::scrollContentsBy(int dx, int dy)
{
    if (!widget()) {
        return;
    }
    // Moves the widget where QScrollArea would put it, and the painted pixels with it.
    viewport()->scroll(dx, dy);
}
