#include "utils/html/html_nesting_limiter.h"

#include "utils/html/html_chars.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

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
// Elements that close an open one of their kind (or are ignored) rather than nest.
constexpr std::array kNonNestingTags = {
    "a"sv,       "nobr"sv,   "button"sv,   "form"sv, "p"sv,       "li"sv,  "dd"sv,
    "dt"sv,      "option"sv, "optgroup"sv, "tr"sv,   "td"sv,      "th"sv,  "tbody"sv,
    "thead"sv,   "tfoot"sv,  "rb"sv,       "rt"sv,   "rp"sv,      "rtc"sv, "colgroup"sv,
    "caption"sv, "html"sv,   "head"sv,     "body"sv, "frameset"sv};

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

bool isForeignRoot(std::string_view name)
{
    return name == "svg"sv || name == "math"sv;
}

} // namespace

HtmlNestingLimiter::HtmlNestingLimiter(const QByteArray& html, int maxOpenElements)
    : m_data(html.constData())
    , m_size(html.size())
    , m_maxOpen(maxOpenElements)
{}

QByteArray HtmlNestingLimiter::apply(const QByteArray& html, int maxOpenElements)
{
    HtmlNestingLimiter limiter(html, maxOpenElements);
    limiter.run();
    return limiter.m_insertions.empty() ? html : limiter.rewritten();
}

void HtmlNestingLimiter::run()
{
    while (m_pos < m_size) {
        const void* found = std::memchr(m_data + m_pos, '<', std::size_t(m_size - m_pos));
        if (found == nullptr) {
            return;
        }
        const qsizetype pos = static_cast<const char*>(found) - m_data + 1;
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
            if (isEnd) {
                endTag(nameStart, nameEnd);
            } else {
                startTag(nameStart, nameEnd);
            }
        } else if (c == '!' && rest(pos).starts_with("!--"sv)) {
            const qsizetype end =
                HtmlChars::commentEnd(std::string_view(m_data, std::size_t(m_size)), pos + 3);
            m_pos = end < 0 ? m_size : end;
        } else if (c == '!' && m_foreignDepth > 0 && rest(pos).starts_with("![CDATA["sv)) {
            m_pos = skipPast(pos, "]]>");
        } else if (c == '!' || c == '?' || c == '/') {
            m_pos = skipPast(pos, ">");
        }
    }
}

void HtmlNestingLimiter::startTag(qsizetype nameStart, qsizetype nameEnd)
{
    std::string name(m_data + nameStart, std::size_t(nameEnd - nameStart));
    std::transform(name.begin(), name.end(), name.begin(), asciiLower);
    bool selfClosing = false;
    m_pos = skipTagRest(nameEnd, &selfClosing);
    if (m_pos < 0) {
        m_pos = m_size;
        return;
    }

    if (m_foreignDepth == 0 && isOneOf(name, kRawTextTags)) {
        m_pos = name == "plaintext"sv ? m_size : skipRawText(m_pos, name);
        return;
    }
    if ((selfClosing && (m_foreignDepth > 0 || isForeignRoot(name))) || isOneOf(name, kVoidTags) ||
        isOneOf(name, kNonNestingTags)) {
        return;
    }
    if (int(m_open.size()) >= m_maxOpen) {
        m_insertions.push_back({m_pos, std::move(name)});
        return;
    }
    if (isForeignRoot(name)) {
        ++m_foreignDepth;
    }
    m_open.push_back(std::move(name));
}

void HtmlNestingLimiter::endTag(qsizetype nameStart, qsizetype nameEnd)
{
    std::string name(m_data + nameStart, std::size_t(nameEnd - nameStart));
    std::transform(name.begin(), name.end(), name.begin(), asciiLower);
    bool selfClosing = false;
    m_pos = skipTagRest(nameEnd, &selfClosing);
    if (m_pos < 0) {
        m_pos = m_size;
        return;
    }

    const auto open = std::find(m_open.rbegin(), m_open.rend(), name);
    if (open == m_open.rend()) {
        return;
    }
    for (auto it = m_open.rbegin(); it != std::next(open); ++it) {
        if (isForeignRoot(*it)) {
            --m_foreignDepth;
        }
    }
    m_open.erase(std::next(open).base(), m_open.end());
}

// Reads the attributes of a tag as the HTML tokenizer does and returns the offset after its
// '>', or -1 if the input ends inside the tag. A quote opens a value only right after '='.
qsizetype HtmlNestingLimiter::skipTagRest(qsizetype pos, bool* selfClosing) const
{
    enum class State { beforeName, name, afterName, beforeValue, unquoted, afterQuoted, slash };
    State state = State::beforeName;
    *selfClosing = false;
    for (; pos < m_size; ++pos) {
        const char c = m_data[pos];
        switch (state) {
        case State::beforeName:
        case State::afterQuoted:
            if (c == '>') {
                return pos + 1;
            }
            if (c == '/') {
                state = State::slash;
            } else if (!isSpace(c)) {
                // After a quoted value anything but a space, '/' or '>' starts the next name.
                state = State::name;
            } else {
                state = State::beforeName;
            }
            break;
        case State::name:
        case State::afterName:
            if (c == '>') {
                return pos + 1;
            }
            if (c == '/') {
                state = State::slash;
            } else if (c == '=') {
                state = State::beforeValue;
            } else if (isSpace(c)) {
                state = State::afterName;
            } else {
                state = State::name;
            }
            break;
        case State::beforeValue:
            if (c == '>') {
                return pos + 1;
            }
            if (c == '"' || c == '\'') {
                const void* quote = std::memchr(m_data + pos + 1, c, std::size_t(m_size - pos - 1));
                if (quote == nullptr) {
                    return -1;
                }
                pos = static_cast<const char*>(quote) - m_data;
                state = State::afterQuoted;
            } else if (!isSpace(c)) {
                state = State::unquoted;
            }
            break;
        case State::unquoted:
            if (c == '>') {
                return pos + 1;
            }
            if (isSpace(c)) {
                state = State::beforeName;
            }
            break;
        case State::slash:
            if (c == '>') {
                *selfClosing = true;
                return pos + 1;
            }
            // Any other character is read again as the start of an attribute.
            state = State::beforeName;
            --pos;
            break;
        }
    }
    return -1;
}

// Returns the offset of the end tag closing a raw text element.
qsizetype HtmlNestingLimiter::skipRawText(qsizetype pos, const std::string& name) const
{
    const auto length = qsizetype(name.size());
    while (pos < m_size) {
        pos = skipPast(pos, "</");
        if (pos + length > m_size) {
            return m_size;
        }
        bool same = true;
        for (qsizetype i = 0; i < length && same; ++i) {
            same = asciiLower(m_data[pos + i]) == name[std::size_t(i)];
        }
        const qsizetype after = pos + length;
        if (same && (after == m_size || isSpace(m_data[after]) || m_data[after] == '/' ||
                     m_data[after] == '>')) {
            return pos - 2;
        }
    }
    return m_size;
}

qsizetype HtmlNestingLimiter::skipPast(qsizetype pos, const char* marker) const
{
    const std::string_view text(m_data, std::size_t(m_size));
    const std::size_t found = text.find(marker, std::size_t(pos));
    return found == std::string_view::npos ? m_size : qsizetype(found + std::strlen(marker));
}

QByteArray HtmlNestingLimiter::rewritten() const
{
    QByteArray out;
    out.reserve(m_size + qsizetype(m_insertions.size()) * 8);
    qsizetype copied = 0;
    for (const Insertion& insertion : m_insertions) {
        out.append(m_data + copied, insertion.offset - copied);
        out.append("</", 2)
            .append(insertion.tag.data(), qsizetype(insertion.tag.size()))
            .append('>');
        copied = insertion.offset;
    }
    out.append(m_data + copied, m_size - copied);
    return out;
}
