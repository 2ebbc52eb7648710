#include "utils/media_marker_text.h"

namespace {

constexpr QStringView kQuality = u"/quality";

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
}

// Length 4 when a marker starts at `at`, else 0.
qsizetype markerAt(QStringView text, qsizetype at)
{
    if (at + 4 > text.size() || text[at] != u'[' || text[at + 3] != u']') {
        return 0;
    }
    const QStringView word = text.mid(at + 1, 2);
    return word == u"图片" || word == u"多图" || word == u"视频" ? 4 : 0;
}

// Index of the last line break, or -1.
qsizetype lastLineBreak(QStringView text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (isLineBreak(text[i])) {
            return i;
        }
    }
    return -1;
}

} // namespace

namespace mediaMarkerText {

QString keepMarkerOnly(QStringView text)
{
    // A match cannot cross a line break, and its tail runs to the end: its marker is the first
    // one after the last line break, and "/quality" must start at or after the marker's end.
    const qsizetype lastQuality = text.lastIndexOf(kQuality);
    if (lastQuality < 0) {
        return text.toString();
    }
    for (qsizetype i = lastLineBreak(text) + 1; i + 4 <= text.size(); ++i) {
        if (markerAt(text, i) > 0) {
            const qsizetype end = i + 4;
            return end <= lastQuality ? text.first(end).toString() : text.toString();
        }
    }
    return text.toString();
}

QString keepMarkerToFirstSlash(QStringView text)
{
    // After a marker, "[^/]*" stops at the first slash; backing off from it cannot help, since
    // "/quality" starts with a slash. So the match at a marker is the marker up to that slash,
    // and it exists when the slash lies after the last line break and "/quality" follows it.
    const qsizetype lastQuality = text.lastIndexOf(kQuality);
    if (lastQuality < 0) {
        return text.toString();
    }
    const qsizetype lastBreak = lastLineBreak(text);
    qsizetype slash = -1; // first slash at or after the current marker's end
    for (qsizetype i = 0; i + 4 <= text.size(); ++i) {
        if (markerAt(text, i) == 0) {
            continue;
        }
        const qsizetype end = i + 4;
        if (slash < end) {
            slash = text.indexOf(u'/', end);
            if (slash < 0) {
                break;
            }
        }
        if (slash > lastBreak && lastQuality >= slash) {
            return text.first(slash).toString();
        }
    }
    return text.toString();
}

QString keepMarkerOnlyPattern()
{
    return QStringLiteral("(\\[(?:图片|多图|视频)\\])[^\\n\\r\\x{2028}\\x{2029}]*?/"
                          "quality[^\\n\\r\\x{2028}\\x{2029}]*\\z");
}

QString keepMarkerToFirstSlashPattern()
{
    return QStringLiteral("(\\[(?:图片|多图|视频)\\][^/]*)[^\\n\\r\\x{2028}\\x{2029}]*?/quality"
                          "[^\\n\\r\\x{2028}\\x{2029}]*\\z");
}

} // namespace mediaMarkerText
