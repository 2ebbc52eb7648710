/*
 * Reduces an HTML snippet to one line of plain text in a single forward scan. The main loop looks
 * at the character under its index and either appends text, decodes a reference or jumps past a
 * piece of markup; each branch moves the index forward, so the loop ends. The skip helpers return
 * the index at which to go on, or the end of the input when the markup is cut off. What is kept
 * goes through a collector that folds white space and tells the loop when enough has been
 * gathered.
 */
#include "utils/html/html_snippet_text.h"

#include "utils/html/html_chars.h"
#include "utils/html/html_parser.h"
#include "utils/html/html_references.h"
#include "utils/text_rules.h"

#include <algorithm>

namespace {

// Longest reference handed to the full parser, and how many of them one snippet may hand over.
constexpr qsizetype kMaxReferenceLength = 40;
constexpr int kMaxParsedReferences = 32;

bool isAsciiAlpha(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiAlpha(c) || (c.unicode() >= u'0' && c.unicode() <= u'9');
}

// Collects text with runs of white space folded into one space and no space at the start.
class FlowingText {
public:
    explicit FlowingText(qsizetype limit)
        : m_limit(limit)
    {}

    // The test is strict, so a full text holds at least one code unit more than the limit and a
    // caller can tell that it was cut.
    bool full() const { return m_text.size() > m_limit; }

    // Only notes the space; append writes it once another character follows. Several in a row thus
    // give one, and none is written at the start or the end.
    void space() { m_pendingSpace = !m_text.isEmpty(); }

    void append(QStringView chars)
    {
        for (const QChar c : chars) {
            // QChar::isSpace also accepts the no-break space, so a decoded "&nbsp;" folds like any
            // other space.
            if (c.isSpace()) {
                space();
                continue;
            }
            if (m_pendingSpace) {
                m_text += QLatin1Char(' ');
                m_pendingSpace = false;
            }
            m_text += c;
        }
    }

    QString take() { return text::trimmed(m_text); }

private:
    QString m_text;
    qsizetype m_limit;
    bool m_pendingSpace = false;
};

// The index just past the '>' that ends the tag whose name ends before `at`; quoted attribute
// values may hold '>'. The end of the input when the tag is not closed.
qsizetype skipTag(QStringView in, qsizetype at)
{
    // True from a "=" until something other than white space follows. Only then does a quote open
    // a value: in title = "a>b" the inner ">" is passed over, while a stray apostrophe elsewhere
    // in the tag hides nothing.
    bool afterEquals = false;
    for (qsizetype i = at; i < in.size(); ++i) {
        const QChar c = in[i];
        if (c == u'>') {
            return i + 1;
        }
        if (afterEquals && (c == u'"' || c == u'\'')) {
            const qsizetype close = in.indexOf(c, i + 1);
            // A value whose quote never closes takes the rest of the input with it.
            if (close < 0) {
                return in.size();
            }
            i = close;
            afterEquals = false;
            continue;
        }
        if (c == u'=') {
            afterEquals = true;
        } else if (!HtmlChars::isSpace(c)) {
            afterEquals = false;
        }
    }
    return in.size();
}

// The index just past the markup that starts with "<!" or "<?" at `at`.
qsizetype skipDeclaration(QStringView in, qsizetype at)
{
    if (in.sliced(at).startsWith(u"<!--")) {
        const qsizetype body = at + 4;
        // "<!-->" and "<!--->" are complete, empty comments in HTML. Without these two checks the
        // search for "-->" would start too late and swallow the text after them.
        if (in.sliced(body).startsWith(u">")) {
            return body + 1;
        }
        if (in.sliced(body).startsWith(u"->")) {
            return body + 2;
        }
        const qsizetype end = in.indexOf(u"-->", body);
        return end < 0 ? in.size() : end + 3;
    }
    const qsizetype end = in.indexOf(u'>', at + 2);
    return end < 0 ? in.size() : end + 1;
}

// Stops at a "/" too, so "<br/>" gives the name "br". Returns the end of the input if nothing ends
// the name.
qsizetype nameEnd(QStringView in, qsizetype at)
{
    while (at < in.size() && !HtmlChars::isSpace(in[at]) && in[at] != u'/' && in[at] != u'>') {
        ++at;
    }
    return at;
}

} // namespace

QString htmlSnippetText(QStringView html, qsizetype maxLength, qsizetype maxSource)
{
    // A negative maxSource counts as 0, and the cut may fall inside a tag or a reference, which is
    // why the code below checks bounds before looking ahead.
    const QStringView in = html.first(std::min(html.size(), std::max<qsizetype>(0, maxSource)));
    FlowingText text(2 * std::max<qsizetype>(1, maxLength));
    int parsedReferences = 0;
    QString decoded;
    qsizetype i = 0;
    // The limit is tested between steps only, so a reference that decodes to several characters
    // may overshoot it a little.
    while (i < in.size() && !text.full()) {
        const QChar c = in[i];
        if (c == u'&') {
            decoded.clear();
            // Decoding works on a copy of the index, so i still marks the "&" if it fails.
            qsizetype at = i;
            if (HtmlReferences::decode(in, at, decoded)) {
                text.append(decoded);
                i = at;
                continue;
            }
            // A rare or legacy name: the full parser decodes it, a few times per snippet.
            qsizetype end = i + 1;
            // Takes at most 40 code units, the "&" included, plus a closing ";". The run is never
            // empty, so i moves on even when nothing usable follows the "&".
            while (end < in.size() && end - i < kMaxReferenceLength &&
                   (isAsciiAlnum(in[end]) || in[end] == u'#')) {
                ++end;
            }
            if (end < in.size() && in[end] == u';') {
                ++end;
            }
            const QStringView reference = in.sliced(i, end - i);
            // Each fallback builds a small tree, so their number is capped; from the 33rd on, the
            // reference is kept as written.
            if (parsedReferences < kMaxParsedReferences) {
                ++parsedReferences;
                text.append(parseHtmlFragment(reference.toString())->textContent());
            } else {
                text.append(reference);
            }
            i = end;
            continue;
        }
        // A "<" at the very end has no next character to judge it by and is kept as text.
        if (c != u'<' || i + 1 >= in.size()) {
            text.append(in.sliced(i, 1));
            ++i;
            continue;
        }
        const QChar next = in[i + 1];
        if (isAsciiAlpha(next)) {
            const qsizetype end = nameEnd(in, i + 1);
            if (HtmlChars::equalsIgnoringAsciiCase(in.sliced(i + 1, end - i - 1), u"br")) {
                text.space();
            }
            i = skipTag(in, end);
        } else if (next == u'/') {
            if (i + 2 < in.size() && isAsciiAlpha(in[i + 2])) {
                const qsizetype end = nameEnd(in, i + 2);
                const QStringView name = in.sliced(i + 2, end - i - 2);
                if (HtmlChars::equalsIgnoringAsciiCase(name, u"p") ||
                    HtmlChars::equalsIgnoringAsciiCase(name, u"div") ||
                    HtmlChars::equalsIgnoringAsciiCase(name, u"li")) {
                    text.space();
                }
                i = skipTag(in, end);
            } else {
                // "</" without a letter after it is no end tag; everything up to the next ">" is
                // dropped, as HTML parsers do with such a bogus comment.
                const qsizetype end = in.indexOf(u'>', i + 2);
                i = end < 0 ? in.size() : end + 1;
            }
        } else if (next == u'!' || next == u'?') {
            i = skipDeclaration(in, i);
        } else {
            // In "a < b" only the "<" is taken here; what follows goes through the loop as usual.
            text.append(in.sliced(i, 1));
            ++i;
        }
    }
    return text.take();
}
