#pragma once

#include <QCoro/QCoroTask>

#include <utility>

// A task that has already ended with the value, for a function that answers some calls at once
// and others later.
template <typename T>
QCoro::Task<T> readyTask(T value)
{
    co_return std::move(value);
}
