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

// Parses UTF-8 JSON; throws Json::parse_error on malformed input.
Json parse(QByteArrayView utf8);
// Parses UTF-8 JSON; answers a discarded value (is_discarded()) on malformed input.
Json tryParse(QByteArrayView utf8);

QByteArray dump(const Json& value);
QString dumpToString(const Json& value);

// The text form of a value: strings as they are, integers as decimal digits, fractions with at
// least one decimal ("12.0"), booleans as "true"/"false", null as "null", lists and maps as JSON.
QString textForm(const Json& value);

// Member access that answers null for a missing key or a value that is not a map.
const Json& member(const Json& object, std::string_view key);

} // namespace json
