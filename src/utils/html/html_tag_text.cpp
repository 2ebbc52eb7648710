/*
 * Edits tags in HTML held as plain text, without parsing it. Both public functions work alike:
 * they scan for "<", and on a match copy the untouched stretch before it and move the start of the
 * next stretch past the tag. Whatever follows the last match is copied at the end, so text without
 * a match comes back unchanged.
 */
#include "utils/html/html_tag_text.h"

namespace {

bool isPatternSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 0x09 && u <= 0x0D);
}

// Only the text is lowered, so the entries of names must be in lower case: "br" matches "BR", but
// a name given as "BR" matches nothing.
bool equalsIgnoringAsciiCase(QStringView text, qsizetype at, const QString& name)
{
    if (at + name.size() > text.size()) {
        return false;
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t c = text[at + i].unicode();
        if (c >= u'A' && c <= u'Z') {
            c = char16_t(c - u'A' + u'a');
        }
        if (c != name[i].unicode()) {
            return false;
        }
    }
    return true;
}

// Length of the tag that starts at `at`, or 0.
qsizetype emptyTagAt(QStringView html, qsizetype at, const QStringList& names, bool closing)
{
    qsizetype i = at + 1;
    if (closing) {
        if (i >= html.size() || html[i] != u'/') {
            return 0;
        }
        ++i;
    }
    for (const QString& name : names) {
        if (!equalsIgnoringAsciiCase(html, i, name)) {
            continue;
        }
        // For "<br />" at 0, j starts at 3, passes the space and the "/" to reach 5, and the
        // length is 6. A tag with attributes fails the ">" test. The loop then tries the next
        // name, so "b" listed before "br" does no harm.
        qsizetype j = i + name.size();
        while (j < html.size() && isPatternSpace(html[j])) {
            ++j;
        }
        if (!closing && j < html.size() && html[j] == u'/') {
            ++j;
        }
        if (j < html.size() && html[j] == u'>') {
            return j + 1 - at;
        }
    }
    return 0;
}

} // namespace

namespace htmlTagText {

QString removeTags(QStringView html)
{
    QString out;
    out.reserve(html.size());
    qsizetype copied = 0;
    qsizetype close = -1; // the first ">" at or after the current position, once looked up
    for (qsizetype i = 0; i < html.size(); ++i) {
        if (html[i] != u'<') {
            continue;
        }
        if (close <= i) {
            close = html.indexOf(u'>', i + 1);
            // With no ">" left, no later "<" can form a tag either, so the scan stops and the rest
            // is kept.
            if (close < 0) {
                break;
            }
        }
        if (close == i + 1) {
            continue; // "<>" is no tag
        }
        out.append(html.sliced(copied, i - copied));
        copied = close + 1;
        // The loop's own increment then lands just past the ">". In "a<b>c" the "<" is at 1 and
        // close is 3, so copying resumes at 4 and the result is "ac".
        i = close;
    }
    out.append(html.sliced(copied));
    return out;
}

QString replaceEmptyTags(QStringView html, const QStringList& names, bool closing,
                         QStringView replacement)
{
    QString out;
    out.reserve(html.size());
    qsizetype copied = 0;
    for (qsizetype i = 0; i < html.size(); ++i) {
        if (html[i] != u'<') {
            continue;
        }
        const qsizetype length = emptyTagAt(html, i, names, closing);
        if (length == 0) {
            continue;
        }
        out.append(html.sliced(copied, i - copied));
        out.append(replacement);
        copied = i + length;
        // Minus one because the loop adds it back. The scan goes on in the source, so tags inside
        // the replacement are not replaced again.
        i = copied - 1;
    }
    out.append(html.sliced(copied));
    return out;
}

} // namespace htmlTagText
