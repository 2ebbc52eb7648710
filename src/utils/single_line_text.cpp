/*
 * Sorts each UTF-16 unit into keep, drop or space and copies the text until the length limit is
 * met. Dropped units do not count towards that limit.
 */
#include "utils/single_line_text.h"

#include <algorithm>

namespace text {

namespace {

enum class Kind { keep, drop, space };

Kind kindOf(char16_t c)
{
    if (c == u'\t' || c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029) {
        return Kind::space;
    }
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
        return Kind::drop;
    }
    if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) {
        return Kind::drop;
    }
    // The page reader stands it in for a control character the page wrote as it is.
    if (c == 0xFFFD) {
        return Kind::drop;
    }
    return Kind::keep;
}

} // namespace

QString singleLine(QStringView value, qsizetype maxLength)
{
    // A limit of zero or less acts as 1.
    maxLength = std::max<qsizetype>(1, maxLength);
    QString out;
    out.reserve(std::min(value.size(), maxLength + 1));
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        const Kind kind = kindOf(c);
        if (kind == Kind::drop) {
            continue;
        }
        // A surrogate pair is kept or cut as one.
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < value.size() &&
                          QChar::isLowSurrogate(value[i + 1].unicode());
        // The ellipsis comes on top of the limit, hence the maxLength + 1 reserved above: with
        // maxLength 3, "abcd" gives "abc…". Dropped units were skipped before this test, so
        // trailing ones never cause a cut.
        if (out.size() + (pair ? 2 : 1) > maxLength) {
            out += QChar(0x2026);
            return out;
        }
        if (kind == Kind::space) {
            out += QLatin1Char(' ');
        } else if (pair) {
            out += value[i];
            // Steps over the low half here, so the loop does not handle it again as a lone unit.
            out += value[++i];
        } else {
            out += value[i];
        }
    }
    return out;
}

QString isolatedSingleLine(QStringView value, qsizetype maxLength)
{
    return QChar(0x2068) + singleLine(value, maxLength) + QChar(0x2069);
}

} // namespace text
