/*
 * Converts loosely typed JSON values to strings, booleans, integers and times. Most type
 * mismatches end in a fallback; parseMap and parseDateTimeFromMilliseconds throw instead. Text
 * numbers go through parseIntegerLiteral, and the nullable readers treat only JSON null as
 * missing.
 */
#include "models/model_parsing.h"

#include "utils/text_rules.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace model_parsing {

namespace {

constexpr qint64 maxEpochMs = 8'640'000'000'000'000;

// Drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. NaN gives 0 and values out of
// range are capped, because casting such a double to qint64 is undefined.
qint64 truncateToInt(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // As a double this literal rounds up to 2 to the power 63, one above the qint64 maximum, so
    // the comparison below must include equality.
    constexpr double upper = 9223372036854775807.0;
    if (value >= upper) {
        return std::numeric_limits<qint64>::max();
    }
    if (value <= -upper) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(std::trunc(value));
}

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return 10 + (u - u'a');
    }
    if (u >= u'A' && u <= u'F') {
        return 10 + (u - u'A');
    }
    return -1;
}

} // namespace

QString parseString(const Json& value, const QString& fallback)
{
    if (value.is_null()) {
        return fallback;
    }
    return json::textForm(value);
}

std::optional<QString> parseNullableString(const Json& value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    return json::textForm(value);
}

bool parseBool(const Json& value, bool fallback)
{
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number_float()) {
        return value.get<double>() != 0.0;
    }
    if (value.is_number()) {
        return value.get<qint64>() != 0;
    }
    // Text is not trimmed, and any text other than "true" (in any case) or "1" gives false, not
    // the fallback.
    if (value.is_string()) {
        const QString text = json::toQString(value.get_ref<const std::string&>());
        return text.toLower() == QLatin1String("true") || text == QLatin1String("1");
    }
    return fallback;
}

std::optional<qint64> parseIntegerLiteral(const QString& text)
{
    const QString t = text::trimmed(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    // Needs at least one character after the prefix; a bare "0x" is read as decimal and fails at
    // the x.
    const bool hex = t.size() - i > 2 && t.at(i) == QLatin1Char('0') &&
                     (t.at(i + 1) == QLatin1Char('x') || t.at(i + 1) == QLatin1Char('X'));
    if (hex) {
        i += 2;
    }
    if (i >= t.size()) {
        return std::nullopt;
    }
    const int radix = hex ? 16 : 10;
    quint64 magnitude = 0;
    // A negative decimal may be one larger in magnitude, since the qint64 minimum has no positive
    // counterpart.
    const quint64 limit = hex ? std::numeric_limits<quint64>::max()
                              : quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    for (; i < t.size(); ++i) {
        const int digit = digitValue(t.at(i));
        if (digit < 0 || digit >= radix) {
            return std::nullopt;
        }
        // Tests before multiplying, so magnitude never overflows. With 922337203685477580 read so
        // far, a next digit 7 passes, while 8 passes only after a minus sign.
        if (magnitude > (limit - quint64(digit)) / quint64(radix)) {
            return std::nullopt;
        }
        magnitude = magnitude * quint64(radix) + quint64(digit);
    }
    // Hexadecimal literals wrap into the signed range, as 64-bit integers do.
    const qint64 signedValue = static_cast<qint64>(magnitude);
    if (negative) {
        return magnitude == quint64(1) << 63 ? std::numeric_limits<qint64>::min()
                                             : qint64(0 - magnitude);
    }
    return signedValue;
}

qint64 parseInt(const Json& value, qint64 fallback)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<quint64>();
            return u > quint64(std::numeric_limits<qint64>::max())
                       ? std::numeric_limits<qint64>::max()
                       : qint64(u);
        }
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        return truncateToInt(value.get<double>());
    }
    // Text that is no integer literal, such as "3.5", gives the fallback.
    if (value.is_string()) {
        return parseIntegerLiteral(json::toQString(value.get_ref<const std::string&>()))
            .value_or(fallback);
    }
    return fallback;
}

std::optional<qint64> parseNullableInt(const Json& value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    // Only null gives none; unreadable text gives 0.
    return parseInt(value, 0);
}

const Json& parseMap(const Json& value)
{
    if (!value.is_object()) {
        throw std::invalid_argument("Invalid argument (value): Expected a JSON object map.");
    }
    return value;
}

QDateTime parseDateTimeFromMilliseconds(const Json& value)
{
    const qint64 ms = parseInt(value, 0);
    if (ms > maxEpochMs || ms < -maxEpochMs) {
        throw std::out_of_range("Invalid time value: milliseconds out of range");
    }
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
}

} // namespace model_parsing
