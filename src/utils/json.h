#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <string>

// Every JSON value of the program keeps its key order and tells integers from fractions.
using Json = nlohmann::ordered_json;

namespace json {

inline QString toQString(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string toStd(const QString& text)
{
    return text.toStdString();
}

// Lists and maps nested deeper than this are refused when parsing: copying and comparing a
// value recurse once per level, so the depth of everything parsed stays bounded.
inline constexpr int maxDepth = 512;

// Parses UTF-8 JSON; throws Json::parse_error on malformed input, on a number beyond the range
// of a double and on nesting deeper than maxDepth.
Json parse(QByteArrayView utf8);
// Parses UTF-8 JSON; answers a discarded value (is_discarded()) where parse() throws.
Json tryParse(QByteArrayView utf8);

// Compact JSON text. Written without recursion, so a value of any depth can be dumped.
QByteArray dump(const Json& value);
QString dumpToString(const Json& value);

// The text form of a value: strings as they are, integers as decimal digits, fractions with at
// least one decimal ("12.0"), booleans as "true"/"false", null as "null", lists and maps as JSON.
QString textForm(const Json& value);

// Member access that answers null for a missing key or a value that is not a map.
const Json& member(const Json& object, std::string_view key);

} // namespace json
