/*
 * Parks the focus on owner while change() runs, then looks by object name for the control that
 * should have it again.
 */
#include "widgets/common/focus_keeper.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

void keepFocusWithin(QWidget* owner, const std::function<void()>& change)
{
    QWidget* focused = QApplication::focusWidget();
    if (!owner || !focused || focused == owner || !owner->isAncestorOf(focused)) {
        change();
        return;
    }
    // The name is copied and owner is watched because change() may delete the focused control,
    // owner or both.
    const QString name = focused->objectName();
    const QPointer<QWidget> guard(owner);
    owner->setFocus(Qt::OtherFocusReason);
    change();
    // Gone, or the change put the focus somewhere on purpose.
    if (!guard || QApplication::focusWidget() != owner || name.isEmpty()) {
        return;
    }
    for (QWidget* candidate : owner->findChildren<QWidget*>(name)) {
        if (candidate->isVisible() && candidate->isEnabled() &&
            (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}
