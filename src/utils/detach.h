#pragma once

#include "utils/user_facing_exception.h"

#include <QCoro/QCoroTask>
#include <QDebug>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

namespace detail {

inline void logDetachedFailure(const QString& action, const std::exception_ptr& error)
{
    qWarning().noquote() << QStringLiteral("Failed to %1:").arg(action) << describeException(error);
}

struct NoContinuation {};

template <typename T, typename F>
QCoro::Task<> runDetached(QCoro::Task<T> task, QPointer<const QObject> guard, bool guarded,
                          QString action, F onDone)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            if constexpr (!std::is_same_v<F, NoContinuation>) {
                if (!guarded || guard) {
                    onDone();
                }
            }
        } else {
            auto value = co_await std::move(task);
            if constexpr (!std::is_same_v<F, NoContinuation>) {
                if (!guarded || guard) {
                    onDone(std::move(value));
                }
            }
        }
    } catch (...) {
        logDetachedFailure(action, std::current_exception());
    }
}

template <typename T, typename F>
QCoro::Task<> runDetachedFinally(QCoro::Task<T> task, QPointer<const QObject> guard, bool guarded,
                                 QString action, F whenDone)
{
    try {
        co_await std::move(task);
    } catch (...) {
        logDetachedFailure(action, std::current_exception());
    }
    if (!guarded || guard) {
        whenDone();
    }
}

} // namespace detail

// Starts a task without waiting for it. Every error is caught and logged as
// "Failed to <action>: <error>", so none reaches the event loop.
template <typename T>
void detach(QCoro::Task<T>&& task, const QObject* guard, const QString& action)
{
    detail::runDetached(std::move(task), QPointer<const QObject>(guard), guard != nullptr, action,
                        detail::NoContinuation{});
}

// As above; onDone gets the result, but only while the guard still lives.
template <typename T, typename F>
void detach(QCoro::Task<T>&& task, const QObject* guard, const QString& action, F&& onDone)
{
    detail::runDetached<T, std::decay_t<F>>(std::move(task), QPointer<const QObject>(guard),
                                            guard != nullptr, action, std::forward<F>(onDone));
}

// As above; whenDone runs once the task has ended, whether it succeeded or failed, but only while
// the guard still lives (a spinner that must stop either way).
template <typename T, typename F>
void detachFinally(QCoro::Task<T>&& task, const QObject* guard, const QString& action, F&& whenDone)
{
    detail::runDetachedFinally<T, std::decay_t<F>>(std::move(task), QPointer<const QObject>(guard),
                                                   guard != nullptr, action,
                                                   std::forward<F>(whenDone));
}
