/*
 * Each reader fetches its member with json::member, checks the value's kind before extracting it,
 * and hands a mismatch to fail, which builds the message from the key. Integers of every JSON form
 * pass through toInteger, so required and optional readers share one range rule. The optional
 * readers test for null before the kind check.
 */
#include "models/strict_json_reading.h"

#include <cmath>
#include <limits>
#include <string>

namespace strict_json_reading {

namespace {

// Being [[noreturn]], it lets toInteger end in a call to it without a return value.
[[noreturn]] void fail(std::string_view key, const char* expected)
{
    throw JsonFormatException("\"" + std::string(key) + "\" is missing or not " + expected + ".");
}

qint64 toInteger(const Json& value, std::string_view key)
{
    // is_number_integer() is true for unsigned values too, so they are excluded here and reach the
    // range check below.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<qint64>();
    }
    if (value.is_number_unsigned()) {
        const quint64 number = value.get<quint64>();
        // 9223372036854775807 passes; one more would turn negative in the cast.
        if (number > quint64(std::numeric_limits<qint64>::max())) {
            fail(key, "a number in range");
        }
        return qint64(number);
    }
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        // 2^63 is exactly representable; everything below it converts safely.
        constexpr double limit = 9223372036854775808.0;
        // The bounds differ because -2^63 fits qint64 while 2^63 does not. Casting NaN, an
        // infinity or an outside value would be undefined behaviour.
        if (!std::isfinite(number) || number >= limit || number < -limit) {
            fail(key, "a number in range");
        }
        return qint64(number);
    }
    fail(key, "a number");
}

} // namespace

// Returns the caller's own reference, so the result lives only as long as value does.
const Json& requireObject(const Json& value, std::string_view what)
{
    if (!value.is_object()) {
        throw JsonFormatException(std::string(what) + " is not a JSON object.");
    }
    return value;
}

qint64 requiredInteger(const Json& object, std::string_view key)
{
    return toInteger(json::member(object, key), key);
}

std::optional<qint64> optionalInteger(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    return toInteger(value, key);
}

double requiredReal(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    // Integers count as numbers here, so 3 reads as 3.0.
    if (!value.is_number()) {
        fail(key, "a number");
    }
    return value.get<double>();
}

QString requiredText(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    if (!value.is_string()) {
        fail(key, "a string");
    }
    return json::toQString(value.get_ref<const std::string&>());
}

std::optional<QString> optionalText(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string()) {
        fail(key, "a string");
    }
    return json::toQString(value.get_ref<const std::string&>());
}

bool requiredBool(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    if (!value.is_boolean()) {
        fail(key, "a boolean");
    }
    return value.get<bool>();
}

std::optional<bool> optionalBool(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_boolean()) {
        fail(key, "a boolean");
    }
    return value.get<bool>();
}

// Being no template, this overload wins over the header's for QString and converts the text
// through json::toStd first.
Json orNull(const std::optional<QString>& value)
{
    return value ? Json(json::toStd(*value)) : Json(nullptr);
}

} // namespace strict_json_reading
