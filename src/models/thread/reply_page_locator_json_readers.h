#pragma once

#include "utils/json.h"

#include <QString>

#include <optional>

// The readers of the reply page locator's stored records (its cache entries and its jump log).
namespace replyLocatorJson {

// An integer, a fraction truncated, or text holding an integer; anything else is absent.
std::optional<qint64> readInt(const Json& value);
// The value's text form, trimmed; empty for null.
QString readTrimmedText(const Json& value);

} // namespace replyLocatorJson
