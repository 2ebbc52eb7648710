/*
 * Passes one result to coroutines in wait(): complete() stores the value before it emits, so a
 * resumed waiter finds it, and a late waiter returns without suspending.
 */
#include "router/route_completion.h"

#include <QCoro/QCoroSignal>

void RouteCompletion::complete(const QVariant& result)
{
    if (m_completed) {
        return;
    }
    m_completed = true;
    m_result = result;
    Q_EMIT completed();
}

QCoro::Task<QVariant> RouteCompletion::wait(std::shared_ptr<RouteCompletion> completion)
{
    if (!completion->isCompleted()) {
        auto signal = qCoro(completion.get(), &RouteCompletion::completed);
        co_await signal;
    }
    co_return completion->result();
}
