/*
 * Formats a valid time in one fixed pattern and adds the forum's wording in parentheses when a
 * character or phrase test finds it relative; an invalid time leaves just the cleaned wording.
 */
#include "utils/local_time_text.h"

#include "utils/single_line_text.h"
#include "utils/text_rules.h"

namespace text {

namespace {

bool holdsCharacterIn(QStringView value, char16_t first, char16_t last)
{
    for (const QChar c : value) {
        // Compares single UTF-16 units, both ends included. A character beyond U+FFFF is two
        // surrogates, above both ranges used here, so it does not match.
        if (c.unicode() >= first && c.unicode() <= last) {
            return true;
        }
    }
    return false;
}

} // namespace

bool readsAsRelativeTime(QStringView wording, RelativeWording rule)
{
    switch (rule) {
    case RelativeWording::cjkIdeograph:
        return holdsCharacterIn(wording, 0x4E00, 0x9FA5);
    case RelativeWording::hanCharacter:
        return holdsCharacterIn(wording, 0x4E00, 0x9FFF);
    case RelativeWording::cjkOrEnglish:
        return holdsCharacterIn(wording, 0x4E00, 0x9FA5) ||
               wording.contains(u"ago", Qt::CaseInsensitive) ||
               wording.contains(u"just now", Qt::CaseInsensitive);
    }
    return false;
}

QString localTimeText(const QDateTime& time, const QString& forumWording, RelativeWording rule)
{
    // Cleaned before the validity test, so the early return below is one line too.
    const QString wording = singleLine(trimmed(forumWording));
    if (!time.isValid()) {
        return wording;
    }
    QString result = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (readsAsRelativeTime(wording, rule)) {
        result += QStringLiteral(" (") + wording + QLatin1Char(')');
    }
    return result;
}

} // namespace text
