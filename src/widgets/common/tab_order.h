#pragma once

#include <QList>

class QWidget;

// Tab walks a screen as the screen shows it. Qt's own chain follows the order in which widgets
// were made or given a parent, so parts that are made later (cards built as they scroll into
// view, a body swapped in, a page added to a switcher) land at its end.
namespace tabOrder {

// The Tab stops under root, root included, in screen order: the items of a layout in layout
// order, children outside any layout by their place (rows from the top, left to right within a
// row), each child followed by the stops inside it. A widget that hands its focus to a proxy
// inside it counts as that proxy. Hidden and disabled stops are listed too, so that they stand
// in their place once they show.
QList<QWidget*> stopsOf(QWidget* root);

// The last Tab stop that comes before widget on the screen: in the widgets before it under its
// parent (the parent itself included), else further up. None when there is none.
QWidget* stopBefore(QWidget* widget);

// Links the stops in the given order; the chain goes on from where the first of them stands.
void chain(const QList<QWidget*>& stops);

// Links the Tab stops under root in screen order.
void followScreen(QWidget* root);

} // namespace tabOrder
