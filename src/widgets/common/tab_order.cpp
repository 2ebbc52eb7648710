/*
 * Links the Tab order of a widget tree to the order in which its widgets stand on screen.
 * childrenOnScreen() orders the children of one widget, collectStops() walks the tree with it,
 * each parent before its children, and chain() links the stops in pairs. stopBefore() follows the
 * same order backwards from one widget. Children outside a layout are sorted by their current
 * geometry, so they must be in place before the order is taken.
 */
#include "widgets/common/tab_order.h"

#include <QLayout>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace {

// StrongFocus contains the TabFocus bit and passes, ClickFocus does not. A widget with a focus
// proxy hands its focus on, so it is no stop itself. Visibility is not tested: hidden widgets keep
// their place in the order.
bool isStop(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
}

void collectLayoutWidgets(const QLayout* layout, const QWidget* owner, QList<QWidget*>& widgets)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget(); widget && widget->parentWidget() == owner) {
            widgets.append(widget);
        } else if (const QLayout* inner = item->layout()) {
            // Widgets in a nested layout still have the owner as parent, so they join the same
            // list at the place of that layout. Spacers are neither widget nor layout and are
            // passed over.
            collectLayoutWidgets(inner, owner, widgets);
        }
    }
}

// Rows from the top, left to right within a row; a widget that starts above the bottom of the
// row so far belongs to it.
void sortByPlace(QList<QWidget*>& widgets)
{
    std::stable_sort(widgets.begin(), widgets.end(), [](const QWidget* a, const QWidget* b) {
        return a->geometry().top() < b->geometry().top();
    });
    qsizetype start = 0;
    while (start < widgets.size()) {
        int rowBottom = widgets.at(start)->geometry().bottom();
        qsizetype end = start + 1;
        // bottom() is the last row of pixels inside the widget. With spans 0 to 39, 30 to 69 and
        // 60 to 99, the second joins the first and extends the row to 69, so the third joins too,
        // though it does not touch the first.
        while (end < widgets.size() && widgets.at(end)->geometry().top() <= rowBottom) {
            rowBottom = std::max(rowBottom, widgets.at(end)->geometry().bottom());
            ++end;
        }
        std::stable_sort(widgets.begin() + start, widgets.begin() + end,
                         [](const QWidget* a, const QWidget* b) {
                             return a->geometry().left() < b->geometry().left();
                         });
        start = end;
    }
}

// The child widgets in screen order; windows of their own keep chains of their own.
QList<QWidget*> childrenOnScreen(const QWidget* parent)
{
    QList<QWidget*> ordered;
    if (const QLayout* layout = parent->layout()) {
        collectLayoutWidgets(layout, parent, ordered);
    }
    // Children already found through the layout are left out of the loose ones, or they would come
    // up twice.
    const QSet<QWidget*> laidOut(ordered.cbegin(), ordered.cend());
    QList<QWidget*> loose;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && !laidOut.contains(child)) {
            loose.append(child);
        }
    }
    sortByPlace(loose);
    ordered.erase(std::remove_if(ordered.begin(), ordered.end(),
                                 [](const QWidget* child) { return child->isWindow(); }),
                  ordered.end());
    // Loose children follow the laid-out ones wherever they stand.
    return ordered + loose;
}

void collectStops(QWidget* widget, QList<QWidget*>& stops)
{
    if (isStop(widget)) {
        stops.append(widget);
    }
    for (QWidget* child : childrenOnScreen(widget)) {
        collectStops(child, stops);
    }
}

} // namespace

namespace tabOrder {

QList<QWidget*> stopsOf(QWidget* root)
{
    QList<QWidget*> stops;
    if (root) {
        collectStops(root, stops);
    }
    return stops;
}

QWidget* stopBefore(QWidget* widget)
{
    QWidget* current = widget;
    while (current && !current->isWindow()) {
        QWidget* parent = current->parentWidget();
        if (!parent) {
            break;
        }
        const QList<QWidget*> siblings = childrenOnScreen(parent);
        // Looks at the nearest earlier sibling first and takes the last stop inside it. If that
        // sibling has none and the one before holds p and q, the result is q. For a first child
        // the index starts at -1 and the loop does not run.
        for (qsizetype i = siblings.indexOf(current) - 1; i >= 0; --i) {
            const QList<QWidget*> stops = stopsOf(siblings.at(i));
            if (!stops.isEmpty()) {
                return stops.last();
            }
        }
        // A parent comes before its children in the order, so it is next in line once no earlier
        // sibling has a stop.
        if (isStop(parent)) {
            return parent;
        }
        current = parent;
    }
    return nullptr;
}

void chain(const QList<QWidget*>& stops)
{
    for (qsizetype i = 1; i < stops.size(); ++i) {
        QWidget* first = stops.at(i - 1);
        QWidget* second = stops.at(i);
        // Tab order cannot cross windows, so such pairs are skipped, as are pairs already linked.
        // Going from front to back makes each second widget the fixed first of the next pair.
        if (first != second && first->window() == second->window() &&
            first->nextInFocusChain() != second) {
            QWidget::setTabOrder(first, second);
        }
    }
}

// This sets the order once; widgets added or moved later need another call.
void followScreen(QWidget* root)
{
    chain(stopsOf(root));
}

} // namespace tabOrder
