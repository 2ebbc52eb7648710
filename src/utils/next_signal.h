#pragma once

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace detail {

// A signal's arguments, as a tuple of values.
template <typename Signal>
struct SignalArguments;

template <typename R, typename C, typename... Args>
struct SignalArguments<R (C::*)(Args...)> {
    using type = std::tuple<std::remove_cvref_t<Args>...>;
};

// What an emission carries: its one argument, or a tuple of all of them.
template <typename Arguments>
struct EmittedValue {
    using type = Arguments;
};

template <typename Arg>
struct EmittedValue<std::tuple<Arg>> {
    using type = Arg;
};

template <typename Signal>
using SignalValue = typename EmittedValue<typename SignalArguments<Signal>::type>::type;

template <typename T>
struct NextSignalState {
    // The context of the connections and of the resumption: they end with the wait.
    QObject relay;
    std::optional<T> value;
    bool ended = false;
    std::coroutine_handle<> waiter;
    QMetaObject::Connection emitted;
    QMetaObject::Connection destroyed;

    // Keeps the first outcome and resumes the waiter from the event loop, never inside the
    // emission that ended the wait.
    static void end(const std::shared_ptr<NextSignalState>& state)
    {
        if (state->ended) {
            return;
        }
        state->ended = true;
        QObject::disconnect(state->emitted);
        QObject::disconnect(state->destroyed);
        QMetaObject::invokeMethod(
            &state->relay,
            [state] {
                if (const auto waiter = std::exchange(state->waiter, {})) {
                    waiter.resume();
                }
            },
            Qt::QueuedConnection);
    }
};

// Holds a plain pointer: the waiting coroutine keeps the state alive, and the awaiter stays
// trivially destructible (GCC mishandles temporaries with destructors in co_await).
template <typename T>
struct NextSignalAwaiter {
    NextSignalState<T>* state;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    void await_resume() const noexcept {}
};

// The slot that keeps an emission's public arguments and ends the wait.
template <typename Value, typename... Args>
auto recordEmission(std::weak_ptr<NextSignalState<Value>> weak, std::tuple<Args...>*)
{
    return [weak](const Args&... args) {
        const auto state = weak.lock();
        if (!state || state->ended) {
            return;
        }
        state->value.emplace(args...);
        NextSignalState<Value>::end(state);
    };
}

// The slot that ends the wait without a value when the object goes first.
template <typename Value>
auto recordDestruction(std::weak_ptr<NextSignalState<Value>> weak)
{
    return [weak] {
        if (const auto state = weak.lock()) {
            NextSignalState<Value>::end(state);
        }
    };
}

} // namespace detail

// The value of the object's next emission of the signal (its one argument, or a tuple of all
// of them), or none when the object is destroyed first; none
// at once for no object. Like every signal wait, the task resumes its awaiter from the event loop.
// A task that nobody awaits still ends, and frees itself, at the emission or the destruction.
template <typename Object, typename Signal>
QCoro::Task<std::optional<detail::SignalValue<Signal>>> nextSignal(Object* object, Signal signal)
{
    using Value = detail::SignalValue<Signal>;
    using State = detail::NextSignalState<Value>;
    if (!object) {
        co_return std::nullopt;
    }
    const auto state = std::make_shared<State>();
    state->emitted = QObject::connect(
        object, signal, &state->relay,
        detail::recordEmission(
            std::weak_ptr<State>(state),
            static_cast<typename detail::SignalArguments<Signal>::type*>(nullptr)));
    state->destroyed = QObject::connect(object, &QObject::destroyed, &state->relay,
                                        detail::recordDestruction(std::weak_ptr<State>(state)));
    co_await detail::NextSignalAwaiter<Value>{state.get()};
    co_return std::move(state->value);
}
