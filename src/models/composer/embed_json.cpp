/*
 * Converts embed values between text and JSON and reads single values out of them. The readers
 * come in two grades. optionalText, readInteger and snapshot take a value of whatever kind and
 * return none when it holds nothing usable. strictInteger and strictBool look up a key and throw
 * DecodeError when its value has the wrong kind, as decodeObject does for unusable text.
 */
#include "models/composer/embed_json.h"

#include "utils/text_rules.h"

#include <cmath>
#include <limits>

namespace embed_json {

Json decodeObject(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The limit counts UTF-8 bytes, not characters, and is applied before parsing so that
    // oversized text is not parsed at all. Exactly kMaxValueBytes still passes.
    if (utf8.size() > kMaxValueBytes) {
        throw DecodeError("Embed value is too large.");
    }
    Json value = json::tryParse(utf8);
    if (value.is_discarded()) {
        throw DecodeError("Embed value is not JSON.");
    }
    if (!value.is_object()) {
        throw DecodeError("Embed value is not a JSON object.");
    }
    return value;
}

QString encode(const Json& value)
{
    return json::dumpToString(value);
}

std::optional<QString> optionalText(const Json& value)
{
    if (value.is_null() || value.is_discarded()) {
        return std::nullopt;
    }
    return json::textForm(value);
}

QString textOr(const Json& value, const QString& fallback)
{
    // The fallback replaces only a null or discarded value; blank text from another value is kept.
    return optionalText(value).value_or(fallback);
}

Json nullableText(const std::optional<QString>& value)
{
    return value ? Json(json::toStd(*value)) : Json(nullptr);
}

std::optional<int> readInteger(const Json& value)
{
    if (value.is_null() || value.is_discarded()) {
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        // Unsigned numbers are read at their own width first. Read as signed, 18446744073709551615
        // would become -1 and pass the range test.
        if (value.is_number_unsigned()) {
            const auto wide = value.get<quint64>();
            return wide > quint64(std::numeric_limits<int>::max()) ? std::nullopt
                                                                   : std::optional(int(wide));
        }
        const auto wide = value.get<qint64>();
        if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return int(wide);
    }
    if (value.is_number_float()) {
        // Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. The range is tested before the cast,
        // because converting a double that does not fit an int is undefined: 2147483647.5 is cut
        // to the largest int and passes, 2147483648.0 gives none.
        const double truncated = std::trunc(value.get<double>());
        if (!std::isfinite(truncated) || truncated < std::numeric_limits<int>::min() ||
            truncated > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return int(truncated);
    }
    bool ok = false;
    // Remaining kinds are tried as text: the string " 42 " gives 42, while "4.5" gives none.
    const int parsed = text::trimmed(json::textForm(value)).toInt(&ok);
    return ok ? std::optional(parsed) : std::nullopt;
}

std::optional<int> strictInteger(const Json& value, const char* key)
{
    const Json& member = json::member(value, key);
    if (member.is_null()) {
        return std::nullopt;
    }
    // A float is refused even when it is whole: 3.0 throws here, though readInteger alone would
    // return 3.
    if (!member.is_number_integer()) {
        throw DecodeError(std::string("Embed key ") + key + " must be an integer.");
    }
    const auto read = readInteger(member);
    // The kind is settled by now, so none can only mean that the number does not fit an int.
    if (!read) {
        throw DecodeError(std::string("Embed key ") + key + " is out of range.");
    }
    return read;
}

std::optional<bool> strictBool(const Json& value, const char* key)
{
    const Json& member = json::member(value, key);
    if (member.is_null()) {
        return std::nullopt;
    }
    if (!member.is_boolean()) {
        throw DecodeError(std::string("Embed key ") + key + " must be a boolean.");
    }
    return member.get<bool>();
}

std::optional<QString> snapshot(const Json& value)
{
    if (value.is_null() || value.is_discarded()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        const QString text = json::textForm(value);
        // Trimming serves the blank test only; the text is returned with its surrounding blanks.
        // Other kinds are returned as their JSON text.
        return text::trimmed(text).isEmpty() ? std::nullopt : std::optional(text);
    }
    return encode(value);
}

} // namespace embed_json
