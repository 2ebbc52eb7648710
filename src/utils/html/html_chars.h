#pragma once

#include <QString>
#include <QStringView>

// Character helpers shared by the HTML code (HTML only folds ASCII case).
namespace HtmlChars {

inline bool isSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\f' || u == u'\r';
}

inline char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

inline bool hasAsciiUpper(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z') {
            return true;
        }
    }
    return false;
}

inline QString asciiLower(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (asciiLower(text[i].unicode()) != text[i].unicode()) {
            QString lowered = text;
            for (QChar& c : lowered) {
                c = QChar(asciiLower(c.unicode()));
            }
            return lowered;
        }
    }
    return text;
}

inline bool equalsIgnoringAsciiCase(QStringView a, QStringView b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode())) {
            return false;
        }
    }
    return true;
}

// True if the whitespace separated list contains the token.
inline bool containsToken(QStringView list, QStringView token)
{
    if (token.isEmpty()) {
        return false;
    }
    qsizetype i = 0;
    const qsizetype n = list.size();
    while (i < n) {
        while (i < n && isSpace(list[i])) {
            ++i;
        }
        const qsizetype start = i;
        while (i < n && !isSpace(list[i])) {
            ++i;
        }
        if (i > start && list.sliced(start, i - start) == token) {
            return true;
        }
    }
    return false;
}

// Where a comment ends whose text starts at `body` (just after "<!--"): the offset past its
// "-->" or "--!>", or past the abrupt "<!-->" and "<!--->"; -1 when the input ends first. One
// pass over the comment, for QStringView and std::string_view alike.
template <typename Text>
qsizetype commentEnd(const Text& text, qsizetype body)
{
    const auto n = qsizetype(text.size());
    if (body < n && text[body] == u'>') {
        return body + 1;
    }
    if (body + 1 < n && text[body] == u'-' && text[body + 1] == u'>') {
        return body + 2;
    }
    for (qsizetype i = body; i + 2 < n; ++i) {
        if (text[i] != u'-' || text[i + 1] != u'-') {
            continue;
        }
        if (text[i + 2] == u'>') {
            return i + 3;
        }
        if (text[i + 2] == u'!' && i + 3 < n && text[i + 3] == u'>') {
            return i + 4;
        }
    }
    return -1;
}

} // namespace HtmlChars
