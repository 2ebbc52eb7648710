#pragma once

#include "utils/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Tolerant readers of forum JSON values: numbers may come as text, booleans as numbers or
// text, and missing values give a default instead of a failure.
namespace model_parsing {

QString parseString(const Json& value, const QString& fallback = QString());
std::optional<QString> parseNullableString(const Json& value);
bool parseBool(const Json& value, bool fallback = false);
qint64 parseInt(const Json& value, qint64 fallback = 0);
std::optional<qint64> parseNullableInt(const Json& value);

// The value itself when it is a map; throws std::invalid_argument otherwise.
const Json& parseMap(const Json& value);

// Milliseconds since the Unix epoch as local time; throws std::out_of_range beyond the
// representable range.
QDateTime parseDateTimeFromMilliseconds(const Json& value);

// Parses an integer literal: optional sign, decimal digits or hexadecimal digits after "0x",
// white space around ignored.
std::optional<qint64> parseIntegerLiteral(const QString& text);

} // namespace model_parsing
