#pragma once

#include <functional>

class QWidget;

// Runs change() and keeps the keyboard focus inside owner when it was there. Before the change
// the focus moves up to owner itself, so that hiding, disabling or deleting the focused control
// cannot pass it on to a widget further down the page (which a scroll area would scroll to).
// Afterwards it goes to the shown, enabled control of the same object name that takes focus,
// if owner holds one; otherwise it stays on owner.
void keepFocusWithin(QWidget* owner, const std::function<void()>& change);
