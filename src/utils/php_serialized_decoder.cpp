/*
 * Turns PHP serialized text into Json and back. Decoding goes through decodeWith, which limits the
 * input size and runs one PhpReader, a recursive descent over a cursor that only moves forward, so
 * its methods must be called in the order of the text. The value has to use up the whole input.
 * Encoding walks the Json recursively and appends to one byte array. Both directions hold array
 * depth to the same limit and report a refusal by throwing, so a caller gets a complete result or
 * none.
 */
#include "utils/php_serialized_decoder.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The shortest element of an array: the key "i:0;" and the value "N;".
constexpr qsizetype minElementBytes = 6;

// Being noreturn is what lets a branch, such as those of the switch in value(), end with this call
// and no return or break after it.
[[noreturn]] void refusePhpValue(const std::string& why)
{
    throw PhpSerializedFormatException("Invalid PHP serialized value: " + why + ".");
}

bool isValidUtf8(const unsigned char* bytes, qsizetype size)
{
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        // Only the second byte's range depends on the lead. After E0 it starts at A0 and after F0
        // at 90, which refuses overlong forms; after ED it ends at 9F, which refuses surrogates;
        // after F4 it ends at 8F, which stops at U+10FFFF. C0 and C1 could only begin overlong
        // forms, so they match no branch.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // The bytes left include the lead, so they must exceed `extra`: with 2 left and `extra` 2,
        // reading bytes[i + 2] would run past the end.
        if (size - i <= extra) {
            return false;
        }
        if (bytes[i + 1] < low || bytes[i + 1] > high) {
            return false;
        }
        for (int k = 2; k <= extra; ++k) {
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

// The text is filled for both kinds of key, an integer as its decimal digits, so keys can be
// compared whatever their kind. `integer` means something only when isInteger is set.
struct PhpArrayKey {
    std::string text;
    bool isInteger = false;
    qint64 integer = 0;
};

// Reads bytes it does not own, so they must outlive it. m_p stays between the start and m_end:
// each read tests for the end first. A refusal leaves the cursor in the middle of a value.
class PhpReader {
public:
    PhpReader(const char* begin, const char* end)
        : m_p(begin)
        , m_end(end)
    {}

    // Chooses by the first letter without consuming it; the branch taken reads it again. `depth`
    // is the number of arrays already open around this value, and `textKeys` demands string keys
    // of an array that starts right here, not of arrays inside it.
    Json value(int depth, bool textKeys)
    {
        if (m_p == m_end) {
            refusePhpValue("the input ends before a value");
        }
        switch (*m_p) {
        case 'N':
            expect('N');
            expect(';');
            return nullptr;
        case 'b': {
            expect('b');
            expect(':');
            const char flag = next();
            if (flag != '0' && flag != '1') {
                refusePhpValue("a boolean is neither 0 nor 1");
            }
            expect(';');
            return flag == '1';
        }
        case 'i': {
            expect('i');
            expect(':');
            const qint64 number = integer();
            expect(';');
            return number;
        }
        case 'd':
            return real();
        case 's': {
            expect('s');
            expect(':');
            return text();
        }
        case 'a':
            return array(depth + 1, textKeys);
        case 'O':
        case 'C':
            refusePhpValue("objects are not accepted");
        case 'r':
        case 'R':
            refusePhpValue("references are not accepted");
        case 'E':
            refusePhpValue("enum cases are not accepted");
        default:
            refusePhpValue("unknown value type");
        }
    }

    bool atEnd() const { return m_p == m_end; }

private:
    qsizetype remaining() const { return m_end - m_p; }

    char next()
    {
        if (m_p == m_end) {
            refusePhpValue("the input ends early");
        }
        return *m_p++;
    }

    void expect(char wanted)
    {
        if (next() != wanted) {
            refusePhpValue(std::string("'") + wanted + "' expected");
        }
    }

    // A signed decimal integer in the 64-bit range.
    qint64 integer()
    {
        const char* start = m_p;
        if (m_p != m_end && *m_p == '-') {
            ++m_p;
        }
        const char* digits = m_p;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9') {
            ++m_p;
        }
        if (m_p == digits) {
            refusePhpValue("an integer has no digits");
        }
        qint64 number = 0;
        // The sign is parsed together with the digits, so -9223372036854775808 fits although its
        // digits alone would not. Overflow comes back as an error instead of wrapping. Leading
        // zeros pass: "007" reads as 7.
        const auto [end, error] = std::from_chars(start, m_p, number);
        if (error != std::errc() || end != m_p) {
            refusePhpValue("an integer is out of the 64-bit range");
        }
        return number;
    }

    // A declared length or count: digits, at most `limit`.
    qsizetype size(qsizetype limit, const char* what)
    {
        const char* digits = m_p;
        qsizetype value = 0;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9') {
            value = value * 10 + (*m_p - '0');
            ++m_p;
            // Tested after each digit, so a long run of digits is refused before the value can
            // overflow. With a limit of 20, "1999" stops at 199.
            if (value > limit) {
                refusePhpValue(std::string(what) + " is larger than the rest of the input");
            }
        }
        if (m_p == digits) {
            refusePhpValue(std::string(what) + " has no digits");
        }
        return value;
    }

    // Checks the shape by hand before converting, because from_chars alone would also take "inf"
    // and "nan". Digits are required before the point and after it: "1.0E+25" passes, while ".5",
    // "5." and "INF" are refused.
    Json real()
    {
        expect('d');
        expect(':');
        const char* start = m_p;
        const auto digitRun = [this] {
            const char* from = m_p;
            while (m_p != m_end && *m_p >= '0' && *m_p <= '9') {
                ++m_p;
            }
            return m_p != from;
        };
        if (m_p != m_end && *m_p == '-') {
            ++m_p;
        }
        if (!digitRun()) {
            refusePhpValue("a double has no digits");
        }
        if (m_p != m_end && *m_p == '.') {
            ++m_p;
            if (!digitRun()) {
                refusePhpValue("a double has no digits after its point");
            }
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-')) {
                ++m_p;
            }
            if (!digitRun()) {
                refusePhpValue("a double has no exponent digits");
            }
        }
        double number = 0;
        const auto [end, error] = std::from_chars(start, m_p, number);
        if (error != std::errc() || end != m_p || !std::isfinite(number)) {
            refusePhpValue("a double is out of range");
        }
        expect(';');
        return number;
    }

    // The length counts bytes, not characters, and nothing is unescaped: the body ends where the
    // length says, so a quote inside it is plain text and s:3:"a"b"; gives a"b.
    std::string textBody()
    {
        // The length, ':', two quotes and ';' must all fit.
        const qsizetype length = size(remaining(), "a string length");
        expect(':');
        expect('"');
        // The first limit still counted the digits, colon and opening quote. This one is taken
        // where the body starts, so moving m_p by the length cannot pass m_end.
        if (length > remaining()) {
            refusePhpValue("a string length is larger than the rest of the input");
        }
        const char* begin = m_p;
        m_p += length;
        expect('"');
        expect(';');
        if (!isValidUtf8(reinterpret_cast<const unsigned char*>(begin), length)) {
            refusePhpValue("a string is not UTF-8");
        }
        return std::string(begin, std::size_t(length));
    }

    Json text() { return textBody(); }

    PhpArrayKey key(bool textOnly)
    {
        PhpArrayKey key;
        const char kind = next();
        expect(':');
        if (kind == 's') {
            key.text = textBody();
            return key;
        }
        if (kind != 'i') {
            refusePhpValue("an array key is neither an integer nor a string");
        }
        if (textOnly) {
            refusePhpValue("an array key is not a string");
        }
        key.integer = integer();
        expect(';');
        key.isInteger = true;
        // Made from the parsed number, so 7 and 007 give the same text, which also equals that of
        // the string key "7".
        key.text = std::to_string(key.integer);
        return key;
    }

    Json array(int depth, bool textKeys)
    {
        // Tested before anything inside is read, which bounds the recursion between value() and
        // array(). The outermost array has depth 1.
        if (depth > PhpSerializedDecoder::maxDepth) {
            refusePhpValue("arrays are nested too deeply");
        }
        expect('a');
        expect(':');
        // Bounds the count by the bytes left, so a short input cannot make the reserve below ask
        // for a huge block: with 60 bytes left, at most 10 elements pass.
        const qsizetype count = size(remaining() / minElementBytes, "an element count");
        expect(':');
        expect('{');
        if (count * minElementBytes > remaining()) {
            refusePhpValue("an element count is larger than the rest of the input");
        }
        std::vector<std::pair<std::string, Json>> elements;
        elements.reserve(std::size_t(count));
        std::unordered_set<std::string> seen;
        bool sequential = true;
        for (qsizetype index = 0; index < count; ++index) {
            PhpArrayKey entry = key(textKeys);
            // A list needs the integer keys 0, 1, 2 and so on in exactly that order. Keys 1, 0 or
            // a string key "0" make the array a map.
            sequential = sequential && entry.isInteger && entry.integer == index;
            // A repeated key is refused, not overwritten; integer 7 and string "7" count as the
            // same key, since both would become one member name.
            if (!seen.insert(entry.text).second) {
                refusePhpValue("an array holds a key twice");
            }
            // Passes its own depth unchanged, because value() adds the level when it meets another
            // array.
            Json element = value(depth, false);
            elements.emplace_back(std::move(entry.text), std::move(element));
        }
        expect('}');
        // An empty array has no keys to tell the two forms apart and becomes an empty map, which
        // is also what lets decodeMap accept "a:0:{}".
        if (sequential && count > 0) {
            Json list = Json::array();
            for (auto& element : elements) {
                list.push_back(std::move(element.second));
            }
            return list;
        }
        // Keys are known to be distinct, so they go straight into the map's storage instead of
        // through its lookup, which would make a large array quadratic.
        Json map = Json::object();
        auto& storage = static_cast<Json::object_t::Container&>(map.get_ref<Json::object_t&>());
        storage.reserve(elements.size());
        for (auto& element : elements) {
            storage.emplace_back(std::move(element.first), std::move(element.second));
        }
        return map;
    }

    const char* m_p;
    const char* m_end;
};

Json decodeWith(QByteArrayView input, bool mapOnly)
{
    if (input.size() > PhpSerializedDecoder::maxInputBytes) {
        refusePhpValue("the input is longer than 64 KB");
    }
    PhpReader reader(input.data(), input.data() + input.size());
    if (mapOnly && (input.isEmpty() || input.front() != 'a')) {
        refusePhpValue("the value is not an array");
    }
    // With mapOnly, just the outermost array must have string keys; arrays nested in it may still
    // become lists.
    Json value = reader.value(0, mapOnly);
    // Without this, "i:1;i:2;" would decode as 1 and the rest would be dropped unnoticed.
    if (!reader.atEnd()) {
        refusePhpValue("bytes follow the value");
    }
    if (mapOnly && !value.is_object()) {
        refusePhpValue("the array is not a map");
    }
    return value;
}

// `depth` counts the arrays open around the value, as in PhpReader::value(). A refusal can leave
// part of the text in `out`.
void encodeInto(const Json& value, int depth, QByteArray& out)
{
    const auto appendText = [&out](const std::string& text) {
        // The size is in bytes and the text goes in unescaped, which is how textBody() reads it
        // back.
        out += "s:" + QByteArray::number(qsizetype(text.size())) + ":\"";
        out.append(text.data(), qsizetype(text.size()));
        out += "\";";
    };
    switch (value.type()) {
    case Json::value_t::null:
        out += "N;";
        return;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "b:1;" : "b:0;";
        return;
    case Json::value_t::number_integer:
        out += "i:" + QByteArray::number(value.get<qint64>()) + ';';
        return;
    case Json::value_t::number_unsigned: {
        const quint64 number = value.get<quint64>();
        // The format's integers are signed, so a number above 9223372036854775807 is refused here,
        // just as integer() would refuse it.
        if (number > quint64(std::numeric_limits<qint64>::max())) {
            refusePhpValue("an integer is out of the 64-bit range");
        }
        out += "i:" + QByteArray::number(number) + ';';
        return;
    }
    case Json::value_t::number_float: {
        const double number = value.get<double>();
        if (!std::isfinite(number)) {
            refusePhpValue("a double is out of range");
        }
        char buffer[64];
        // Without a precision, to_chars writes the shortest digits that read back as the same
        // double, at most 24 characters. 1.0 becomes "d:1;" and stays a double through its letter.
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
        out += "d:";
        out.append(buffer, end - buffer);
        out += ';';
        return;
    }
    case Json::value_t::string:
        appendText(value.get_ref<const std::string&>());
        return;
    case Json::value_t::array:
    case Json::value_t::object: {
        if (depth + 1 > PhpSerializedDecoder::maxDepth) {
            refusePhpValue("arrays are nested too deeply");
        }
        out += "a:" + QByteArray::number(qsizetype(value.size())) + ":{";
        if (value.is_array()) {
            qsizetype index = 0;
            for (const Json& element : value) {
                out += "i:" + QByteArray::number(index++) + ';';
                encodeInto(element, depth + 1, out);
            }
        } else {
            for (auto it = value.begin(); it != value.end(); ++it) {
                // Keys of a map are written as strings even when they are digits: a map decoded
                // from the key i:7; is encoded with s:1:"7";.
                appendText(it.key());
                encodeInto(it.value(), depth + 1, out);
            }
        }
        out += '}';
        return;
    }
    default:
        // Reached by binary and discarded values.
        refusePhpValue("the value has no PHP form");
    }
}

} // namespace

Json PhpSerializedDecoder::decode(QByteArrayView input)
{
    return decodeWith(input, false);
}

Json PhpSerializedDecoder::decodeMap(QByteArrayView input)
{
    return decodeWith(input, true);
}

QByteArray PhpSerializedDecoder::encode(const Json& value)
{
    // A local buffer, so the partial text of a refused value is dropped when the exception leaves.
    QByteArray out;
    encodeInto(value, 0, out);
    return out;
}
