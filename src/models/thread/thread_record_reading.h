#pragma once

#include "models/author.h"
#include "models/model_parsing.h"
#include "utils/json.h"

#include <QString>

#include <limits>
#include <optional>
#include <string_view>

// Small readers shared by the thread page records.
namespace thread_record_reading {

inline int clampToInt(qint64 value)
{
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return int(value);
}

inline QString text(const Json& map, std::string_view key)
{
    return model_parsing::parseString(json::member(map, key));
}

inline std::optional<QString> optionalText(const Json& map, std::string_view key)
{
    return model_parsing::parseNullableString(json::member(map, key));
}

inline int integer(const Json& map, std::string_view key)
{
    return clampToInt(model_parsing::parseInt(json::member(map, key)));
}

inline bool flag(const Json& map, std::string_view key)
{
    return model_parsing::parseBool(json::member(map, key));
}

// Trimmed; missing or blank gives none.
std::optional<QString> normalizeMediaField(const std::optional<QString>& value);

// The author of a reply or quote; throws std::invalid_argument when "author" is not a map.
Author parseReplyAuthor(const Json& map);

} // namespace thread_record_reading
