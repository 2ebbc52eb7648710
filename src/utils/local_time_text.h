#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace text {

// Which of the forum's wordings of a time read as a relative time ("3分钟前", "刚刚"), worth
// showing beside the full time. A wording of digits and punctuation only (a bare date) never
// does.
enum class RelativeWording {
    // A CJK ideograph of U+4E00..U+9FA5 anywhere in it.
    cjkIdeograph,
    // A Han character of U+4E00..U+9FFF anywhere in it (the floor headers).
    hanCharacter,
    // A CJK ideograph of U+4E00..U+9FA5, or "ago" or "just now" in any case (search results).
    cjkOrEnglish,
};

// The time line of a card or a floor header: the local time as "yyyy-MM-dd HH:mm:ss", followed
// by " (" + the forum's own wording + ")" when that wording reads as relative by the rule:
// "2024-05-01 08:30:00 (3分钟前)". The wording is trimmed and made safe for one line first, so
// a blank one adds nothing. Without a valid time, the wording alone, whatever it says (possibly
// empty). The result is one line.
QString localTimeText(const QDateTime& time, const QString& forumWording,
                      RelativeWording rule = RelativeWording::cjkIdeograph);

// True when the wording reads as a relative time by the rule.
bool readsAsRelativeTime(QStringView wording, RelativeWording rule);

} // namespace text
