#pragma once

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

// Thrown by runTask() when the task does not finish in time.
class TaskTimeoutError : public std::runtime_error {
public:
    explicit TaskTimeoutError(int timeoutMs)
        : std::runtime_error("task did not finish within " + std::to_string(timeoutMs) + " ms")
    {}
};

// The default wait of runTask() and tryRunTask(): only a guard against a task that never ends,
// far above what any task takes on a loaded machine (the whole suite twice at once at -j16).
inline constexpr int kTaskHangGuardMs = 120'000;

namespace TaskRunnerDetail {

template <typename T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <typename T>
struct Outcome {
    std::optional<Stored<T>> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

template <typename T>
QCoro::Task<> watch(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value.emplace();
        } else {
            outcome->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop) {
        outcome->loop->quit();
    }
}

} // namespace TaskRunnerDetail

// Runs a nested event loop until the task finishes; rethrows its exception.
// Gives std::nullopt (false for void tasks) on timeout; the task keeps running.
template <typename T>
auto tryRunTask(QCoro::Task<T> task, int timeoutMs = kTaskHangGuardMs)
    -> std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>
{
    auto outcome = std::make_shared<TaskRunnerDetail::Outcome<T>>();
    QCoro::Task<> watcher = TaskRunnerDetail::watch(std::move(task), outcome);
    if (!outcome->done) {
        QEventLoop loop;
        outcome->loop = &loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        outcome->loop = nullptr;
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    if constexpr (std::is_void_v<T>) {
        return outcome->done;
    } else {
        if (!outcome->done) {
            return std::nullopt;
        }
        return std::move(*outcome->value);
    }
}

// Like tryRunTask(), but a timeout fails the running test at the caller's line and throws
// TaskTimeoutError, which QtTest turns into an abort of the test program. Where the run should
// go on, prefer QVERIFY(tryRunTask(...)).
// The caller's file and line, as default arguments (both compilers of the project know these
// built-ins; clang 14 has no std::source_location over libstdc++).
template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = kTaskHangGuardMs,
          const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    auto result = tryRunTask(std::move(task), timeoutMs);
    if (!result) {
        const TaskTimeoutError error(timeoutMs);
        QTest::qFail(error.what(), file, line);
        throw error;
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}
