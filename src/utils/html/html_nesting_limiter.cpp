#include "utils/html/html_nesting_limiter.h"

#include "utils/html/html_chars.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using namespace std::string_view_literals;

// Elements without content.
constexpr std::array kVoidTags = {"area"sv,  "base"sv,   "basefont"sv, "bgsound"sv, "br"sv,
                                  "col"sv,   "embed"sv,  "frame"sv,    "hr"sv,      "image"sv,
                                  "img"sv,   "input"sv,  "keygen"sv,   "link"sv,    "meta"sv,
                                  "param"sv, "source"sv, "track"sv,    "wbr"sv};
// Elements whose content is text up to their end tag.
constexpr std::array kRawTextTags = {"script"sv,   "style"sv,   "xmp"sv,
                                     "iframe"sv,   "noembed"sv, "noframes"sv,
                                     "textarea"sv, "title"sv,   "plaintext"sv};
// Start tags that close an open p element. A form does too unless the parser drops it or
// reads it in a table: it is left out.
constexpr std::array kClosesParagraph = {
    "address"sv, "article"sv, "aside"sv,    "blockquote"sv, "center"sv, "details"sv, "dir"sv,
    "div"sv,     "dl"sv,      "fieldset"sv, "figcaption"sv, "figure"sv, "footer"sv,  "header"sv,
    "hgroup"sv,  "main"sv,    "menu"sv,     "nav"sv,        "ol"sv,     "p"sv,       "section"sv,
    "summary"sv, "ul"sv,      "h1"sv,       "h2"sv,         "h3"sv,     "h4"sv,      "h5"sv,
    "h6"sv,      "pre"sv,     "listing"sv,  "plaintext"sv,  "hr"sv,     "xmp"sv,     "li"sv,
    "dd"sv,      "dt"sv};
// End tags that close their element with whatever is open inside it, first closing the
// elements that end implicitly (p, li, dd, dt, option, ...).
constexpr std::array kScopedEndTags = {
    "address"sv, "article"sv, "aside"sv,   "blockquote"sv, "button"sv,     "center"sv, "details"sv,
    "dir"sv,     "div"sv,     "dl"sv,      "fieldset"sv,   "figcaption"sv, "figure"sv, "footer"sv,
    "header"sv,  "hgroup"sv,  "listing"sv, "main"sv,       "menu"sv,       "nav"sv,    "ol"sv,
    "pre"sv,     "section"sv, "summary"sv, "ul"sv,         "form"sv,       "li"sv,     "dd"sv,
    "dt"sv,      "h1"sv,      "h2"sv,      "h3"sv,         "h4"sv,         "h5"sv,     "h6"sv,
    "applet"sv,  "marquee"sv, "object"sv};
// Start tags that end foreign content.
constexpr std::array kLeavesForeignContent = {
    "b"sv,       "big"sv,   "blockquote"sv, "body"sv,   "br"sv,     "center"sv, "code"sv, "dd"sv,
    "div"sv,     "dl"sv,    "dt"sv,         "em"sv,     "embed"sv,  "h1"sv,     "h2"sv,   "h3"sv,
    "h4"sv,      "h5"sv,    "h6"sv,         "head"sv,   "hr"sv,     "i"sv,      "img"sv,  "li"sv,
    "listing"sv, "menu"sv,  "meta"sv,       "nobr"sv,   "ol"sv,     "p"sv,      "pre"sv,  "ruby"sv,
    "s"sv,       "small"sv, "span"sv,       "strong"sv, "strike"sv, "sub"sv,    "sup"sv,  "table"sv,
    "tt"sv,      "u"sv,     "ul"sv,         "var"sv};
constexpr std::array kTableTags = {"caption"sv, "table"sv, "tbody"sv, "tfoot"sv,
                                   "thead"sv,   "tr"sv,    "td"sv,    "th"sv};
constexpr std::array kHeadings = {"h1"sv, "h2"sv, "h3"sv, "h4"sv, "h5"sv, "h6"sv};
// Start tags that a template reads as head content.
constexpr std::array kHeadTags = {"base"sv,     "basefont"sv, "bgsound"sv, "link"sv,     "meta"sv,
                                  "noframes"sv, "script"sv,   "style"sv,   "template"sv, "title"sv};
// Elements that bound which formatting elements the parser reopens.
constexpr std::array kMarkerTags = {"applet"sv, "object"sv,  "marquee"sv, "td"sv,
                                    "th"sv,     "caption"sv, "template"sv};
// Elements that the parser reopens when text follows markup that closed them implicitly.
constexpr std::array kFormattingTags = {"a"sv,      "b"sv,      "big"sv,  "code"sv, "em"sv,
                                        "font"sv,   "i"sv,      "nobr"sv, "s"sv,    "small"sv,
                                        "strike"sv, "strong"sv, "tt"sv,   "u"sv};

// The elements from a table to the content of its cells, as counted here (table, row, cell).
constexpr int kTableLevels = 3;

template <std::size_t N>
bool isOneOf(std::string_view name, const std::array<std::string_view, N>& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool isAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), asciiLower);
    return result;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase)
{
    return text.size() == lowerCase.size() &&
           std::equal(text.begin(), text.end(), lowerCase.begin(),
                      [](char a, char b) { return asciiLower(a) == b; });
}

bool isUnknownTag(const std::string& name)
{
    return gumbo_tagn_enum(name.data(), unsigned(name.size())) == GUMBO_TAG_UNKNOWN;
}

// The names an end tag may close, as far as the parser tells them apart: headings close
// one another, table parts end one another, and names the parser does not know all look
// alike to it.
std::string endTagClass(const std::string& name)
{
    if (isOneOf(name, kHeadings)) {
        return "h1";
    }
    if (isOneOf(name, kTableTags)) {
        return "table";
    }
    return isUnknownTag(name) ? std::string() : name;
}

bool isMathTextIntegrationPoint(std::string_view name)
{
    return name == "mi"sv || name == "mo"sv || name == "mn"sv || name == "ms"sv ||
           name == "mtext"sv;
}

} // namespace

HtmlNestingLimiter::HtmlNestingLimiter(const QByteArray& html, int maxOpenElements, Input input,
                                       Beyond beyond)
    : m_data(html.constData())
    , m_size(html.size())
    , m_maxOpen(maxOpenElements)
    , m_input(input)
    , m_beyond(beyond)
{}

QByteArray HtmlNestingLimiter::apply(const QByteArray& html, int maxOpenElements, Input input,
                                     Beyond beyond)
{
    HtmlNestingLimiter limiter(html, maxOpenElements, input, beyond);
    limiter.run();
    return limiter.m_insertions.empty() && limiter.m_cut < 0 ? html : limiter.rewritten();
}

bool HtmlNestingLimiter::isBlock(std::string_view name)
{
    return isOneOf(name, kClosesParagraph) || name == "form"sv;
}

void HtmlNestingLimiter::noteText(qsizetype from, qsizetype to)
{
    if (m_beyond == Beyond::drop && !m_textSinceBreak) {
        m_textSinceBreak =
            std::any_of(m_data + from, m_data + to, [](char c) { return !isSpace(c); });
    }
}

void HtmlNestingLimiter::run()
{
    while (m_pos < m_size && m_cut < 0) {
        const void* found = std::memchr(m_data + m_pos, '<', std::size_t(m_size - m_pos));
        if (found == nullptr) {
            return;
        }
        const qsizetype lessThan = static_cast<const char*>(found) - m_data;
        if (lessThan > m_pos && textReopensFormatting()) {
            cut(m_pos);
            return;
        }
        noteText(m_pos, lessThan);
        const qsizetype pos = lessThan + 1;
        m_pos = pos;
        if (pos >= m_size) {
            return;
        }
        const char c = m_data[pos];
        const bool isEnd = c == '/' && pos + 1 < m_size && isAsciiAlpha(m_data[pos + 1]);
        if (isAsciiAlpha(c) || isEnd) {
            const qsizetype nameStart = isEnd ? pos + 1 : pos;
            qsizetype nameEnd = nameStart;
            while (nameEnd < m_size && !isSpace(m_data[nameEnd]) && m_data[nameEnd] != '/' &&
                   m_data[nameEnd] != '>') {
                ++nameEnd;
            }
            Tag tag = readTag(nameStart, nameEnd);
            if (tag.end < 0) {
                // The parser drops a tag that the input ends in.
                return;
            }
            m_pos = tag.end;
            if (lessThan != m_afterEmptyEndTag) {
                tag.sourceEnd =
                    isEnd ? tag.end - 1
                          : std::find(m_data + nameStart, m_data + nameEnd, '\v') - m_data;
            }
            if (isEnd) {
                endTag(tag, lessThan);
            } else {
                startTag(tag, lessThan);
            }
        } else if (c == '!' && rest(pos).starts_with("!--"sv)) {
            const qsizetype end =
                HtmlChars::commentEnd(std::string_view(m_data, std::size_t(m_size)), pos + 3);
            m_pos = end < 0 ? m_size : end;
        } else if (c == '!' && !m_open.empty() && m_open.back().space != Space::html &&
                   rest(pos).starts_with("![CDATA["sv)) {
            m_pos = skipPast(pos, "]]>"sv);
        } else if (c == '!' || c == '?') {
            m_pos = skipPast(pos, ">"sv);
        } else if (c == '/') {
            if (pos + 1 < m_size && m_data[pos + 1] == '>') {
                m_pos = pos + 2;
                m_afterEmptyEndTag = m_pos;
            } else {
                m_pos = skipPast(pos, ">"sv);
            }
        } else if (textReopensFormatting()) {
            // The '<' is text.
            cut(lessThan);
        } else {
            noteText(lessThan, pos);
        }
    }
}

// Text where the parser follows the HTML rules inside foreign content (an integration
// point): they first reopen the formatting elements that markup closed implicitly, which
// may leave an HTML element above the foreign ones.
bool HtmlNestingLimiter::textReopensFormatting() const
{
    const Element* current = top();
    return closedFormatting() > 0 && current != nullptr && current->space != Space::html &&
           (current->htmlIntegrationPoint ||
            (current->space == Space::math && isMathTextIntegrationPoint(current->name)));
}

// Reads the attributes of a tag as the HTML tokenizer does. A quote opens a value only right
// after '='. Only the attributes that change how the parser goes on are looked at.
HtmlNestingLimiter::Tag HtmlNestingLimiter::readTag(qsizetype nameStart, qsizetype nameEnd) const
{
    enum class State { beforeName, name, afterName, beforeValue, unquoted, afterQuoted, slash };
    Tag tag;
    tag.name = lowered(std::string_view(m_data + nameStart, std::size_t(nameEnd - nameStart)));
    tag.nameStart = nameStart;
    tag.nameEnd = nameEnd;
    bool seenEncoding = false;
    std::string_view attribute;
    const auto named = [&](qsizetype start, qsizetype end) {
        attribute = std::string_view(m_data + start, std::size_t(end - start));
        if (equalsIgnoringCase(attribute, "color"sv) || equalsIgnoringCase(attribute, "face"sv) ||
            equalsIgnoringCase(attribute, "size"sv)) {
            tag.fontAttribute = true;
        }
    };
    const auto valued = [&](qsizetype start, qsizetype end) {
        if (seenEncoding || !equalsIgnoringCase(attribute, "encoding"sv)) {
            return;
        }
        seenEncoding = true;
        const std::string_view value(m_data + start, std::size_t(end - start));
        tag.unsureEncoding = value.find('&') != std::string_view::npos;
        tag.htmlEncoding = equalsIgnoringCase(value, "text/html"sv) ||
                           equalsIgnoringCase(value, "application/xhtml+xml"sv);
    };

    State state = State::beforeName;
    qsizetype start = 0;
    for (qsizetype pos = nameEnd; pos < m_size; ++pos) {
        const char c = m_data[pos];
        switch (state) {
        case State::beforeName:
        case State::afterQuoted:
            if (c == '>') {
                tag.end = pos + 1;
                return tag;
            }
            if (c == '/') {
                state = State::slash;
            } else if (isSpace(c)) {
                state = State::beforeName;
            } else {
                // Anything else, '=' included, starts a name.
                start = pos;
                state = State::name;
            }
            break;
        case State::name:
            if (c == '>' || c == '/' || c == '=' || isSpace(c)) {
                named(start, pos);
                if (c == '>') {
                    tag.end = pos + 1;
                    return tag;
                }
                state = c == '/' ? State::slash : c == '=' ? State::beforeValue : State::afterName;
            }
            break;
        case State::afterName:
            if (c == '>') {
                tag.end = pos + 1;
                return tag;
            }
            if (c == '/') {
                state = State::slash;
            } else if (c == '=') {
                state = State::beforeValue;
            } else if (!isSpace(c)) {
                start = pos;
                state = State::name;
            }
            break;
        case State::beforeValue:
            if (c == '>') {
                valued(pos, pos);
                tag.end = pos + 1;
                return tag;
            }
            if (c == '"' || c == '\'') {
                const void* quote = std::memchr(m_data + pos + 1, c, std::size_t(m_size - pos - 1));
                if (quote == nullptr) {
                    return tag;
                }
                const qsizetype close = static_cast<const char*>(quote) - m_data;
                valued(pos + 1, close);
                pos = close;
                state = State::afterQuoted;
            } else if (!isSpace(c)) {
                start = pos;
                state = State::unquoted;
            }
            break;
        case State::unquoted:
            if (c == '>' || isSpace(c)) {
                valued(start, pos);
                if (c == '>') {
                    tag.end = pos + 1;
                    return tag;
                }
                state = State::beforeName;
            }
            break;
        case State::slash:
            if (c == '>') {
                tag.selfClosing = true;
                tag.end = pos + 1;
                return tag;
            }
            // Any other character is read again as the start of an attribute.
            state = State::beforeName;
            --pos;
            break;
        }
    }
    return tag;
}

std::string HtmlNestingLimiter::sourceName(const Tag& tag) const
{
    return tag.sourceEnd < 0
               ? std::string()
               : lowered(std::string_view(m_data + tag.nameStart,
                                          std::size_t(tag.sourceEnd - tag.nameStart)));
}

void HtmlNestingLimiter::startTag(Tag& tag, qsizetype tagStart)
{
    const Element* current = top();
    const bool foreignRules =
        current != nullptr && current->space != Space::html && !current->htmlIntegrationPoint &&
        !(current->space == Space::math && isMathTextIntegrationPoint(current->name) &&
          tag.name != "mglyph"sv && tag.name != "malignmark"sv) &&
        !(current->space == Space::math && current->name == "annotation-xml"sv &&
          tag.name == "svg"sv);
    if (foreignRules && m_input == Input::document &&
        (isOneOf(tag.name, kLeavesForeignContent) || (tag.name == "font"sv && tag.fontAttribute))) {
        // In a document these end the foreign content; in a fragment they stay foreign
        // elements.
        while (inForeignContent()) {
            pop();
        }
    } else if (foreignRules) {
        if (current->space == Space::math && tag.name == "annotation-xml"sv && tag.unsureEncoding) {
            cut(tagStart);
        } else if (!tag.selfClosing) {
            push(tag, current->space, tagStart);
        }
        return;
    }
    if (m_foreign > 0) {
        // HTML inside SVG or MathML. The parser's open elements must be known exactly there,
        // as they decide whether the next tags are foreign, and HTML markup is where they
        // stop being known: it is left to hostile pages.
        cut(tagStart);
        return;
    }
    htmlStartTag(tag, tagStart);
}

void HtmlNestingLimiter::htmlStartTag(Tag& tag, qsizetype tagStart)
{
    if (dropsTablePart(tag, tagStart, false)) {
        return;
    }
    const std::string& name = tag.name;
    if (m_beyond == Beyond::drop && name == "table"sv &&
        int(m_open.size()) + kTableLevels > m_maxOpen) {
        // Its cells would be past the limit. Decided before anything it would close: the
        // parser never meets it.
        drop(tagStart, tag.end);
        ++m_droppedTables;
        return;
    }
    if (!m_open.empty()) {
        Element& current = m_open.back();
        if (current.name == "frameset"sv &&
            !(name == "frameset"sv || name == "frame"sv || name == "noframes"sv)) {
            // In a frameset the parser drops every other start tag, raw-text ones included,
            // but a frameset that comes late is dropped itself: which one holds is not
            // followed here.
            cut(tagStart);
            return;
        }
        if (current.name == "template"sv) {
            // The first start tag in a template decides how the parser reads it. After a
            // col it drops every start tag but col and template.
            if (current.holdsColumns && name != "col"sv && name != "template"sv) {
                return;
            }
            if (current.startsFresh && name == "col"sv) {
                current.holdsColumns = true;
            }
            if (!isOneOf(name, kHeadTags)) {
                current.startsFresh = false;
            }
        }
    }
    if (name == "html"sv || name == "head"sv || name == "body"sv) {
        return;
    }
    if (inSelect()) {
        if (name == "select"sv) {
            closeSelect();
            return;
        }
        if (name == "input"sv || name == "keygen"sv || name == "textarea"sv) {
            closeSelect();
        } else if (isOneOf(name, kTableTags)) {
            // A select in a table ends at these, elsewhere they are dropped: which one the
            // parser does is not followed here.
            cut(tagStart);
            return;
        } else if (name != "option"sv && name != "optgroup"sv && name != "script"sv &&
                   name != "template"sv) {
            // The parser drops the others, raw-text ones included.
            return;
        }
    }
    if (mayCloseBelowCurrent(name)) {
        formattingMayBeClosed();
    }
    if (isOneOf(name, kClosesParagraph) && topIs("p"sv)) {
        pop();
    }
    if (isOneOf(name, kRawTextTags)) {
        if (name == "plaintext"sv) {
            m_pos = m_size;
        } else {
            m_pos = name == "script"sv ? scriptEnd(m_pos) : rawTextEnd(m_pos, name);
        }
        return;
    }
    if (name == "svg"sv || name == "math"sv) {
        if (!tag.selfClosing) {
            push(tag, name == "svg"sv ? Space::svg : Space::math, tagStart);
        }
        return;
    }
    if (isOneOf(name, kVoidTags)) {
        return;
    }
    // The current node that this start tag surely closes.
    if (isOneOf(name, kHeadings)) {
        if (const Element* current = top(); current != nullptr && current->space == Space::html &&
                                            isOneOf(current->name, kHeadings)) {
            pop();
        }
    } else if (name == "li"sv) {
        if (topIs("li"sv)) {
            pop();
        }
    } else if (name == "dd"sv || name == "dt"sv) {
        if (topIs("dd"sv) || topIs("dt"sv)) {
            pop();
        }
    } else if (name == "option"sv || name == "optgroup"sv) {
        if (topIs("option"sv)) {
            pop();
        }
        if (name == "optgroup"sv && inSelect() && topIs("optgroup"sv)) {
            pop();
        }
    } else if (name == "button"sv) {
        if (topIs("button"sv)) {
            pop();
        }
    } else if (name == "td"sv || name == "th"sv) {
        if (topIs("td"sv) || topIs("th"sv)) {
            pop();
        }
    } else if (name == "tr"sv || name == "tbody"sv || name == "thead"sv || name == "tfoot"sv ||
               name == "caption"sv || name == "colgroup"sv) {
        if (topIs("td"sv) || topIs("th"sv)) {
            pop();
        }
        if (topIs("tr"sv)) {
            pop();
        }
        if (name != "tr"sv && (topIs("tbody"sv) || topIs("thead"sv) || topIs("tfoot"sv))) {
            pop();
        }
    } else if (name == "table"sv) {
        // In a cell a table nests; directly in a table, a row or a section it ends the table.
        if (topIs("tr"sv)) {
            pop();
        }
        if (topIs("tbody"sv) || topIs("thead"sv) || topIs("tfoot"sv)) {
            pop();
        }
        if (topIs("table"sv)) {
            pop();
        }
    }
    push(tag, Space::html, tagStart);
}

void HtmlNestingLimiter::endTag(const Tag& tag, qsizetype tagStart)
{
    if (m_open.empty() || m_open.back().space == Space::html) {
        htmlEndTag(tag, tagStart);
        return;
    }
    // Foreign content: the nearest open foreign element of that source name closes. HTML
    // elements are all below the foreign ones.
    if (const std::string source = sourceName(tag); !source.empty()) {
        if (const auto named = m_foreignNames.find(source);
            named != m_foreignNames.end() && named->second > 0) {
            std::size_t index = m_open.size();
            while (m_open[index - 1].sourceName != source) {
                --index;
            }
            popTo(index - 1);
            return;
        }
    }
    // The parser goes on with the HTML rules. They may close an element below the foreign
    // content, and the foreign elements with it, or reopen formatting elements above it:
    // that is not followed here.
    const std::string& name = tag.name;
    if (name == "br"sv) {
        // Read as a br start tag.
        if (closedFormatting() > 0) {
            cut(tagStart);
        }
        return;
    }
    if (name == "html"sv || name == "head"sv || name == "body"sv) {
        return;
    }
    if (const auto named = m_htmlNames.find(endTagClass(name));
        named != m_htmlNames.end() && named->second > 0) {
        cut(tagStart);
    }
}

void HtmlNestingLimiter::htmlEndTag(const Tag& tag, qsizetype tagStart)
{
    const std::string& name = tag.name;
    if (name == "html"sv || name == "head"sv || name == "body"sv || name == "br"sv) {
        return;
    }
    if (dropsTablePart(tag, tagStart, true) || dropsStrayParagraphEnd(tag, tagStart)) {
        return;
    }
    if (name == "p"sv) {
        // Ends a paragraph, or makes an empty one: either way what follows starts a line.
        m_textSinceBreak = false;
    } else if (endsDroppedBlock(name) && m_textSinceBreak) {
        // The parser ignores it, but the block that it ends had a line of its own.
        drop(tagStart, tagStart, true);
        m_textSinceBreak = false;
    }
    if (!topIs(name)) {
        formattingMayBeClosed();
    }
    if (inSelect()) {
        if (name == "select"sv) {
            closeSelect();
            return;
        }
        if (isOneOf(name, kTableTags) || name == "template"sv) {
            cut(tagStart);
            return;
        }
    }
    if (name == "template"sv) {
        // Closes the nearest template with whatever is open inside it. The parser may later
        // reopen a formatting element closed so, when a marker element closed with it.
        if (!isOpen("template")) {
            return;
        }
        for (std::size_t index = m_open.size(); index > 0; --index) {
            const Element& element = m_open[index - 1];
            if (element.name == "template"sv) {
                popTo(index - 1);
                return;
            }
            if (isOneOf(element.name, kFormattingTags) || isOneOf(element.name, kMarkerTags)) {
                cut(tagStart);
                return;
            }
        }
        return;
    }
    if (name == "table"sv || name == "tbody"sv || name == "thead"sv || name == "tfoot"sv ||
        name == "tr"sv) {
        // The table part closes with the parts open inside it.
        const auto inside = [&name](std::string_view open) {
            if (open == "td"sv || open == "th"sv) {
                return true;
            }
            if (name == "tr"sv) {
                return false;
            }
            if (open == "tr"sv) {
                return true;
            }
            return name == "table"sv &&
                   (open == "tbody"sv || open == "thead"sv || open == "tfoot"sv ||
                    open == "caption"sv || open == "colgroup"sv);
        };
        std::size_t index = m_open.size();
        while (index > 0 && m_open[index - 1].space == Space::html &&
               inside(m_open[index - 1].name)) {
            --index;
        }
        if (index > 0 && m_open[index - 1].space == Space::html && m_open[index - 1].name == name) {
            popTo(index - 1);
        }
        return;
    }
    const Element* current = top();
    if (current == nullptr || current->space != Space::html) {
        return;
    }
    const bool heading = isOneOf(name, kHeadings);
    const auto closes = [&](const Element& element) {
        return element.space == Space::html &&
               (element.name == name || (heading && isOneOf(element.name, kHeadings)));
    };
    if (closes(*current)) {
        pop();
        return;
    }
    // An element that ends implicitly goes with the element below it.
    const bool endsImplicitly = current->name == "p"sv || current->name == "li"sv ||
                                current->name == "dd"sv || current->name == "dt"sv ||
                                current->name == "option"sv;
    if (endsImplicitly && isOneOf(name, kScopedEndTags) && m_open.size() >= 2 &&
        closes(m_open[m_open.size() - 2])) {
        pop();
        pop();
    }
}

void HtmlNestingLimiter::push(const Tag& tag, Space space, qsizetype tagStart)
{
    if (int(m_open.size()) >= m_maxOpen) {
        // The parser walks its whole stack for the start tags that close a paragraph; the
        // others cost it nothing there and stay, empty. A table goes with all its table
        // markup (see dropsTablePart).
        const bool dropped =
            space == Space::html && m_beyond == Beyond::drop && tag.end > tagStart &&
            (isOneOf(tag.name, kClosesParagraph) || tag.name == "form"sv || tag.name == "table"sv);
        if (dropped) {
            // A table's text is kept as it is: tables nested by the hundred thousand, a word in
            // each, would make as many line breaks.
            const bool lineBreak = m_textSinceBreak && tag.name != "table"sv;
            drop(tagStart, tag.end, lineBreak);
            m_textSinceBreak = m_textSinceBreak && !lineBreak;
            if (tag.name == "table"sv) {
                ++m_droppedTables;
            } else {
                ++m_droppedBlocks[endTagClass(tag.name)];
            }
        } else if (space == Space::html) {
            m_insertions.push_back({tag.end, tag.nameStart, tag.nameEnd - tag.nameStart});
        } else if (tag.sourceEnd > tag.nameStart) {
            m_insertions.push_back({tag.end, tag.nameStart, tag.sourceEnd - tag.nameStart});
        } else {
            // No end tag would close it.
            cut(tagStart);
        }
        return;
    }
    Element element;
    element.name = tag.name;
    element.space = space;
    if (space != Space::html) {
        element.sourceName = sourceName(tag);
    }
    if (space == Space::svg) {
        element.htmlIntegrationPoint = element.name == "foreignobject"sv ||
                                       element.name == "desc"sv || element.name == "title"sv;
    } else if (space == Space::math) {
        element.htmlIntegrationPoint = element.name == "annotation-xml"sv && tag.htmlEncoding;
    } else if (element.name == "template"sv) {
        element.startsFresh = true;
    }
    element.inSelect = element.name == "select"sv ||
                       (element.name != "template"sv && !m_open.empty() && m_open.back().inSelect);
    element.formattingThrough = m_open.empty() ? 0 : m_open.back().formattingThrough;
    if (space != Space::html) {
        ++m_foreign;
        ++m_foreignNames[element.sourceName];
    } else {
        ++m_htmlNames[endTagClass(element.name)];
        if (isOneOf(element.name, kFormattingTags)) {
            ++element.formattingThrough;
        }
    }
    m_open.push_back(std::move(element));
}

void HtmlNestingLimiter::pop()
{
    const Element& element = m_open.back();
    if (element.space != Space::html) {
        --m_foreign;
        --m_foreignNames[element.sourceName];
    } else {
        --m_htmlNames[endTagClass(element.name)];
        if (isBlock(element.name)) {
            m_textSinceBreak = false;
        }
    }
    m_open.pop_back();
    m_closableBelow = std::min(m_closableBelow, m_open.size());
}

void HtmlNestingLimiter::popTo(std::size_t size)
{
    while (m_open.size() > size) {
        pop();
    }
}

bool HtmlNestingLimiter::topIs(std::string_view name) const
{
    return !m_open.empty() && m_open.back().space == Space::html && m_open.back().name == name;
}

bool HtmlNestingLimiter::inForeignContent() const
{
    const Element* current = top();
    return current != nullptr && current->space != Space::html && !current->htmlIntegrationPoint &&
           !(current->space == Space::math && isMathTextIntegrationPoint(current->name));
}

// A select is open and no template opened inside it.
bool HtmlNestingLimiter::isOpen(const std::string& name) const
{
    const auto named = m_htmlNames.find(endTagClass(name));
    return named != m_htmlNames.end() && named->second > 0;
}

// Whether the parser may close elements below the current node for this start tag.
bool HtmlNestingLimiter::mayCloseBelowCurrent(const std::string& name) const
{
    if ((isOneOf(name, kClosesParagraph) || name == "form"sv) && isOpen("p")) {
        return true;
    }
    if (name == "li"sv || name == "dd"sv || name == "dt"sv || name == "button"sv || name == "a"sv ||
        name == "nobr"sv) {
        return isOpen(name) || (name == "dd"sv && isOpen("dt")) || (name == "dt"sv && isOpen("dd"));
    }
    if (isOneOf(name, kTableTags) || name == "col"sv || name == "colgroup"sv) {
        return isOpen("table");
    }
    return name == "frameset"sv;
}

// The parser may have closed the open formatting elements without an end tag of theirs; it
// then reopens them above the current node when text comes.
void HtmlNestingLimiter::formattingMayBeClosed()
{
    m_closableBelow = m_open.size();
}

int HtmlNestingLimiter::closedFormatting() const
{
    return m_closableBelow == 0 ? 0 : m_open[m_closableBelow - 1].formattingThrough;
}

bool HtmlNestingLimiter::inSelect() const
{
    return !m_open.empty() && m_open.back().inSelect;
}

void HtmlNestingLimiter::closeSelect()
{
    for (std::size_t index = m_open.size(); index > 0; --index) {
        const Element& element = m_open[index - 1];
        if (element.space == Space::html && element.name == "select"sv) {
            popTo(index - 1);
            return;
        }
    }
}

void HtmlNestingLimiter::drop(qsizetype from, qsizetype to, bool lineBreak)
{
    // Tags left out one after another are left out as one stretch, with one line break at most.
    if (!m_insertions.empty() && m_insertions.back().dropUntil == from) {
        m_insertions.back().dropUntil = to;
        m_insertions.back().lineBreak = m_insertions.back().lineBreak || lineBreak;
        return;
    }
    m_insertions.push_back({from, 0, 0, to, lineBreak});
}

// The end tag of a block left out past the limit, where no element it could close is open.
bool HtmlNestingLimiter::endsDroppedBlock(const std::string& name)
{
    if (m_droppedBlocks.empty() || !isBlock(name) || isOpen(name)) {
        return false;
    }
    const auto dropped = m_droppedBlocks.find(endTagClass(name));
    if (dropped == m_droppedBlocks.end() || dropped->second == 0) {
        return false;
    }
    --dropped->second;
    return true;
}

// Inside a table left out past the limit, its table markup is left out as well: a nested table
// counts, its end tag ends it. The parser would put the rest where the table stands.
bool HtmlNestingLimiter::dropsTablePart(const Tag& tag, qsizetype tagStart, bool isEnd)
{
    if (m_droppedTables == 0 || tag.end <= tagStart ||
        !(isOneOf(tag.name, kTableTags) || tag.name == "col"sv || tag.name == "colgroup"sv)) {
        return false;
    }
    if (tag.name == "table"sv) {
        m_droppedTables += isEnd ? -1 : 1;
    }
    drop(tagStart, tag.end);
    return true;
}

// A paragraph end tag with no paragraph open adds an empty paragraph. Of a run of them only the
// first reaches the parser: each one costs it a new element, and a post can hold hundreds of
// thousands.
bool HtmlNestingLimiter::dropsStrayParagraphEnd(const Tag& tag, qsizetype tagStart)
{
    if (m_beyond != Beyond::drop || tag.name != "p"sv || isOpen("p") || tag.end <= tagStart) {
        return false;
    }
    const bool sameRun = m_strayParagraphEndAt >= 0 &&
                         std::all_of(m_data + m_strayParagraphEndAt, m_data + tagStart, isSpace);
    if (sameRun) {
        drop(tagStart, tag.end);
    }
    m_strayParagraphEndAt = tag.end;
    return sameRun;
}

void HtmlNestingLimiter::cut(qsizetype at)
{
    m_cut = at;
    m_pos = m_size;
}

// Returns the offset of the end tag closing a raw text element.
qsizetype HtmlNestingLimiter::rawTextEnd(qsizetype pos, std::string_view name) const
{
    const auto length = qsizetype(name.size());
    while (pos < m_size) {
        pos = skipPast(pos, "</"sv);
        if (pos + length > m_size) {
            return m_size;
        }
        const qsizetype after = pos + length;
        if (equalsIgnoringCase(std::string_view(m_data + pos, std::size_t(length)), name) &&
            (after == m_size || isSpace(m_data[after]) || m_data[after] == '/' ||
             m_data[after] == '>')) {
            return pos - 2;
        }
    }
    return m_size;
}

// Returns the offset of the end tag closing a script, following the tokenizer's escaped
// states: after "<!--" a "<script>" hides the next "</script>".
qsizetype HtmlNestingLimiter::scriptEnd(qsizetype pos) const
{
    enum class State { data, escaped, dash, dashDash, doubleEscaped, doubleDash, doubleDashDash };
    // "<script" or "</script" at i, followed by a space, '/' or '>'.
    const auto scriptTagAt = [this](qsizetype i, bool end) {
        const qsizetype nameStart = i + (end ? 2 : 1);
        const qsizetype after = nameStart + 6;
        return after < m_size && (!end || m_data[i + 1] == '/') &&
               equalsIgnoringCase(std::string_view(m_data + nameStart, 6), "script"sv) &&
               (isSpace(m_data[after]) || m_data[after] == '/' || m_data[after] == '>');
    };
    State state = State::data;
    for (qsizetype i = pos; i < m_size; ++i) {
        const char c = m_data[i];
        switch (state) {
        case State::data:
            if (c == '<') {
                if (scriptTagAt(i, true)) {
                    return i;
                }
                if (rest(i).starts_with("<!--"sv)) {
                    state = State::dashDash;
                    i += 3;
                }
            }
            break;
        case State::escaped:
        case State::dash:
        case State::dashDash:
            if (c == '<') {
                if (scriptTagAt(i, true)) {
                    return i;
                }
                if (scriptTagAt(i, false)) {
                    state = State::doubleEscaped;
                    i += 7;
                } else {
                    state = State::escaped;
                }
            } else if (c == '-') {
                state = state == State::escaped ? State::dash : State::dashDash;
            } else if (c == '>' && state == State::dashDash) {
                state = State::data;
            } else {
                state = State::escaped;
            }
            break;
        case State::doubleEscaped:
        case State::doubleDash:
        case State::doubleDashDash:
            if (c == '<') {
                if (scriptTagAt(i, true)) {
                    state = State::escaped;
                    i += 8;
                } else {
                    state = State::doubleEscaped;
                }
            } else if (c == '-') {
                state = state == State::doubleEscaped ? State::doubleDash : State::doubleDashDash;
            } else if (c == '>' && state == State::doubleDashDash) {
                state = State::data;
            } else {
                state = State::doubleEscaped;
            }
            break;
        }
    }
    return m_size;
}

qsizetype HtmlNestingLimiter::skipPast(qsizetype pos, std::string_view marker) const
{
    const std::string_view text(m_data, std::size_t(m_size));
    const std::size_t found = text.find(marker, std::size_t(pos));
    return found == std::string_view::npos ? m_size : qsizetype(found + marker.size());
}

QByteArray HtmlNestingLimiter::rewritten() const
{
    const qsizetype end = m_cut < 0 ? m_size : m_cut;
    QByteArray out;
    out.reserve(end + qsizetype(m_insertions.size()) * 8);
    qsizetype copied = 0;
    for (const Insertion& insertion : m_insertions) {
        out.append(m_data + copied, insertion.offset - copied);
        if (insertion.dropUntil >= 0) {
            if (insertion.lineBreak) {
                out.append("<br>", 4);
            }
            copied = insertion.dropUntil;
            continue;
        }
        out.append("</", 2).append(m_data + insertion.nameStart, insertion.nameLength).append('>');
        copied = insertion.offset;
    }
    out.append(m_data + copied, end - copied);
    return out;
}
