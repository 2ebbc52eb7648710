#include "utils/local_time_text.h"

namespace text {

bool hasCjkIdeograph(const QString& value)
{
    for (const QChar c : value) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5) {
            return true;
        }
    }
    return false;
}

QString localTimeText(const QDateTime& time, const QString& forumWording)
{
    QString result = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (hasCjkIdeograph(forumWording)) {
        result += QStringLiteral(" (") + forumWording + QLatin1Char(')');
    }
    return result;
}

} // namespace text
