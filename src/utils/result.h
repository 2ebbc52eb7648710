/*
 * Holds either a value or a failure message with an optional exception in one variant, so a caller
 * asks which side is set before reading it. The static makers build either side, when() branches
 * over both, and equality and hashing use a failure's message but not its exception.
 */
#pragma once

#include "utils/user_facing_exception.h"

#include <QDebug>
#include <QHash>
#include <QString>

#include <exception>
#include <optional>
#include <utility>
#include <variant>

template <typename T>
struct Success {
    T data;

    bool operator==(const Success& other) const = default;
};

template <typename T>
struct Failure {
    QString message;
    std::exception_ptr exception;

    // The error is not part of a failure's identity.
    bool operator==(const Failure& other) const { return message == other.message; }
};

// The outcome of a service call that reports failures as values instead of throwing.
template <typename T>
class Result {
public:
    Result(Success<T> success)
        : m_value(std::move(success))
    {}
    Result(Failure<T> failure)
        : m_value(std::move(failure))
    {}

    static Result success(T data) { return Result(Success<T>{std::move(data)}); }
    static Result failure(QString message, std::exception_ptr error = nullptr)
    {
        return Result(Failure<T>{std::move(message), std::move(error)});
    }

    bool isSuccess() const { return std::holds_alternative<Success<T>>(m_value); }
    bool isFailure() const { return !isSuccess(); }

    // Reading the side that is not held makes std::get throw std::bad_variant_access, so test
    // isSuccess() first; message() works in either state.
    const T& data() const { return std::get<Success<T>>(m_value).data; }
    T& data() { return std::get<Success<T>>(m_value).data; }
    const Failure<T>& failureValue() const { return std::get<Failure<T>>(m_value); }
    QString message() const { return isSuccess() ? QString() : failureValue().message; }

    // Runs `success(data)` or `failure(message, error)` and answers what it returns.
    template <typename S, typename F>
    auto when(S&& success, F&& failure) const
    {
        // Both callbacks must return the same type, because the auto return type is deduced from
        // both return statements.
        if (isSuccess()) {
            return std::forward<S>(success)(data());
        }
        const auto& f = failureValue();
        return std::forward<F>(failure)(f.message, f.exception);
    }

    bool operator==(const Result& other) const = default;

    QString toString() const
    {
        if (isSuccess()) {
            QString text;
            // The temporary QDebug has written everything into text when the statement ends. T
            // needs a QDebug operator only where toString() is used.
            QDebug(&text).noquote().nospace() << data();
            return QStringLiteral("Success(") + text + QLatin1Char(')');
        }
        const auto& f = failureValue();
        if (f.exception) {
            return QStringLiteral("Failure(") + f.message + QStringLiteral(", ") +
                   describeException(f.exception) + QLatin1Char(')');
        }
        return QStringLiteral("Failure(") + f.message + QLatin1Char(')');
    }

private:
    std::variant<Success<T>, Failure<T>> m_value;
};

// Hashes the message alone to agree with operator==: equal failures must hash alike even when
// their exceptions differ.
template <typename T>
size_t qHash(const Failure<T>& failure, size_t seed = 0)
{
    return qHash(failure.message, seed);
}
