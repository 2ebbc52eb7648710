#pragma once

#include "widgets/thread/thread_bottom_bar_layout.h"

class QWidget;

// Opens the "更多操作" sheet of the thread's bottom bar (key "thread-bottom-bar-more-sheet"): one
// sheet tile per action (key "thread-bottom-bar-more-<id>", the tiles of every more-actions
// sheet) with its icon and label, a check mark when selected, greyed and inert when disabled.
// A tap on an enabled tile closes the sheet, then runs the action while the context is still
// there. Nothing opens without actions.
void showThreadBottomBarOverflowSheet(QWidget* context, QList<ThreadBottomBarActionSpec> actions);
