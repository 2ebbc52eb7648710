/*
 * Builds the node tree in one forward pass, with m_pos as the shared read position that a
 * successful reader leaves just past what it took. A false from a reader ends the run, and
 * parseFragment then drops the partial tree and returns null. Character data gathers in m_text and
 * becomes a node when a tag or comment begins or the input ends. m_open lists the elements still
 * open as plain pointers into the tree that m_root owns, and the two counters follow how many of
 * them are paragraphs and links.
 */
#include "utils/html/html_fast_parser.h"

#include "utils/html/html_chars.h"
#include "utils/html/html_parser.h"
#include "utils/html/html_references.h"

#include <QHash>
#include <QSet>

namespace {

// Whether the full parser reads a character of the text as U+FFFD: C0 and C1 controls other
// than white space, non-characters and unpaired surrogates. Such text takes the full parser.
bool hasReplacedCharacter(QStringView html)
{
    for (qsizetype i = 0; i < html.size(); ++i) {
        const char16_t c = html[i].unicode();
        // NUL is not tested here; the text, attribute and comment readers refuse it themselves.
        if ((c >= 0x01 && c <= 0x08) || c == 0x0B || (c >= 0x0E && c <= 0x1F) ||
            (c >= 0x7F && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFE ||
            c == 0xFFFF) {
            return true;
        }
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 == html.size() || !QChar::isLowSurrogate(html[i + 1].unicode())) {
                return true;
            }
            const char32_t code = QChar::surrogateToUcs4(c, html[i + 1].unicode());
            // Matches the last two code points of a plane, such as U+1FFFE and U+1FFFF.
            if ((code & 0xFFFE) == 0xFFFE) {
                return true;
            }
            // Steps over the low half, which the next turn would otherwise take for an unpaired
            // surrogate.
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return true;
        }
    }
    return false;
}

// How a start tag in body content behaves, as far as this parser is concerned.
enum class Rule {
    Ordinary,
    Void,
    // Holds no children, like Void, but is refused while a paragraph is open.
    VoidClosesParagraph,
    // HTML would end an open paragraph before such a tag; here that case goes to the full parser,
    // and outside a paragraph the tag nests normally.
    ClosesParagraph,
    Heading,
    Pre,
    ListItem,
    DefinitionItem,
    // Refused while another link is open, at whatever depth.
    Link,
    Unsupported
};

struct TagInfo {
    QString name;
    Rule rule;
};

// Known tags, so elements share one name string; other tags are ordinary.
const TagInfo* tagInfo(const QString& tag)
{
    // Built on the first call and constant afterwards, so the returned pointers stay valid until
    // the program ends.
    static const QHash<QString, TagInfo> tags = [] {
        QHash<QString, TagInfo> result;
        const auto add = [&result](std::initializer_list<const char*> names, Rule rule) {
            for (const char* name : names) {
                const QString key = QString::fromLatin1(name);
                result.insert(key, {key, rule});
            }
        };
        add({"span",  "b",    "i",    "u",   "s",    "em",  "strong", "font",
             "small", "big",  "sub",  "sup", "code", "del", "ins",    "strike",
             "q",     "cite", "abbr", "kbd", "mark", "tt",  "label"},
            Rule::Ordinary);
        add({"area", "br", "embed", "img", "input", "keygen", "param", "source", "track", "wbr"},
            Rule::Void);
        add({"hr"}, Rule::VoidClosesParagraph);
        add({"address", "article", "aside",   "blockquote", "center",     "details", "dialog",
             "dir",     "div",     "dl",      "fieldset",   "figcaption", "figure",  "footer",
             "header",  "hgroup",  "main",    "menu",       "nav",        "ol",      "p",
             "search",  "section", "summary", "ul"},
            Rule::ClosesParagraph);
        add({"h1", "h2", "h3", "h4", "h5", "h6"}, Rule::Heading);
        add({"pre"}, Rule::Pre);
        add({"li"}, Rule::ListItem);
        add({"dd", "dt"}, Rule::DefinitionItem);
        add({"a"}, Rule::Link);
        add({"html",     "head",   "body",      "frameset", "base",     "basefont", "bgsound",
             "command",  "link",   "meta",      "noframes", "script",   "style",    "template",
             "title",    "form",   "plaintext", "button",   "nobr",     "applet",   "marquee",
             "object",   "table",  "caption",   "col",      "colgroup", "tbody",    "td",
             "tfoot",    "th",     "thead",     "tr",       "frame",    "image",    "isindex",
             "textarea", "xmp",    "iframe",    "noembed",  "noscript", "select",   "optgroup",
             "option",   "rb",     "rp",        "rt",       "rtc",      "math",     "svg",
             "menuitem", "listing"},
            Rule::Unsupported);
        return result;
    }();
    const auto it = tags.constFind(tag);
    return it == tags.constEnd() ? nullptr : &it.value();
}

// Shares the strings of common attribute names.
QString attributeName(const QString& name)
{
    static const QSet<QString> names = [] {
        QSet<QString> result;
        for (const char* name : {"style",  "href",  "src",    "class", "id",    "width", "height",
                                 "alt",    "title", "target", "color", "size",  "face",  "align",
                                 "border", "rel",   "name",   "type",  "value", "lang",  "dir"}) {
            result.insert(QString::fromLatin1(name));
        }
        return result;
    }();
    const auto it = names.constFind(name);
    // The name passed in may only borrow the input's characters, so an unknown one is copied into
    // a string of its own.
    return it == names.constEnd() ? QString(name.constData(), name.size()) : *it;
}

bool isAsciiAlpha(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Narrower than HTML's own rule: a name such as "o:p" stops at the colon, and startTag then
// refuses it for lack of a proper end.
bool isTagNameChar(char16_t c)
{
    return isAsciiAlpha(c) || isAsciiDigit(c) || c == u'-';
}

bool isHeading(const HtmlNode* node)
{
    const QString& tag = node->tagName();
    return tag.size() == 2 && tag[0] == u'h' && tag[1] >= u'1' && tag[1] <= u'6';
}

} // namespace

HtmlFastParser::HtmlFastParser(QStringView html)
    : m_in(html)
    , m_root(HtmlNode::createDocument())
{}

std::unique_ptr<HtmlNode> HtmlFastParser::parseFragment(QStringView html)
{
    // Checked over the whole input first, so the readers need no test for these characters.
    if (hasReplacedCharacter(html)) {
        return nullptr;
    }
    HtmlFastParser parser(html);
    if (!parser.run()) {
        return nullptr;
    }
    return std::move(parser.m_root);
}

HtmlNode* HtmlFastParser::current() const
{
    return m_open.empty() ? m_root.get() : m_open.back();
}

// Has to run before m_open changes, or the text would land in the wrong parent; run calls it ahead
// of tags and comments.
void HtmlFastParser::flushText()
{
    if (!m_text.isEmpty()) {
        current()->appendChild(HtmlNode::createText(m_text));
        m_text.clear();
    }
}

bool HtmlFastParser::run()
{
    while (m_pos < m_in.size()) {
        if (m_in[m_pos] != u'<') {
            if (!text()) {
                return false;
            }
            continue;
        }
        // A '<' that ends the input gives 0 here and so falls through to plain text.
        const char16_t next = m_pos + 1 < m_in.size() ? m_in[m_pos + 1].unicode() : 0;
        if (isAsciiAlpha(next)) {
            flushText();
            if (!startTag()) {
                return false;
            }
        } else if (next == u'/') {
            flushText();
            if (!endTag()) {
                return false;
            }
        } else if (next == u'!') {
            flushText();
            if (!comment()) {
                return false;
            }
        } else if (next == u'?') {
            return false;
        } else {
            // A '<' that opens no markup is text. In "a < b" it joins the characters around it,
            // and the result is a single text node.
            m_text += QLatin1Char('<');
            ++m_pos;
        }
    }
    // Elements still open at the end are accepted as they are, since they were put into the tree
    // when their start tags were read.
    flushText();
    return true;
}

// Character data up to the next '<'.
bool HtmlFastParser::text()
{
    // Marks the start of the characters not yet copied, so that plain stretches are appended in
    // one piece instead of one by one.
    qsizetype start = m_pos;
    while (m_pos < m_in.size()) {
        const char16_t c = m_in[m_pos].unicode();
        if (c != u'<' && c != u'&' && c != u'\r' && c != 0) {
            ++m_pos;
            continue;
        }
        m_text += m_in.sliced(start, m_pos - start);
        if (c == u'<') {
            return true;
        }
        if (c == 0) {
            return false;
        }
        if (c == u'&') {
            if (!HtmlReferences::decode(m_in, m_pos, m_text)) {
                return false;
            }
        } else {
            // CR and CR LF both become one line feed, as in HTML's input preprocessing: "a\r\nb"
            // yields "a", a line feed and "b".
            m_text += QLatin1Char('\n');
            ++m_pos;
            if (m_pos < m_in.size() && m_in[m_pos] == u'\n') {
                ++m_pos;
            }
        }
        start = m_pos;
    }
    m_text += m_in.sliced(start);
    return true;
}

bool HtmlFastParser::startTag()
{
    qsizetype end = m_pos + 1;
    while (end < m_in.size() && isTagNameChar(m_in[end].unicode())) {
        ++end;
    }
    // The name must be followed by white space, '/' or '>'; input that ends inside the name is
    // refused too.
    if (end >= m_in.size() ||
        !(HtmlChars::isSpace(m_in[end]) || m_in[end] == u'/' || m_in[end] == u'>')) {
        return false;
    }
    const QStringView source = m_in.sliced(m_pos + 1, end - m_pos - 1);
    // Borrows the input unless it needs lowering; never stored as is.
    const QString tag = HtmlChars::hasAsciiUpper(source)
                            ? HtmlChars::asciiLower(source.toString())
                            : QString::fromRawData(source.data(), source.size());
    const TagInfo* info = tagInfo(tag);
    const Rule rule = info != nullptr ? info->rule : Rule::Ordinary;
    if (rule == Rule::Unsupported) {
        return false;
    }
    // A known tag shares the table's string. For others the characters are copied, because tag may
    // point into the input, which the tree can outlive.
    std::unique_ptr<HtmlNode> element = HtmlNode::createElement(
        info != nullptr ? info->name : QString(tag.constData(), tag.size()));
    m_pos = end;
    bool selfClosing = false;
    if (!attributes(*element, &selfClosing)) {
        return false;
    }
    const bool isVoid = rule == Rule::Void || rule == Rule::VoidClosesParagraph;
    // HTML ignores the slash in "<div/>" and leaves the element open; that case is left to the
    // full parser.
    if (selfClosing && !isVoid) {
        return false;
    }
    const bool closesParagraph = rule == Rule::VoidClosesParagraph ||
                                 rule == Rule::ClosesParagraph || rule == Rule::Heading ||
                                 rule == Rule::Pre || rule == Rule::ListItem ||
                                 rule == Rule::DefinitionItem;
    const HtmlNode* parent = current();
    // These are the places where HTML would close or rearrange open elements by itself. The
    // paragraph and link counters look at all open elements, so "<p><span><div>" is refused, while
    // the heading, list and definition tests look at the direct parent: "<ul><li><ul><li>" passes
    // and "<ul><li><li>" does not.
    if ((closesParagraph && m_openParagraphs > 0) || (rule == Rule::Heading && isHeading(parent)) ||
        (rule == Rule::Link && m_openLinks > 0) ||
        (rule == Rule::ListItem &&
         !(parent->isElement(u"ul") || parent->isElement(u"ol") || parent->isElement(u"menu"))) ||
        (rule == Rule::DefinitionItem && !parent->isElement(u"dl"))) {
        return false;
    }
    // Void elements never enter m_open, so they need no end tag and are not held to the depth
    // limit.
    if (isVoid) {
        current()->appendChild(std::move(element));
        return true;
    }
    if (qsizetype(m_open.size()) + 1 >= kHtmlMaxDepth) {
        return false;
    }
    // The parent owns the element; m_open keeps a borrowed pointer, which holds as long as the
    // tree does.
    m_open.push_back(current()->appendChild(std::move(element)));
    // The checks above refuse a second open paragraph or link, so both counters stay at 0 or 1.
    // endTag must undo exactly what is added here.
    m_openParagraphs += tag == QLatin1String("p");
    m_openLinks += rule == Rule::Link;
    if (rule == Rule::Pre && m_pos < m_in.size()) {
        // The parser drops a newline (or CR LF) right after <pre>; references
        // producing one are left to the full parser.
        if (m_in[m_pos] == u'&') {
            return false;
        }
        if (m_in[m_pos] == u'\r') {
            ++m_pos;
            if (m_pos < m_in.size() && m_in[m_pos] == u'\n') {
                ++m_pos;
            }
        } else if (m_in[m_pos] == u'\n') {
            ++m_pos;
        }
    }
    return true;
}

// Attributes after the tag name, up to and including '>'.
bool HtmlFastParser::attributes(HtmlNode& element, bool* selfClosing)
{
    while (true) {
        while (m_pos < m_in.size() && HtmlChars::isSpace(m_in[m_pos])) {
            ++m_pos;
        }
        if (m_pos >= m_in.size()) {
            return false;
        }
        const char16_t c = m_in[m_pos].unicode();
        if (c == u'>') {
            ++m_pos;
            return true;
        }
        // A slash counts as self-closing only directly before '>'; elsewhere it just separates
        // attributes, as in "<img / alt=x>".
        if (c == u'/') {
            ++m_pos;
            if (m_pos < m_in.size() && m_in[m_pos] == u'>') {
                *selfClosing = true;
                ++m_pos;
                return true;
            }
            continue;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_in.size()) {
            const char16_t n = m_in[m_pos].unicode();
            if (HtmlChars::isSpace(QChar(n)) || n == u'/' || n == u'>' || n == u'=') {
                break;
            }
            // These characters are errors in an attribute name, so recovery is left to the full
            // parser.
            if (n == u'"' || n == u'\'' || n == u'<' || n == 0) {
                return false;
            }
            ++m_pos;
        }
        // Reached when a name would begin with '=', the one remaining character that stops the
        // loop at once. Without this the outer loop would not follow HTML's rule for such a name.
        if (m_pos == start) {
            return false;
        }
        const QStringView source = m_in.sliced(start, m_pos - start);
        const QString name =
            HtmlChars::hasAsciiUpper(source)
                ? HtmlChars::asciiLower(source.toString())
                : attributeName(QString::fromRawData(source.data(), source.size()));
        // White space may stand before '='. If no '=' follows, the attribute keeps an empty value
        // and the next turn reads what comes as a new attribute.
        while (m_pos < m_in.size() && HtmlChars::isSpace(m_in[m_pos])) {
            ++m_pos;
        }
        QString value;
        if (m_pos < m_in.size() && m_in[m_pos] == u'=') {
            ++m_pos;
            if (!attributeValue(value)) {
                return false;
            }
        }
        // The first of two equal names wins, as HTML requires: "<a href=x href=y>" keeps x. Names
        // are lowered before this, so HREF and href count as equal.
        if (!element.hasAttribute(name)) {
            element.setAttribute(name, value);
        }
    }
}

bool HtmlFastParser::attributeValue(QString& value)
{
    while (m_pos < m_in.size() && HtmlChars::isSpace(m_in[m_pos])) {
        ++m_pos;
    }
    if (m_pos >= m_in.size()) {
        return false;
    }
    const char16_t quote = m_in[m_pos].unicode();
    const bool quoted = quote == u'"' || quote == u'\'';
    if (quoted) {
        ++m_pos;
    } else if (quote == u'>') {
        return true;
    }
    qsizetype start = m_pos;
    while (m_pos < m_in.size()) {
        const char16_t c = m_in[m_pos].unicode();
        // A slash does not end an unquoted value, so "<br class=a/>" gives the class "a/" and no
        // self-closing mark.
        const bool ends = quoted ? c == quote : (HtmlChars::isSpace(QChar(c)) || c == u'>');
        if (ends || c == u'&' || c == u'\r' || c == 0 ||
            (!quoted && (c == u'"' || c == u'\'' || c == u'<' || c == u'=' || c == u'`'))) {
            // Copies the plain stretch so far before the special character is dealt with; start
            // then moves past that character for the next stretch.
            value += m_in.sliced(start, m_pos - start);
            if (ends) {
                break;
            }
            if (c == u'&') {
                if (!HtmlReferences::decode(m_in, m_pos, value)) {
                    return false;
                }
            } else if (c == u'\r') {
                value += QLatin1Char('\n');
                ++m_pos;
                if (m_pos < m_in.size() && m_in[m_pos] == u'\n') {
                    ++m_pos;
                }
            } else {
                // Left over here are NUL and, in an unquoted value, the characters that HTML
                // counts as errors there.
                return false;
            }
            start = m_pos;
            continue;
        }
        ++m_pos;
    }
    // The input ended before the closing quote or delimiter, so the tag is incomplete.
    if (m_pos >= m_in.size()) {
        return false;
    }
    if (quoted) {
        ++m_pos;
        // The next attribute needs a separator.
        return m_pos < m_in.size() &&
               (HtmlChars::isSpace(m_in[m_pos]) || m_in[m_pos] == u'/' || m_in[m_pos] == u'>');
    }
    return true;
}

bool HtmlFastParser::endTag()
{
    qsizetype end = m_pos + 2;
    while (end < m_in.size() && isTagNameChar(m_in[end].unicode())) {
        ++end;
    }
    const QStringView tag = m_in.sliced(m_pos + 2, end - m_pos - 2);
    while (end < m_in.size() && HtmlChars::isSpace(m_in[end])) {
        ++end;
    }
    // Only the innermost open element may be closed: "<b><i></b>" is refused, as is an end tag
    // with nothing open.
    if (tag.isEmpty() || end >= m_in.size() || m_in[end] != u'>' || m_open.empty() ||
        !m_open.back()->isElement(tag)) {
        return false;
    }
    // The counters read the last open element, so they are lowered before it is popped.
    m_openParagraphs -= m_open.back()->isElement(u"p");
    m_openLinks -= m_open.back()->isElement(u"a");
    m_open.pop_back();
    m_pos = end + 1;
    return true;
}

bool HtmlFastParser::comment()
{
    const QStringView rest = m_in.sliced(m_pos);
    // Also turns away other markup that begins with "<!", such as a doctype, and the abrupt
    // endings "<!-->" and "<!--->".
    if (!rest.startsWith(u"<!--") || rest.sliced(4).startsWith(u">") ||
        rest.sliced(4).startsWith(u"->")) {
        return false;
    }
    const qsizetype close = rest.indexOf(u"-->", 4);
    // The search for "--!" includes the opening, so a comment whose text begins with '!' is
    // refused as well. A carriage return is refused here rather than turned into a line feed.
    if (close < 0 || rest.first(close).indexOf(u"--!") >= 0 ||
        rest.first(close).contains(QChar(0)) || rest.first(close).contains(u'\r')) {
        return false;
    }
    current()->appendChild(HtmlNode::createComment(rest.sliced(4, close - 4).toString()));
    // close counts from the '<', so for "<!--a-->" it is 5 and the position moves on by 8.
    m_pos += close + 3;
    return true;
}
