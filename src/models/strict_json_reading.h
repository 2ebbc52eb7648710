#pragma once

#include "utils/json.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <string_view>

// A JSON value read by a strict reader is missing or of the wrong kind.
class JsonFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Strict readers of JSON members: a value must have its kind, nothing is converted from text.
// Every reader throws JsonFormatException naming the key; "optional" readers answer none for a
// missing member or null.
namespace strict_json_reading {

// The value itself when it is an object.
const Json& requireObject(const Json& value, std::string_view what);

// Any JSON number; a fraction is truncated toward zero. A number outside the 64-bit range is
// an error too.
qint64 requiredInteger(const Json& object, std::string_view key);
std::optional<qint64> optionalInteger(const Json& object, std::string_view key);

double requiredReal(const Json& object, std::string_view key);

QString requiredText(const Json& object, std::string_view key);
std::optional<QString> optionalText(const Json& object, std::string_view key);

bool requiredBool(const Json& object, std::string_view key);
std::optional<bool> optionalBool(const Json& object, std::string_view key);

// JSON null for none.
template <typename T>
Json orNull(const std::optional<T>& value)
{
    return value ? Json(*value) : Json(nullptr);
}
Json orNull(const std::optional<QString>& value);

} // namespace strict_json_reading
