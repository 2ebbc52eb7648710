/*
 * Rewrites text to what the HTML parser would read, copying unchanged stretches in one piece and
 * returning the input itself when nothing needs replacing.
 */
#include "utils/html/html_read_replacements.h"

bool isReadAsReplacement(char32_t c)
{
    // The last test catches the final two code points of each plane, for example 0x1FFFF & 0xFFFE
    // = 0xFFFE.
    return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1F) || (c >= 0x7F && c <= 0x9F) ||
           (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

QString withParserReplacements(const QString& text)
{
    QString result;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        if (isReadAsReplacement(c) || c == u'\r') {
            if (result.isNull()) {
                result.reserve(text.size());
            }
            result += QStringView(text).sliced(copied, i - copied);
            if (c != u'\r') {
                result += QChar::ReplacementCharacter;
            } else if (i + 1 >= text.size() || text[i + 1] != u'\n') {
                // A return before a line feed adds nothing, since that line feed is copied with
                // the next stretch.
                result += QChar::LineFeed;
            }
            copied = i + width;
        }
        i += width - 1;
    }
    if (copied == 0) {
        return text;
    }
    return result + QStringView(text).sliced(copied);
}
