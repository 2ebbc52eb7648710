#pragma once

#include "utils/json.h"

#include <QString>

// The kind of client a post was written from.
class PostClient {
public:
    enum Value { android, iphone, pc, unknown };

    constexpr PostClient() = default;
    constexpr PostClient(Value value)
        : m_value(value)
    {}

    constexpr operator Value() const { return m_value; }

    // The value's text in upper case, untrimmed: "ANDROID", "IPHONE" or "PC"; else unknown.
    static PostClient fromRaw(const Json& value);

    // "PostClient.pc"
    QString toString() const;

private:
    Value m_value = unknown;
};
