/*
 * Trims and tests text by one shared idea of blank, so isBlank() holds for just those texts that
 * trimmed() empties.
 */
#include "utils/text_rules.h"

#include <algorithm>

namespace text {

namespace {

bool isTrimmable(QChar c)
{
    // U+FEFF is a format character in Unicode, not white space, so isSpace() misses it.
    return c.isSpace() || c.unicode() == 0xFEFF;
}

} // namespace

bool isBlank(QStringView value)
{
    return std::all_of(value.begin(), value.end(), isTrimmable);
}

QString trimmed(const QString& value)
{
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && isTrimmable(value.at(begin))) {
        ++begin;
    }
    while (end > begin && isTrimmable(value.at(end - 1))) {
        --end;
    }
    // With nothing to cut, returning the argument shares its data instead of copying the
    // characters.
    if (begin == 0 && end == value.size()) {
        return value;
    }
    return value.mid(begin, end - begin);
}

std::optional<QString> trimOrAbsent(const QString& value)
{
    QString result = trimmed(value);
    if (result.isEmpty()) {
        return std::nullopt;
    }
    return result;
}

std::optional<QString> trimOrAbsent(const std::optional<QString>& value)
{
    if (!value) {
        return std::nullopt;
    }
    return trimOrAbsent(*value);
}

bool isDigitsOnly(const QString& value)
{
    if (value.isEmpty()) {
        return false;
    }
    for (const QChar c : value) {
        // The explicit ASCII range matters: QChar::isDigit() would also accept digits of other
        // scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

} // namespace text
