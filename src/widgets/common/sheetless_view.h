#pragma once

#include <QEvent>

// Views that paint themselves and that no rule of the application's style sheet selects (post
// text, pictures and the columns that hold them) skip the style's polish: with a style sheet in
// place it matches every rule against each new view, which is most of what showing a view costs
// when a long post shows thousands of them. Their fonts and palettes come from their parents as
// before. A view's event() returns true for the events this says to skip, without passing them on.
namespace sheetlessView {

inline bool skips(const QEvent* event)
{
    return event->type() == QEvent::Polish;
}

} // namespace sheetlessView
