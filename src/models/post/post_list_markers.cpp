/*
 * Turns a list's type attribute into a one-character style, and that style plus a value or nesting
 * level into marker text. numberType normalises the attribute first; number and bullet take its
 * result. Both have a default for any other character, so a null style is valid input.
 */
#include "models/post/post_list_markers.h"

namespace postListMarkers {

namespace {

// Counts in base 26 without a zero digit. Taking one off before each division is what makes 26
// give "z" and 27 give "aa". Below 1 the result is empty.
QString alphabetic(int value, bool upper)
{
    QString letters;
    while (value > 0) {
        --value;
        letters.prepend(QChar(char16_t((upper ? u'A' : u'a') + value % 26)));
        value /= 26;
    }
    return letters;
}

QString roman(int value, bool upper)
{
    struct Numeral {
        int value;
        const char* text;
    };
    // Must stay in descending order with the subtractive pairs in place, since the loop takes the
    // largest fit first: 1994 becomes m, cm, xc, iv.
    static constexpr Numeral numerals[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString text;
    for (const Numeral& numeral : numerals) {
        while (value >= numeral.value) {
            text += QLatin1String(numeral.text);
            value -= numeral.value;
        }
    }
    return upper ? text.toUpper() : text;
}

} // namespace

QChar numberType(const QString& type, bool ordered)
{
    const QString trimmed = type.trimmed();
    if (ordered) {
        if (trimmed.size() == 1 && QStringLiteral("1aAiI").contains(trimmed[0])) {
            return trimmed[0];
        }
        return u'1';
    }
    if (trimmed.compare(u"disc", Qt::CaseInsensitive) == 0) {
        return u'd';
    }
    if (trimmed.compare(u"circle", Qt::CaseInsensitive) == 0) {
        return u'c';
    }
    if (trimmed.compare(u"square", Qt::CaseInsensitive) == 0) {
        return u's';
    }
    return {};
}

QString number(int value, QChar type)
{
    QString text;
    // Letters and numerals have no zero or negatives, and 4000 would need "mmmm"; such values are
    // written in decimal.
    if ((type == u'a' || type == u'A') && value >= 1) {
        text = alphabetic(value, type == u'A');
    } else if ((type == u'i' || type == u'I') && value >= 1 && value < 4000) {
        text = roman(value, type == u'I');
    } else {
        text = QString::number(value);
    }
    return text + u'.';
}

QString bullet(int level, QChar type)
{
    if (type == u'd') {
        return QStringLiteral("•");
    }
    if (type == u'c') {
        return QStringLiteral("◦");
    }
    if (type == u's') {
        return QStringLiteral("▪");
    }
    if (level <= 1) {
        return QStringLiteral("•");
    }
    return level == 2 ? QStringLiteral("◦") : QStringLiteral("▪");
}

} // namespace postListMarkers
