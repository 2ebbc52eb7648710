#pragma once

#include <QScrollArea>

// A scroll area that scrolls by moving its viewport's pixels and children together, so that a
// step paints only the strip that comes into view. QScrollArea itself moves its widget, which
// paints everything in view again. The pixels move only while the viewport is opaque (it fills
// its background) and nothing else lies over it; otherwise this is a plain scroll area.
class BlitScrollArea final : public QScrollArea {
    Q_OBJECT

public:
    using QScrollArea::QScrollArea;

protected:
    void scrollContentsBy(int dx, int dy) override;
};
