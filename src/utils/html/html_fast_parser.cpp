#include "utils/html/html_fast_parser.h"

#include "utils/html/html_chars.h"
#include "utils/html/html_parser.h"

#include <QHash>
#include <QSet>

#include <array>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// How a start tag in body content behaves, as far as this parser is concerned.
enum class Rule {
    Ordinary,
    Void,
    VoidClosesParagraph,
    ClosesParagraph,
    Heading,
    Pre,
    ListItem,
    DefinitionItem,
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
    return it == names.constEnd() ? QString(name.constData(), name.size()) : *it;
}

// Entities decoded here; any other named reference goes to the full parser.
constexpr std::array<std::pair<std::u16string_view, char16_t>, 25> kEntities{{
    {u"amp"sv, u'&'},         {u"lt"sv, u'<'},          {u"gt"sv, u'>'},
    {u"quot"sv, u'"'},        {u"apos"sv, u'\''},       {u"nbsp"sv, u'\u00a0'},
    {u"copy"sv, u'\u00a9'},   {u"reg"sv, u'\u00ae'},    {u"trade"sv, u'\u2122'},
    {u"hellip"sv, u'\u2026'}, {u"mdash"sv, u'\u2014'},  {u"ndash"sv, u'\u2013'},
    {u"lsquo"sv, u'\u2018'},  {u"rsquo"sv, u'\u2019'},  {u"ldquo"sv, u'\u201c'},
    {u"rdquo"sv, u'\u201d'},  {u"middot"sv, u'\u00b7'}, {u"bull"sv, u'\u2022'},
    {u"times"sv, u'\u00d7'},  {u"divide"sv, u'\u00f7'}, {u"deg"sv, u'\u00b0'},
    {u"laquo"sv, u'\u00ab'},  {u"raquo"sv, u'\u00bb'},  {u"yen"sv, u'\u00a5'},
    {u"euro"sv, u'\u20ac'},
}};

// Names that HTML also decodes without a semicolon.
constexpr std::array kLegacyEntities = {
    u"AElig"sv,  u"AMP"sv,    u"Aacute"sv, u"Acirc"sv,  u"Agrave"sv, u"Aring"sv,  u"Atilde"sv,
    u"Auml"sv,   u"COPY"sv,   u"Ccedil"sv, u"ETH"sv,    u"Eacute"sv, u"Ecirc"sv,  u"Egrave"sv,
    u"Euml"sv,   u"GT"sv,     u"Iacute"sv, u"Icirc"sv,  u"Igrave"sv, u"Iuml"sv,   u"LT"sv,
    u"Ntilde"sv, u"Oacute"sv, u"Ocirc"sv,  u"Ograve"sv, u"Oslash"sv, u"Otilde"sv, u"Ouml"sv,
    u"QUOT"sv,   u"REG"sv,    u"THORN"sv,  u"Uacute"sv, u"Ucirc"sv,  u"Ugrave"sv, u"Uuml"sv,
    u"Yacute"sv, u"aacute"sv, u"acirc"sv,  u"acute"sv,  u"aelig"sv,  u"agrave"sv, u"amp"sv,
    u"aring"sv,  u"atilde"sv, u"auml"sv,   u"brvbar"sv, u"ccedil"sv, u"cedil"sv,  u"cent"sv,
    u"copy"sv,   u"curren"sv, u"deg"sv,    u"divide"sv, u"eacute"sv, u"ecirc"sv,  u"egrave"sv,
    u"eth"sv,    u"euml"sv,   u"frac12"sv, u"frac14"sv, u"frac34"sv, u"gt"sv,     u"iacute"sv,
    u"icirc"sv,  u"iexcl"sv,  u"igrave"sv, u"iquest"sv, u"iuml"sv,   u"laquo"sv,  u"lt"sv,
    u"macr"sv,   u"micro"sv,  u"middot"sv, u"nbsp"sv,   u"not"sv,    u"ntilde"sv, u"oacute"sv,
    u"ocirc"sv,  u"ograve"sv, u"ordf"sv,   u"ordm"sv,   u"oslash"sv, u"otilde"sv, u"ouml"sv,
    u"para"sv,   u"plusmn"sv, u"pound"sv,  u"quot"sv,   u"raquo"sv,  u"reg"sv,    u"sect"sv,
    u"shy"sv,    u"sup1"sv,   u"sup2"sv,   u"sup3"sv,   u"szlig"sv,  u"thorn"sv,  u"times"sv,
    u"uacute"sv, u"ucirc"sv,  u"ugrave"sv, u"uml"sv,    u"uuml"sv,   u"yacute"sv, u"yen"sv,
    u"yuml"sv};

bool isAsciiAlpha(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isTagNameChar(char16_t c)
{
    return isAsciiAlpha(c) || isAsciiDigit(c) || c == u'-';
}

// Code points that a numeric reference yields unchanged and without fuss.
bool isPlainCodePoint(char32_t c)
{
    return c == 0x09 || c == 0x0A || (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0x10FFFF && (c & 0xFFFE) != 0xFFFE);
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
            m_text += QLatin1Char('<');
            ++m_pos;
        }
    }
    flushText();
    return true;
}

// Character data up to the next '<'.
bool HtmlFastParser::text()
{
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
            if (!reference(m_text)) {
                return false;
            }
        } else {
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
    std::unique_ptr<HtmlNode> element = HtmlNode::createElement(
        info != nullptr ? info->name : QString(tag.constData(), tag.size()));
    m_pos = end;
    bool selfClosing = false;
    if (!attributes(*element, &selfClosing)) {
        return false;
    }
    const bool isVoid = rule == Rule::Void || rule == Rule::VoidClosesParagraph;
    if (selfClosing && !isVoid) {
        return false;
    }
    const bool closesParagraph = rule == Rule::VoidClosesParagraph ||
                                 rule == Rule::ClosesParagraph || rule == Rule::Heading ||
                                 rule == Rule::Pre || rule == Rule::ListItem ||
                                 rule == Rule::DefinitionItem;
    const HtmlNode* parent = current();
    if ((closesParagraph && m_openParagraphs > 0) || (rule == Rule::Heading && isHeading(parent)) ||
        (rule == Rule::Link && m_openLinks > 0) ||
        (rule == Rule::ListItem &&
         !(parent->isElement(u"ul") || parent->isElement(u"ol") || parent->isElement(u"menu"))) ||
        (rule == Rule::DefinitionItem && !parent->isElement(u"dl"))) {
        return false;
    }
    if (isVoid) {
        current()->appendChild(std::move(element));
        return true;
    }
    if (qsizetype(m_open.size()) + 1 >= kHtmlMaxDepth) {
        return false;
    }
    m_open.push_back(current()->appendChild(std::move(element)));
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
            if (n == u'"' || n == u'\'' || n == u'<' || n == 0) {
                return false;
            }
            ++m_pos;
        }
        if (m_pos == start) {
            return false;
        }
        const QStringView source = m_in.sliced(start, m_pos - start);
        const QString name =
            HtmlChars::hasAsciiUpper(source)
                ? HtmlChars::asciiLower(source.toString())
                : attributeName(QString::fromRawData(source.data(), source.size()));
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
        const bool ends = quoted ? c == quote : (HtmlChars::isSpace(QChar(c)) || c == u'>');
        if (ends || c == u'&' || c == u'\r' || c == 0 ||
            (!quoted && (c == u'"' || c == u'\'' || c == u'<' || c == u'=' || c == u'`'))) {
            value += m_in.sliced(start, m_pos - start);
            if (ends) {
                break;
            }
            if (c == u'&') {
                if (!reference(value)) {
                    return false;
                }
            } else if (c == u'\r') {
                value += QLatin1Char('\n');
                ++m_pos;
                if (m_pos < m_in.size() && m_in[m_pos] == u'\n') {
                    ++m_pos;
                }
            } else {
                return false;
            }
            start = m_pos;
            continue;
        }
        ++m_pos;
    }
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

// A character reference at '&'; false if only the full parser can tell what it
// means. Legacy names without a semicolon are left to it too, so text and
// attribute values decode alike here.
bool HtmlFastParser::reference(QString& out)
{
    qsizetype pos = m_pos + 1;
    if (pos < m_in.size() && m_in[pos] == u'#') {
        ++pos;
        const bool hex = pos < m_in.size() && (m_in[pos] == u'x' || m_in[pos] == u'X');
        pos += hex;
        char32_t value = 0;
        const qsizetype digitsStart = pos;
        while (pos < m_in.size() && pos - digitsStart < 8) {
            const char16_t c = m_in[pos].unicode();
            int digit = -1;
            if (isAsciiDigit(c)) {
                digit = c - u'0';
            } else if (hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
                digit = (c | 0x20) - u'a' + 10;
            }
            if (digit < 0) {
                break;
            }
            value = value * (hex ? 16 : 10) + char32_t(digit);
            ++pos;
        }
        if (pos == digitsStart || pos >= m_in.size() || m_in[pos] != u';' ||
            !isPlainCodePoint(value)) {
            return false;
        }
        out += QString::fromUcs4(&value, 1);
        m_pos = pos + 1;
        return true;
    }
    while (pos < m_in.size() &&
           (isAsciiAlpha(m_in[pos].unicode()) || isAsciiDigit(m_in[pos].unicode()))) {
        ++pos;
    }
    const QStringView name = m_in.sliced(m_pos + 1, pos - m_pos - 1);
    if (pos < m_in.size() && m_in[pos] == u';') {
        for (const auto& [entity, character] : kEntities) {
            if (name == QStringView(entity)) {
                out += QChar(character);
                m_pos = pos + 1;
                return true;
            }
        }
        if (!name.isEmpty()) {
            return false;
        }
    } else {
        for (std::u16string_view legacy : kLegacyEntities) {
            if (name.startsWith(QStringView(legacy))) {
                return false;
            }
        }
    }
    out += QLatin1Char('&');
    ++m_pos;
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
    if (tag.isEmpty() || end >= m_in.size() || m_in[end] != u'>' || m_open.empty() ||
        !m_open.back()->isElement(tag)) {
        return false;
    }
    m_openParagraphs -= m_open.back()->isElement(u"p");
    m_openLinks -= m_open.back()->isElement(u"a");
    m_open.pop_back();
    m_pos = end + 1;
    return true;
}

bool HtmlFastParser::comment()
{
    const QStringView rest = m_in.sliced(m_pos);
    if (!rest.startsWith(u"<!--") || rest.sliced(4).startsWith(u">") ||
        rest.sliced(4).startsWith(u"->")) {
        return false;
    }
    const qsizetype close = rest.indexOf(u"-->", 4);
    if (close < 0 || rest.first(close).indexOf(u"--!") >= 0 ||
        rest.first(close).contains(QChar(0)) || rest.first(close).contains(u'\r')) {
        return false;
    }
    current()->appendChild(HtmlNode::createComment(rest.sliced(4, close - 4).toString()));
    m_pos += close + 3;
    return true;
}
