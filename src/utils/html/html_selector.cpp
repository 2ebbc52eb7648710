/*
 * Parses CSS selectors and matches them against HtmlNode trees. The constructor runs Parser once
 * and stores a list of alternatives, each a left-to-right chain of compounds; a syntax error
 * anywhere empties the whole list. matches() then tests one element against each chain from its
 * right end, climbing through parents, while first() and all() apply it to the descendants of a
 * root in document order.
 */
#include "utils/html/html_selector.h"

#include "utils/html/html_chars.h"
#include "utils/html/html_node.h"

#include <optional>

// Recursive-descent parser whose methods share the cursor m_pos. A failing method does not restore
// the cursor, because a failure anywhere discards the whole list.
class HtmlSelector::Parser {
public:
    explicit Parser(QStringView text)
        : m_text(text)
    {}

    std::vector<Complex> parseList()
    {
        std::vector<Complex> list;
        while (true) {
            skipSpace();
            std::optional<Complex> complex = parseComplex();
            // One bad alternative voids the others, so "a, >" matches nothing, not even a. A
            // trailing comma fails the same way.
            if (!complex) {
                return {};
            }
            list.push_back(std::move(*complex));
            skipSpace();
            if (atEnd()) {
                return list;
            }
            if (!take(u',')) {
                return {};
            }
        }
    }

private:
    std::optional<Complex> parseComplex()
    {
        Complex complex;
        Combinator combinator = Combinator::Descendant;
        while (true) {
            std::optional<Compound> compound = parseCompound();
            if (!compound) {
                return std::nullopt;
            }
            // Each compound stores the combinator on its left: "a > b" becomes a with Descendant
            // and b with Child. The first one's value is never read, as matchFrom() returns at
            // index 0 before looking at it.
            compound->combinator = combinator;
            complex.push_back(std::move(*compound));
            const bool spaced = skipSpace();
            if (take(u'>')) {
                combinator = Combinator::Child;
                skipSpace();
            } else if (atEnd() || peek() == u',') {
                return complex;
            } else if (spaced) {
                // White space alone means descendant, but only after ruling out '>', the end and a
                // comma, since spaces may precede those too.
                combinator = Combinator::Descendant;
            } else {
                return std::nullopt;
            }
        }
    }

    std::optional<Compound> parseCompound()
    {
        Compound compound;
        bool empty = true;
        if (take(u'*')) {
            // The tag stays empty for '*', which matchesCompound() takes as any element; the flag
            // records that something was read.
            empty = false;
        } else if (startsIdentifier()) {
            compound.tag = HtmlChars::asciiLower(name());
            empty = false;
        }
        while (!atEnd()) {
            if (take(u'#')) {
                // An id may start with a digit, as in #1a, whereas the class branch requires a
                // proper identifier start.
                const QString id = name();
                if (id.isEmpty()) {
                    return std::nullopt;
                }
                compound.ids.append(id);
            } else if (take(u'.')) {
                if (!startsIdentifier()) {
                    return std::nullopt;
                }
                compound.classes.append(name());
            } else if (take(u'[')) {
                std::optional<AttributeTest> test = parseAttributeTest();
                if (!test) {
                    return std::nullopt;
                }
                compound.attributes.push_back(std::move(*test));
            } else {
                break;
            }
            empty = false;
        }
        if (empty) {
            return std::nullopt;
        }
        return compound;
    }

    // After '[': name, optional operator and value, then ']'.
    std::optional<AttributeTest> parseAttributeTest()
    {
        AttributeTest test;
        skipSpace();
        if (!startsIdentifier()) {
            return std::nullopt;
        }
        test.name = HtmlChars::asciiLower(name());
        skipSpace();
        if (take(u']')) {
            return test;
        }
        if (take(u'=')) {
            test.op = u'=';
        } else if (!atEnd() && QStringView(u"~^$*|").contains(peek()) &&
                   m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'=') {
            test.op = peek().unicode();
            m_pos += 2;
        } else {
            return std::nullopt;
        }
        skipSpace();
        if (!atEnd() && (peek() == u'"' || peek() == u'\'')) {
            std::optional<QString> value = quoted();
            if (!value) {
                return std::nullopt;
            }
            test.value = *value;
        } else {
            // Bare values may also start with a digit, as in [data-pid=2].
            test.value = name();
            if (test.value.isEmpty()) {
                return std::nullopt;
            }
        }
        skipSpace();
        if (!take(u']')) {
            return std::nullopt;
        }
        return test;
    }

    static bool isNameStart(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_' || u >= 0x80;
    }

    static bool isNameChar(QChar c)
    {
        const char16_t u = c.unicode();
        return isNameStart(c) || (u >= u'0' && u <= u'9') || u == u'-';
    }

    static int hexValue(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            return u - u'0';
        }
        if (u >= u'a' && u <= u'f') {
            return u - u'a' + 10;
        }
        if (u >= u'A' && u <= u'F') {
            return u - u'A' + 10;
        }
        return -1;
    }

    bool startsIdentifier() const
    {
        // Looks ahead without consuming: "-x" and "--x" qualify, "-1" does not.
        qsizetype i = m_pos;
        if (i < m_text.size() && m_text[i] == u'-') {
            ++i;
        }
        if (i >= m_text.size()) {
            return false;
        }
        const QChar c = m_text[i];
        return isNameStart(c) || c == u'\\' || (c == u'-' && i == m_pos + 1);
    }

    // A run of name characters and escapes.
    QString name()
    {
        QString result;
        while (!atEnd()) {
            const QChar c = peek();
            if (c == u'\\') {
                if (!escape(result)) {
                    break;
                }
            } else if (isNameChar(c)) {
                result += c;
                ++m_pos;
            } else {
                break;
            }
        }
        return result;
    }

    // Consumes a backslash escape into out; false if nothing follows it.
    bool escape(QString& out)
    {
        if (m_pos + 1 >= m_text.size()) {
            return false;
        }
        ++m_pos;
        qsizetype digits = 0;
        char32_t code = 0;
        // At most six hex digits form a code point. For "\31 23" the digits 3 and 1 give 0x31, the
        // character 1, and the space after them is dropped, so name() yields "123".
        while (digits < 6 && !atEnd() && hexValue(peek()) >= 0) {
            code = code * 16 + char32_t(hexValue(peek()));
            ++digits;
            ++m_pos;
        }
        // Without hex digits the next character is taken literally, which lets a name contain '.'
        // or ':'.
        if (digits == 0) {
            out += peek();
            ++m_pos;
            return true;
        }
        if (!atEnd() && HtmlChars::isSpace(peek())) {
            ++m_pos;
        }
        // Zero, surrogates and values above the Unicode range stand for no usable character, so
        // U+FFFD replaces them.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            code = 0xFFFD;
        }
        out += QString::fromUcs4(&code, 1);
        return true;
    }

    // Expects the cursor on the opening quote and treats the other kind of quote as ordinary text;
    // input that ends before the closing quote fails.
    std::optional<QString> quoted()
    {
        const QChar quote = peek();
        ++m_pos;
        QString result;
        while (!atEnd()) {
            const QChar c = peek();
            if (c == quote) {
                ++m_pos;
                return result;
            }
            if (c == u'\\') {
                if (!escape(result)) {
                    return std::nullopt;
                }
            } else {
                result += c;
                ++m_pos;
            }
        }
        return std::nullopt;
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return m_text[m_pos]; }

    bool take(char16_t c)
    {
        if (!atEnd() && peek() == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool skipSpace()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && HtmlChars::isSpace(peek())) {
            ++m_pos;
        }
        return m_pos > start;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

HtmlSelector::HtmlSelector(QStringView selector)
    : m_alternatives(Parser(selector).parseList())
{}

bool HtmlSelector::matchesCompound(const Compound& compound, const HtmlNode& element)
{
    if (!element.isElement() || (!compound.tag.isEmpty() && element.tagName() != compound.tag)) {
        return false;
    }
    for (const QString& id : compound.ids) {
        if (element.id() != id) {
            return false;
        }
    }
    for (const QString& className : compound.classes) {
        if (!element.hasClass(className)) {
            return false;
        }
    }
    for (const AttributeTest& test : compound.attributes) {
        // Presence is tested first, so a missing attribute fails whatever the operator.
        if (!element.hasAttribute(test.name)) {
            return false;
        }
        const QString value = element.attribute(test.name);
        bool ok = true;
        switch (test.op) {
        case 0:
            break;
        case u'=':
            ok = value == test.value;
            break;
        case u'~':
            ok = HtmlChars::containsToken(value, test.value);
            break;
        case u'^':
            // Every string starts with, ends with and contains the empty string, so an empty test
            // value is made to match nothing here and in the two cases below.
            ok = !test.value.isEmpty() && value.startsWith(test.value);
            break;
        case u'$':
            ok = !test.value.isEmpty() && value.endsWith(test.value);
            break;
        case u'*':
            ok = !test.value.isEmpty() && value.contains(test.value);
            break;
        case u'|':
            // Accepts the whole value or its part before a hyphen: en matches "en" and "en-US" but
            // not "english".
            ok = value == test.value || value.startsWith(test.value + QLatin1Char('-'));
            break;
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Right-to-left matching. FailsCompletely means no ancestor further up can
// help either, which keeps descendant combinators from backtracking needlessly.
HtmlSelector::Match HtmlSelector::matchFrom(const Complex& complex, std::size_t index,
                                            const HtmlNode& element)
{
    // Only this element is ruled out; a caller trying ancestors goes on with the next one up.
    if (!matchesCompound(complex[index], element)) {
        return Match::FailsLocally;
    }
    if (index == 0) {
        return Match::Yes;
    }
    const HtmlNode* ancestor = element.parent();
    if (complex[index].combinator == Combinator::Child) {
        if (ancestor == nullptr || !ancestor->isElement()) {
            return Match::FailsCompletely;
        }
        // The parent's own result is passed on, so FailsLocally still lets an outer descendant
        // step try higher up. For "a > b c" with c inside b, x, b, a (innermost first), the inner
        // b fails because its parent is x, and the outer b succeeds.
        return matchFrom(complex, index - 1, *ancestor);
    }
    for (; ancestor != nullptr && ancestor->isElement(); ancestor = ancestor->parent()) {
        // The nearest ancestor is tried first. If it matches but its own left part fails
        // completely, higher ancestors have even fewer candidates above them, so the search stops.
        // Recursion goes one level per compound, not per tree level.
        const Match match = matchFrom(complex, index - 1, *ancestor);
        if (match != Match::FailsLocally) {
            return match;
        }
    }
    return Match::FailsCompletely;
}

bool HtmlSelector::matches(const HtmlNode& element) const
{
    for (const Complex& complex : m_alternatives) {
        // The last compound must match the element itself; size() - 1 is in range since
        // parseComplex() stores at least one compound before returning a chain.
        if (matchFrom(complex, complex.size() - 1, element) == Match::Yes) {
            return true;
        }
    }
    return false;
}

// Only descendants of root are returned, but ancestors above root can still satisfy the left part
// of a selector, as matching climbs through parent().
HtmlNode* HtmlSelector::first(const HtmlNode& root) const
{
    HtmlNode* found = nullptr;
    if (!isValid()) {
        return found;
    }
    root.forEachDescendant([&](HtmlNode& node) {
        if (matches(node)) {
            found = &node;
        }
        return found == nullptr;
    });
    return found;
}

QList<HtmlNode*> HtmlSelector::all(const HtmlNode& root) const
{
    QList<HtmlNode*> result;
    if (!isValid()) {
        return result;
    }
    root.forEachDescendant([&](HtmlNode& node) {
        // An element that fits several alternatives is listed once, since matches() stops at the
        // first. The pointers stay owned by the tree.
        if (matches(node)) {
            result.append(&node);
        }
        return true;
    });
    return result;
}
