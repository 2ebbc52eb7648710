#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

// One pending result that many callers can await; callers that come after completion get the
// stored result at once. Used for memoised and single-flight calls.
template <typename T>
class SharedTask {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        bool done = false;
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

    // Holds a plain pointer: the awaited SharedTask keeps the state alive, and the awaiter stays
    // trivially destructible (GCC mishandles temporaries with destructors in co_await).
    struct Awaiter {
        State* state;

        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        T await_resume() const
        {
            if (state->error) {
                std::rethrow_exception(state->error);
            }
            if constexpr (!std::is_void_v<T>) {
                return *state->value;
            }
        }
    };

public:
    SharedTask() = default;
    explicit SharedTask(QCoro::Task<T>&& task)
        : m_state(std::make_shared<State>())
    {
        run(m_state, std::move(task));
    }

    bool isValid() const { return m_state != nullptr; }
    bool isDone() const { return m_state && m_state->done; }
    bool hasFailed() const { return isDone() && m_state->error; }

    Awaiter operator co_await() const { return Awaiter{m_state.get()}; }

    // A task of its own for callers that want one.
    QCoro::Task<T> get() const
    {
        const std::shared_ptr<State> state = m_state;
        Awaiter awaiter{state.get()};
        co_return co_await awaiter;
    }

private:
    static QCoro::Task<> run(std::shared_ptr<State> state, QCoro::Task<T> task)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                state->value.emplace();
            } else {
                state->value.emplace(co_await std::move(task));
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
        const auto waiters = std::exchange(state->waiters, {});
        for (const auto handle : waiters) {
            handle.resume();
        }
    }

    std::shared_ptr<State> m_state;
};
