#pragma once

#include <QDateTime>
#include <QString>

namespace text {

// A local time as "yyyy-MM-dd HH:mm:ss"; when the forum's own wording of that time holds a CJK
// ideograph (U+4E00..U+9FA5, as in a relative time such as "3分钟前"), it follows in brackets:
// "2024-05-01 08:30:00 (3分钟前)". A wording of digits and dashes only adds nothing. An invalid
// time gives an empty date part.
QString localTimeText(const QDateTime& time, const QString& forumWording);

// True when the text holds a character of U+4E00..U+9FA5.
bool hasCjkIdeograph(const QString& value);

} // namespace text
