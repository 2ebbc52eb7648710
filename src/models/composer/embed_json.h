#pragma once

#include "utils/json.h"

#include <QString>

#include <optional>
#include <stdexcept>

// Readers and writers shared by the block-embed records of a composer document. Embed values
// arrive from restored posts and the clipboard, so every decode is bounded in size and depth.
namespace embed_json {

// Embed values larger than this are refused before they are parsed.
inline constexpr qsizetype kMaxValueBytes = 8 * 1024 * 1024;

// A value that is not JSON, not an object, too large, or holds a strict key of the wrong kind.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes a JSON text that must hold an object; throws DecodeError otherwise.
Json decodeObject(const QString& text);
// Compact JSON text of a value.
QString encode(const Json& value);

// "As text": none for a missing key or null, otherwise the value's text form.
std::optional<QString> optionalText(const Json& value);
QString textOr(const Json& value, const QString& fallback);
// Null for none, the text otherwise.
Json nullableText(const std::optional<QString>& value);

// Integers unchanged, other numbers cut toward zero, anything else by its trimmed text; none
// when nothing readable is left or the number does not fit an int.
std::optional<int> readInteger(const Json& value);
// A key that must hold a JSON integer or null; throws DecodeError for any other kind.
std::optional<int> strictInteger(const Json& value, const char* key);
// A key that must hold a JSON boolean or null; throws DecodeError for any other kind.
std::optional<bool> strictBool(const Json& value, const char* key);

// The snapshot of a raw embed value: a non-blank text as it is, any other value as JSON.
std::optional<QString> snapshot(const Json& value);

} // namespace embed_json
