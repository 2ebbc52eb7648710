#pragma once

#include "utils/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the program knows about the user's recommend of one thread.
class ThreadRecommendState {
public:
    enum Value { unknown, checking, recommended, notRecommended };

    constexpr ThreadRecommendState() = default;
    constexpr ThreadRecommendState(Value value)
        : m_value(value)
    {}

    constexpr operator Value() const { return m_value; }

    // "unknown", "checking", "recommended" or "not_recommended"; anything else is none.
    static std::optional<ThreadRecommendState> fromStorage(const QString& name);
    QString storageName() const;
    // "ThreadRecommendState.notRecommended" and so on.
    QString toString() const;

private:
    Value m_value = unknown;
};

// A learned recommend state and when it was learned. JSON form:
// {"state": storage name, "updatedAt": milliseconds since the Unix epoch}.
struct ThreadRecommendStatusSnapshot {
    ThreadRecommendState state;
    QDateTime updatedAt;

    // An unknown state name gives unknown, a missing time the epoch; throws
    // std::invalid_argument when "updatedAt" is present and not a number.
    static ThreadRecommendStatusSnapshot fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const ThreadRecommendStatusSnapshot& other) const = default;
};
