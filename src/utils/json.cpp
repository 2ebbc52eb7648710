#include "utils/json.h"

#include <algorithm>
#include <vector>

namespace json {

namespace {

// The offset of the first bracket that opens a level deeper than maxDepth, or -1. Brackets
// inside strings do not count; whatever else is malformed is left to the parser.
qsizetype tooDeepAt(QByteArrayView utf8)
{
    int depth = 0;
    bool inString = false;
    const char* data = utf8.data();
    const qsizetype size = utf8.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth) {
                return i;
            }
            break;
        case ']':
        case '}':
            depth = std::max(0, depth - 1);
            break;
        default:
            break;
        }
    }
    return -1;
}

Json::parse_error tooDeepError(qsizetype offset)
{
    return Json::parse_error::create(
        101, std::size_t(offset) + 1,
        "JSON nested deeper than " + std::to_string(maxDepth) + " levels", nullptr);
}

std::string leafText(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

Json parse(QByteArrayView utf8)
{
    if (const qsizetype offset = tooDeepAt(utf8); offset >= 0) {
        throw tooDeepError(offset);
    }
    return Json::parse(utf8.begin(), utf8.end());
}

Json tryParse(QByteArrayView utf8)
{
    if (tooDeepAt(utf8) >= 0) {
        return Json(Json::value_t::discarded);
    }
    return Json::parse(utf8.begin(), utf8.end(), nullptr, false);
}

QByteArray dump(const Json& value)
{
    // Open lists and maps with the position of their next element.
    struct Level {
        const Json* container;
        Json::const_iterator next;
    };
    std::vector<Level> open;
    std::string out;
    const auto write = [&open, &out](const Json& element) {
        if (element.is_structured() && !element.empty()) {
            out += element.is_object() ? '{' : '[';
            open.push_back({&element, element.cbegin()});
        } else {
            out += leafText(element);
        }
    };
    write(value);
    while (!open.empty()) {
        Level& level = open.back();
        const Json& container = *level.container;
        if (level.next == container.cend()) {
            out += container.is_object() ? '}' : ']';
            open.pop_back();
            continue;
        }
        if (level.next != container.cbegin()) {
            out += ',';
        }
        const auto element = level.next++;
        if (container.is_object()) {
            out += leafText(Json(element.key()));
            out += ':';
        }
        write(*element); // may grow `open`: `level` is not used after this
    }
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

QString dumpToString(const Json& value)
{
    return QString::fromUtf8(dump(value));
}

QString textForm(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return toQString(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    default:
        // Fractions dump in their shortest form and keep ".0" for whole values.
        return dumpToString(value);
    }
}

const Json& member(const Json& object, std::string_view key)
{
    static const Json null;
    if (!object.is_object()) {
        return null;
    }
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

} // namespace json
