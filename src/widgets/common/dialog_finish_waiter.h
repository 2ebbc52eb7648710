#pragma once

#include <QCoro/QCoroTask>

#include <optional>

class QDialog;

// Awaits the end of a dialog opened without its own event loop.
class DialogFinishWaiter final {
public:
    // The dialog's result code, or nothing when the dialog was destroyed before it finished.
    // The awaiter resumes from the event loop after the dialog's finished().
    static QCoro::Task<std::optional<int>> wait(QDialog* dialog);
};
