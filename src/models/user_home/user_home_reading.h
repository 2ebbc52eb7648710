#pragma once

#include "utils/json.h"

#include <string_view>

// Rules shared by the user home's records beside the strict member readers.
namespace user_home_reading {

// True exactly when the member is the number 1; anything else, also a missing member, the text
// "1" or the boolean true, is false.
inline bool flagOne(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    return value.is_number() && value == 1;
}

} // namespace user_home_reading
