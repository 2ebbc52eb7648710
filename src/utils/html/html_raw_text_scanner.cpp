/*
 * Walks HTML source once, from one '<' to the next, and pulls out script text without building a
 * tree. Scanner::run() drives the pass: it classifies what follows each '<', moves the shared
 * m_pos past it, and tracks only nesting depth, open foreign elements and whether a select is
 * open. Both public functions use this loop and differ in which Scanner constructor they call.
 * Where tree-building rules could change the answer, run() gives up with an unsure outcome.
 */
#include "utils/html/html_raw_text_scanner.h"

#include "utils/html/html_chars.h"

#include <QVarLengthArray>

#include <array>
#include <optional>

namespace {

using Lookup = HtmlRawTextScanner::Lookup;
using Outcome = Lookup::Outcome;

// Far below the full parser's cap, so that flattening never matters.
constexpr int maxDepth = 128;

bool isAsciiAlpha(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool equalsAnyOf(QStringView name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names) {
        if (name == QLatin1String(candidate)) {
            return true;
        }
    }
    return false;
}

// These elements have no content and no end tag, so run() leaves them out of the depth count.
bool isVoidElement(QStringView name)
{
    return equalsAnyOf(name,
                       {"area", "base", "basefont", "bgsound", "br", "col", "embed", "hr", "img",
                        "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// Elements whose text the tokenizer reads up to their end tag.
bool isRawTextElement(QStringView name)
{
    return equalsAnyOf(
        name, {"script", "style", "xmp", "iframe", "noembed", "noframes", "title", "textarea"});
}

// Tags after which only the full parser knows what follows.
bool needsFullParser(QStringView name)
{
    return equalsAnyOf(name, {"plaintext", "noscript", "frameset", "frame"});
}

// Inside a select these start tags are dropped, so their text is markup after all.
bool isDroppedInSelect(QStringView name)
{
    return equalsAnyOf(name, {"xmp", "iframe", "noembed", "title"});
}

// Where "<" followed by `rest` first stands at or after `from`; -1 when nowhere. It hops from
// one "<" to the next, which the single-character search finds many times faster than a search
// for the whole string: a page's data script is hundreds of thousands of characters long.
qsizetype indexOfMarkup(QStringView in, QLatin1String rest, qsizetype from)
{
    for (qsizetype i = in.indexOf(QLatin1Char('<'), from); i >= 0;
         i = in.indexOf(QLatin1Char('<'), i + 1)) {
        if (in.sliced(i + 1).startsWith(rest)) {
            return i;
        }
    }
    return -1;
}

// HTML start tags that end foreign content, and the integration points inside it.
bool leavesForeignContent(QStringView name)
{
    return equalsAnyOf(name, {"b",          "big",
                              "blockquote", "body",
                              "br",         "center",
                              "code",       "dd",
                              "div",        "dl",
                              "dt",         "em",
                              "embed",      "h1",
                              "h2",         "h3",
                              "h4",         "h5",
                              "h6",         "head",
                              "hr",         "i",
                              "img",        "li",
                              "listing",    "menu",
                              "meta",       "nobr",
                              "ol",         "p",
                              "pre",        "ruby",
                              "s",          "small",
                              "span",       "strong",
                              "strike",     "sub",
                              "sup",        "table",
                              "tt",         "u",
                              "ul",         "var",
                              "font",       "foreignobject",
                              "desc",       "title",
                              "mi",         "mo",
                              "mn",         "ms",
                              "mtext",      "annotation-xml"});
}

// One start or end tag as tag() reads it. The id is a view into the scanned source with character
// references still undecoded, which is why run() refuses an id containing '&'.
struct Tag {
    QString name; // ASCII lower case
    bool end = false;
    bool selfClosing = false;
    // The first id attribute, when present.
    std::optional<QStringView> id;
};

// A cursor over the source with two modes: finding a script by id, or gathering the text of every
// script. run() starts from m_pos and does not reset it, so each object serves one call.
class Scanner {
public:
    Scanner(QStringView html, QStringView id)
        : m_in(html)
        , m_id(id)
    {}
    // Collects the text of every script instead of looking for an id.
    Scanner(QStringView html, QStringList* scripts)
        : m_in(html)
        , m_scripts(scripts)
    {}

    Lookup run();

private:
    // Past the end this gives a null character. run() first refuses input that contains real ones,
    // so a null from here can only mean the end of the input.
    QChar at(qsizetype i) const { return i < m_in.size() ? m_in[i] : QChar(); }
    bool startsWithAt(qsizetype i, QLatin1String text) const
    {
        return m_in.sliced(std::min(i, m_in.size())).startsWith(text);
    }
    // Moves past the next '>'; false at the end of the input.
    bool skipPast(QChar c);
    bool comment();
    bool tag(Tag& tag);
    // The position of the end tag that closes a raw-text element, or -1.
    qsizetype rawTextEnd(QStringView name, qsizetype from) const;

    bool byId() const { return m_scripts == nullptr; }

    QStringView m_in;
    QStringView m_id;
    // Null in id mode; otherwise the caller's list, which is not owned and must outlive the scan.
    QStringList* m_scripts = nullptr;
    qsizetype m_pos = 0;
};

bool Scanner::skipPast(QChar c)
{
    const qsizetype end = m_in.indexOf(c, m_pos);
    if (end < 0) {
        return false;
    }
    m_pos = end + 1;
    return true;
}

bool Scanner::comment()
{
    const qsizetype end = HtmlChars::commentEnd(m_in, m_pos + 4); // after "<!--"
    if (end < 0) {
        return false;
    }
    m_pos = end;
    return true;
}

// Expects m_pos just after "<" or "</" and on success leaves it after the closing '>'. If the
// input ends inside the tag it returns false without moving m_pos. Attributes other than id are
// still walked in full, because a '>' inside a quoted value must not end the tag.
bool Scanner::tag(Tag& tag)
{
    qsizetype i = m_pos;
    const qsizetype nameStart = i;
    while (i < m_in.size() && !HtmlChars::isSpace(m_in[i]) && m_in[i] != QLatin1Char('/') &&
           m_in[i] != QLatin1Char('>')) {
        ++i;
    }
    tag.name = HtmlChars::asciiLower(m_in.sliced(nameStart, i - nameStart).toString());
    for (;;) {
        while (i < m_in.size() && HtmlChars::isSpace(m_in[i])) {
            ++i;
        }
        if (i >= m_in.size()) {
            return false;
        }
        if (m_in[i] == QLatin1Char('>')) {
            m_pos = i + 1;
            return true;
        }
        // A '/' ends the tag only right before '>'; elsewhere between attributes it is skipped
        // like a space.
        if (m_in[i] == QLatin1Char('/')) {
            ++i;
            if (at(i) == QLatin1Char('>')) {
                tag.selfClosing = true;
                m_pos = i + 1;
                return true;
            }
            continue;
        }
        // An attribute; a leading '=' belongs to its name.
        const qsizetype attrStart = i++;
        while (i < m_in.size() && !HtmlChars::isSpace(m_in[i]) && m_in[i] != QLatin1Char('/') &&
               m_in[i] != QLatin1Char('>') && m_in[i] != QLatin1Char('=')) {
            ++i;
        }
        const QStringView attrName = m_in.sliced(attrStart, i - attrStart);
        while (i < m_in.size() && HtmlChars::isSpace(m_in[i])) {
            ++i;
        }
        QStringView value;
        if (at(i) == QLatin1Char('=')) {
            ++i;
            while (i < m_in.size() && HtmlChars::isSpace(m_in[i])) {
                ++i;
            }
            if (i >= m_in.size()) {
                return false;
            }
            const QChar quote = m_in[i];
            if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
                const qsizetype close = m_in.indexOf(quote, i + 1);
                if (close < 0) {
                    return false;
                }
                value = m_in.sliced(i + 1, close - i - 1);
                i = close + 1;
            } else if (quote != QLatin1Char('>')) {
                // An unquoted value runs to white space or '>', so a slash belongs to it: id=x/
                // before '>' yields "x/" and selfClosing stays false. When '>' directly follows
                // the '=', the value stays empty and the next round ends the tag.
                const qsizetype valueStart = i;
                while (i < m_in.size() && !HtmlChars::isSpace(m_in[i]) &&
                       m_in[i] != QLatin1Char('>')) {
                    ++i;
                }
                value = m_in.sliced(valueStart, i - valueStart);
            }
        }
        // Later id attributes are ignored. An id without a value still counts as the first, since
        // the optional then holds an empty view.
        if (!tag.id && attrName.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) {
            tag.id = value;
        }
    }
}

// Accepts a "</" only if the name follows in any letter case and is itself followed by white
// space, '/' or '>'. For script, "</scripts>" is therefore passed over as text. A name cut off by
// the end of the input does not count either, because at() gives null there.
qsizetype Scanner::rawTextEnd(QStringView name, qsizetype from) const
{
    for (qsizetype i = indexOfMarkup(m_in, QLatin1String("/"), from); i >= 0;
         i = indexOfMarkup(m_in, QLatin1String("/"), i + 2)) {
        const qsizetype after = i + 2 + name.size();
        if (after <= m_in.size() &&
            m_in.sliced(i + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
            const QChar next = at(after);
            if (HtmlChars::isSpace(next) || next == QLatin1Char('/') || next == QLatin1Char('>')) {
                return i;
            }
        }
    }
    return -1;
}

// Returning {} here means unsure, the default outcome of Lookup. A hit does not end the loop: the
// rest is still scanned, because a second element with the id or unclosed markup further on must
// turn the answer into unsure.
Lookup Scanner::run()
{
    if (m_in.contains(QChar(0))) {
        return {};
    }
    std::optional<Lookup> found;
    int depth = 0;
    // Open foreign (SVG, MathML) elements, innermost last.
    QVarLengthArray<QString, 8> foreign;
    bool inSelect = false;
    while (m_pos < m_in.size()) {
        const qsizetype open = m_in.indexOf(QLatin1Char('<'), m_pos);
        if (open < 0) {
            break;
        }
        m_pos = open;
        const QChar next = at(open + 1);
        if (next == QLatin1Char('!')) {
            if (startsWithAt(open, QLatin1String("<!--"))) {
                if (!comment()) {
                    return {};
                }
            } else if (!foreign.isEmpty() && startsWithAt(open, QLatin1String("<![CDATA["))) {
                // CDATA sections exist only in foreign content, and their text may contain '<' or
                // '>'; the 3 below skips "]]>". In HTML content the same opening falls to the next
                // branch and ends at the first '>'.
                const qsizetype close = m_in.indexOf(QLatin1String("]]>"), open);
                if (close < 0) {
                    return {};
                }
                m_pos = close + 3;
            } else if (!skipPast(QLatin1Char('>'))) {
                return {};
            }
            continue;
        }
        if (next == QLatin1Char('?')) {
            if (!skipPast(QLatin1Char('>'))) {
                return {};
            }
            continue;
        }
        if (next == QLatin1Char('/')) {
            const QChar first = at(open + 2);
            if (first == QLatin1Char('>')) {
                m_pos = open + 3;
                continue;
            }
            if (!isAsciiAlpha(first)) {
                if (first.isNull()) {
                    // The source ends right after "</", which is plain text, so the results so far
                    // stand.
                    break;
                }
                if (!skipPast(QLatin1Char('>'))) {
                    return {};
                }
                continue;
            }
            m_pos = open + 2;
            Tag end;
            end.end = true;
            if (!tag(end)) {
                return {};
            }
            if (end.name == QLatin1String("select")) {
                inSelect = false;
            }
            if (!foreign.isEmpty()) {
                // Foreign elements must close in exact order; resolving a mismatch would take the
                // tree-building rules.
                if (end.name != foreign.last()) {
                    return {};
                }
                foreign.removeLast();
            }
            // Clamped at zero so that surplus end tags cannot push the count negative.
            depth = std::max(0, depth - 1);
            continue;
        }
        // Such a '<' is text, as in "a < b", and the search resumes at the next character.
        if (!isAsciiAlpha(next)) {
            m_pos = open + 1;
            continue;
        }
        m_pos = open + 1;
        Tag start;
        if (!tag(start)) {
            return {};
        }
        if (byId() && start.id) {
            // An escaped id could decode to m_id, which the plain comparison below would miss.
            if (start.id->contains(QLatin1Char('&'))) {
                return {};
            }
            if (*start.id == m_id) {
                // Only a raw-text element outside foreign content, and only one such element.
                if (found || !foreign.isEmpty() || start.name != QLatin1String("script")) {
                    return {};
                }
            }
        }
        if (needsFullParser(start.name)) {
            return {};
        }
        // A foreign script, or one in a template's content: only the full parser knows whether
        // the tree lists it.
        if (!byId() && (start.name == QLatin1String("template") ||
                        (!foreign.isEmpty() && start.name == QLatin1String("script")))) {
            return {};
        }
        if (!foreign.isEmpty()) {
            if (leavesForeignContent(start.name)) {
                return {};
            }
            // In foreign content a trailing slash really closes the element. Script or style text
            // is scanned as markup there, so this branch ends before the raw-text handling below.
            if (!start.selfClosing) {
                foreign.append(start.name);
                if (++depth > maxDepth) {
                    return {};
                }
            }
            continue;
        }
        if (start.name == QLatin1String("svg") || start.name == QLatin1String("math")) {
            if (inSelect) {
                return {};
            }
            if (!start.selfClosing) {
                foreign.append(start.name);
                if (++depth > maxDepth) {
                    return {};
                }
            }
            continue;
        }
        if (inSelect && isDroppedInSelect(start.name)) {
            return {};
        }
        // These start tags close an open select; textarea then goes on to the raw-text branch.
        if (equalsAnyOf(start.name, {"input", "keygen", "textarea"})) {
            inSelect = false;
        } else if (start.name == QLatin1String("select")) {
            // A select inside a select only closes the outer one.
            inSelect = !inSelect;
        }
        if (isRawTextElement(start.name)) {
            const qsizetype textStart = m_pos;
            const qsizetype close = rawTextEnd(start.name, textStart);
            if (close < 0) {
                return {};
            }
            const QStringView text = m_in.sliced(textStart, close - textStart);
            // Escaped script text has states of its own.
            if (start.name == QLatin1String("script") &&
                indexOfMarkup(text, QLatin1String("!--"), 0) >= 0) {
                return {};
            }
            // In id mode only a script can match here, since any other element with that id has
            // already led to unsure.
            const bool wanted =
                byId() ? start.id && *start.id == m_id : start.name == QLatin1String("script");
            if (wanted) {
                std::optional<QString> normalized;
                if (text.contains(QLatin1Char('\r'))) {
                    normalized = text.toString();
                    // Pairs go first: "a\r\nb\rc" becomes "a\nb\nc", while replacing single
                    // returns first would turn the pair into two line feeds.
                    normalized->replace(QLatin1String("\r\n"), QLatin1String("\n"));
                    normalized->replace(QLatin1Char('\r'), QLatin1Char('\n'));
                }
                if (byId()) {
                    found = Lookup{Outcome::found, text, normalized.value_or(QString())};
                    if (normalized) {
                        // The view is set once the string sits in the Lookup. Moving the Lookup
                        // out later hands over the same buffer, so the view stays valid.
                        found->text = found->normalized;
                    }
                } else {
                    m_scripts->append(normalized ? std::move(*normalized) : text.toString());
                }
            }
            // Steps past "</" so that tag() can read the end tag, attributes included. The element
            // is opened and closed within this branch and so never touches depth.
            m_pos = close + 2;
            Tag end;
            if (!tag(end)) {
                return {};
            }
            continue;
        }
        // HTML elements ignore a trailing slash, so a div written as self-closing still counts as
        // open. A depth of 128 is accepted; the step to 129 gives up.
        if (!isVoidElement(start.name) && ++depth > maxDepth) {
            return {};
        }
    }
    if (!foreign.isEmpty()) {
        return {};
    }
    if (found) {
        return std::move(*found);
    }
    // Also the result of a completed script-collecting pass, which never sets `found`.
    return Lookup{Outcome::absent, {}, {}};
}

} // namespace

HtmlRawTextScanner::Lookup HtmlRawTextScanner::rawTextOfElementById(QStringView html,
                                                                    QStringView id)
{
    return Scanner(html, id).run();
}

std::optional<QStringList> HtmlRawTextScanner::scriptTexts(QStringView html)
{
    QStringList scripts;
    // An unsure pass may already have appended some scripts, so the partial list is dropped. An
    // empty list, unlike nullopt, says that the source has no scripts.
    if (Scanner(html, &scripts).run().outcome == Outcome::unsure) {
        return std::nullopt;
    }
    return scripts;
}
