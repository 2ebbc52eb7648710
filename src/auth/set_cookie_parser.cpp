/*
 * Parses a Set-Cookie line and works out when the cookie expires. parse() splits the line at
 * semicolons, takes name and value from the first part and reads the rest as attributes, with
 * parseCookieDate() and maxAgeValue() handling the two lifetimes. expiresAtMs() later combines
 * those with the time of receipt. The token helpers return none when a token does not fit, which
 * lets parseCookieDate() offer it to the next kind.
 */
#include "auth/set_cookie_parser.h"

#include "auth/forum_cookie_rules.h"

#include <QStringList>
#include <QTimeZone>

#include <limits>

namespace {

bool isDateDelimiter(QChar c)
{
    // The colon (0x3a) lies between two ranges, so "07:28:00" stays one token while spaces, commas
    // and hyphens split.
    const ushort u = c.unicode();
    return u == 0x09 || (u >= 0x20 && u <= 0x2f) || (u >= 0x3b && u <= 0x40) ||
           (u >= 0x5b && u <= 0x60) || (u >= 0x7b && u <= 0x7e);
}

// The leading digits of a token, when there are between min and max of them.
std::optional<int> leadingNumber(const QString& token, int min, int max)
{
    // The whole run of ASCII digits is counted before the limits are checked, so "2015" is refused
    // as a day rather than cut to 20. Text after the digits is ignored: "21st" gives 21.
    int count = 0;
    while (count < token.size() && token.at(count).isDigit() && token.at(count).unicode() < 128) {
        ++count;
    }
    if (count < min || count > max) {
        return std::nullopt;
    }
    return token.left(count).toInt();
}

std::optional<QTime> timeToken(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char(':'));
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const auto hour = leadingNumber(parts.at(0), 1, 2);
    const auto minute = leadingNumber(parts.at(1), 1, 2);
    const auto second = leadingNumber(parts.at(2), 1, 2);
    if (!hour || !minute || !second) {
        return std::nullopt;
    }
    // Leap seconds are refused too: "23:59:60" gives none.
    if (*hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    return QTime(*hour, *minute, *second);
}

std::optional<int> monthToken(const QString& token)
{
    static const QStringList months = {
        QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("apr"),
        QStringLiteral("may"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("aug"),
        QStringLiteral("sep"), QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    // Only the first three letters count, in either case: "October" is found at index 9 and gives
    // 10.
    const qsizetype index = months.indexOf(token.left(3).toLower());
    return index >= 0 ? std::optional<int>(int(index) + 1) : std::nullopt;
}

std::optional<qint64> maxAgeValue(const QString& text)
{
    QString digits = text;
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-'))) {
        negative = true;
        digits.remove(0, 1);
    }
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    // Once only digits remain, overflow is the one way toLongLong() can fail, so a failed
    // conversion below can be read as a huge age.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // Absurdly long ages are capped rather than overflowing.
    const qint64 magnitude = ok ? value : std::numeric_limits<qint64>::max() / 1000;
    return negative ? -magnitude : magnitude;
}

} // namespace

std::optional<QDateTime> SetCookie::parseCookieDate(const QString& text)
{
    std::optional<QTime> time;
    std::optional<int> day;
    std::optional<int> month;
    std::optional<int> year;
    QString token;
    // Each token fills the first empty slot it fits, tried as time, day, month, year. In "Wed, 21
    // Oct 2015 07:28:00 GMT", "Wed" fits none, 21 becomes the day, "Oct" the month and 2015 the
    // year.
    const auto take = [&](const QString& part) {
        if (part.isEmpty()) {
            return;
        }
        if (!time) {
            if ((time = timeToken(part))) {
                return;
            }
        }
        if (!day && (day = leadingNumber(part, 1, 2))) {
            return;
        }
        if (!month && (month = monthToken(part))) {
            return;
        }
        if (!year) {
            year = leadingNumber(part, 2, 4);
        }
    };
    for (const QChar c : text) {
        if (isDateDelimiter(c)) {
            take(token);
            token.clear();
        } else {
            token.append(c);
        }
    }
    // The last token may have no delimiter after it and would be lost without this call.
    take(token);
    if (!time || !day || !month || !year) {
        return std::nullopt;
    }
    // Two-digit years are widened: 94 becomes 1994 and 15 becomes 2015.
    int fullYear = *year;
    if (fullYear >= 70 && fullYear <= 99) {
        fullYear += 1900;
    } else if (fullYear >= 0 && fullYear <= 69) {
        fullYear += 2000;
    }
    if (fullYear < 1601 || *day < 1) {
        return std::nullopt;
    }
    // Catches days the month does not have, such as 30 February.
    const QDate date(fullYear, *month, *day);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return QDateTime(date, *time, QTimeZone::utc());
}

std::optional<qint64> SetCookie::expiresAtMs(qint64 nowMs) const
{
    if (maxAgeSeconds) {
        if (*maxAgeSeconds <= 0) {
            return 0;
        }
        // Caps the seconds so that neither the multiplication nor the sum overflows when nowMs is
        // zero or more.
        const qint64 limit = (std::numeric_limits<qint64>::max() - nowMs) / 1000;
        return nowMs + std::min(*maxAgeSeconds, limit) * 1000;
    }
    if (expires) {
        return expires->toMSecsSinceEpoch();
    }
    return std::nullopt;
}

std::optional<SetCookie> SetCookie::parse(const QByteArray& line)
{
    const QString text = QString::fromUtf8(line);
    const QStringList parts = text.split(QLatin1Char(';'));
    // Splitting yields at least one part even for an empty line, so first() has an element to
    // return.
    const QString& pair = parts.first();
    // Only the first "=" separates, so "sid=a=b" has the name "sid" and the value "a=b".
    const qsizetype equals = pair.indexOf(QLatin1Char('='));
    if (equals < 0) {
        return std::nullopt;
    }
    SetCookie cookie;
    cookie.name = pair.left(equals).trimmed();
    cookie.value = pair.mid(equals + 1).trimmed();
    if (cookie.name.isEmpty() || forum_cookie_rules::hasControlCharacter(cookie.name) ||
        forum_cookie_rules::hasControlCharacter(cookie.value)) {
        return std::nullopt;
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& attribute = parts.at(i);
        const qsizetype at = attribute.indexOf(QLatin1Char('='));
        const QString key = (at < 0 ? attribute : attribute.left(at)).trimmed().toLower();
        const QString value = at < 0 ? QString() : attribute.mid(at + 1).trimmed();
        // An unreadable date or age leaves an earlier one in place; otherwise the last one given
        // wins.
        if (key == QLatin1String("expires")) {
            if (const auto date = parseCookieDate(value)) {
                cookie.expires = date;
            }
        } else if (key == QLatin1String("max-age")) {
            if (const auto age = maxAgeValue(value)) {
                cookie.maxAgeSeconds = age;
            }
        } else if (key == QLatin1String("domain")) {
            QString domain = value;
            if (domain.startsWith(QLatin1Char('.'))) {
                domain.remove(0, 1);
            }
            // "..example.com" names no host: no request would match it, so the cookie is
            // refused rather than kept with a domain that starts with a dot.
            if (domain.startsWith(QLatin1Char('.'))) {
                return std::nullopt;
            }
            if (!domain.isEmpty()) {
                cookie.domain = domain.toLower();
            }
        } else if (key == QLatin1String("path")) {
            // Here the last attribute wins even when unusable: "Path=/a; Path=b" ends with no
            // path.
            cookie.path =
                value.startsWith(QLatin1Char('/')) ? std::optional<QString>(value) : std::nullopt;
        } else if (key == QLatin1String("secure")) {
            // Presence alone sets the flag, so "Secure=false" sets it as well.
            cookie.isSecure = true;
        } else if (key == QLatin1String("httponly")) {
            cookie.isHttpOnly = true;
        }
    }
    return cookie;
}
