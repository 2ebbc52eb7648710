#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class HtmlNode;

// A compiled CSS selector list. Supported: type and universal selectors, #id,
// .class, [attr], [attr=v], [attr~=v], [attr^=v], [attr$=v], [attr*=v], [attr|=v]
// (values bare or quoted), compounds of these, the descendant and child
// combinators, and comma separated lists. Anything else makes it invalid.
class HtmlSelector final {
public:
    HtmlSelector() = default;
    explicit HtmlSelector(QStringView selector);

    bool isValid() const { return !m_alternatives.empty(); }
    bool matches(const HtmlNode& element) const;
    // Descendants of root, in document order; nothing if invalid.
    HtmlNode* first(const HtmlNode& root) const;
    QList<HtmlNode*> all(const HtmlNode& root) const;

private:
    enum class Combinator { Descendant, Child };
    enum class Match { Yes, FailsLocally, FailsCompletely };

    struct AttributeTest {
        QString name;
        char16_t op = 0; // 0 for presence, else one of = ~ ^ $ * |
        QString value;
    };

    struct Compound {
        QString tag; // empty matches any element
        QStringList ids;
        QStringList classes;
        std::vector<AttributeTest> attributes;
        Combinator combinator = Combinator::Descendant; // relation to the compound on the left
    };

    using Complex = std::vector<Compound>;

    class Parser;

    static bool matchesCompound(const Compound& compound, const HtmlNode& element);
    static Match matchFrom(const Complex& complex, std::size_t index, const HtmlNode& element);

    std::vector<Complex> m_alternatives;
};
