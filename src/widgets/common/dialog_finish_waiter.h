#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

class QDialog;

// Relays the end of a dialog, or its destruction, to one awaiting coroutine.
class DialogFinishWaiter final : public QObject {
    Q_OBJECT

public:
    // The dialog's result code, or nothing when the dialog was destroyed before it finished.
    static QCoro::Task<std::optional<int>> wait(QDialog* dialog);

Q_SIGNALS:
    void done();
};
