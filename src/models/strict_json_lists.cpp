/*
 * Fetches a nested object or list by key and checks its kind before handing it on. The results
 * refer to the JSON itself instead of copying it, so the document must outlive them.
 */
#include "models/strict_json_lists.h"

#include <string>

namespace strict_json_reading {

namespace {

// Being noreturn, it lets the callers below run on to their return only with a value of the right
// kind.
[[noreturn]] void failKind(std::string_view key, const char* expected)
{
    throw JsonFormatException("\"" + std::string(key) + "\" is missing or not " + expected + ".");
}

} // namespace

const Json& requiredObject(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    if (!value.is_object()) {
        failKind(key, "an object");
    }
    return value;
}

const Json* optionalObject(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    // Tested before the kind, since null is not an object and would otherwise throw.
    if (value.is_null()) {
        return nullptr;
    }
    if (!value.is_object()) {
        failKind(key, "an object");
    }
    return &value;
}

// An empty list gives a pointer to it, not nullptr.
const Json* optionalList(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    if (value.is_null()) {
        return nullptr;
    }
    if (!value.is_array()) {
        failKind(key, "a list");
    }
    return &value;
}

const Json& requiredList(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    if (!value.is_array()) {
        failKind(key, "a list");
    }
    return value;
}

} // namespace strict_json_reading
