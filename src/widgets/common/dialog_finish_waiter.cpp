#include "widgets/common/dialog_finish_waiter.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QPointer>

QCoro::Task<std::optional<int>> DialogFinishWaiter::wait(QDialog* dialog)
{
    QPointer<QDialog> guard(dialog);
    if (!guard) {
        co_return std::nullopt;
    }
    DialogFinishWaiter waiter;
    std::optional<int> code;
    bool ended = false;
    const auto end = [&waiter, &ended] {
        if (!ended) {
            ended = true;
            Q_EMIT waiter.done();
        }
    };
    connect(dialog, &QDialog::finished, &waiter, [&code, end](int result) {
        code = result;
        end();
    });
    connect(dialog, &QObject::destroyed, &waiter, [end] { end(); });
    auto signal = qCoro(&waiter, &DialogFinishWaiter::done);
    co_await signal;
    co_return code;
}
