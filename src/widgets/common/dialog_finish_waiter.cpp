/*
 * Turns a dialog's finished() signal into an awaitable result through nextSignal().
 */
#include "widgets/common/dialog_finish_waiter.h"

#include "utils/next_signal.h"

#include <QDialog>

QCoro::Task<std::optional<int>> DialogFinishWaiter::wait(QDialog* dialog)
{
    return nextSignal(dialog, &QDialog::finished);
}
