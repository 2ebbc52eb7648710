#pragma once

#include <QByteArray>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Bounds element nesting in UTF-8 HTML before it reaches gumbo, whose tree
// building is quadratic in the nesting depth. It follows gumbo's tokenizer
// exactly and its tree builder far enough to know which text is markup: raw
// text and script states, comments, attribute values, foreign (SVG, MathML)
// content with its integration points, select and template elements.
//
// In HTML content its count of open elements never falls below the parser's:
// an element is taken as closed only when the parser surely closes it (an end
// tag or a start tag that closes the current node), so markup that the parser
// would keep open only makes the count higher. In SVG and MathML it follows
// the parser's open elements exactly, since they decide whether the next tag
// is foreign; HTML markup inside them, and text that may make the parser
// reopen formatting elements there, cannot be followed. A start tag that
// would go deeper than the limit gets its end tag inserted right after it, so
// the element stays but holds nothing; or, with Beyond::drop, the start tag of a
// block (one that closes an open paragraph) is left out there, so that the
// parser never meets it: each one the parser meets at the limit costs it a walk
// over all its open elements, and a hundred thousand of them made reading far
// slower than the size of the input explains. With Beyond::drop a table whose cells
// would be past the limit is left out too, and with it all the table markup inside
// that table (its rows, cells and inner tables, and their end tags), so that tables
// nested in cells a hundred thousand deep give no node beyond the limit; their
// text stays. A paragraph end tag with no paragraph open makes the parser add an
// empty paragraph; with Beyond::drop only the first of a run of them (nothing but
// white space between) is kept. A block left out with Beyond::drop that follows
// text gets a line break in its place (one for a run of them, none before the first
// text and none after a block that ended), and so does its end tag, which the parser
// ignores, when text came since: the texts of nested blocks past the limit do not
// run together. Where the parser's state cannot be
// followed (rare markup that only hostile pages use), the rest of the
// document is dropped. Content that never gets that deep is returned
// unchanged.
class HtmlNestingLimiter final {
public:
    // A fragment is parsed as the content of a body element.
    enum class Input : unsigned char { document, fragment };
    // What becomes of a start tag past the limit.
    enum class Beyond : unsigned char { emptyElement, drop };

    static QByteArray apply(const QByteArray& html, int maxOpenElements, Input input,
                            Beyond beyond = Beyond::emptyElement);

    // Elements that stand on lines of their own (they close an open paragraph): the line
    // breaks that keep the text of nested ones apart go between them. Takes an ASCII lower
    // case name.
    static bool isBlock(std::string_view name);

private:
    enum class Space : unsigned char { html, svg, math };
    struct Element {
        std::string name; // ASCII lower case
        Space space = Space::html;
        // SVG foreignObject, desc and title, and MathML annotation-xml for HTML: their
        // content is HTML again.
        bool htmlIntegrationPoint = false;
        // Foreign elements: the name that end tags are compared with (see Tag).
        std::string sourceName;
        // Open formatting elements up to this one.
        int formattingThrough = 0;
        // A select is open and no template inside it.
        bool inSelect = false;
        // A template that no start tag has yet decided how to read.
        bool startsFresh = false;
        // A template that a col decided: the parser drops every other start tag in it.
        bool holdsColumns = false;
    };
    struct Tag {
        std::string name;   // ASCII lower case
        qsizetype end = -1; // after its '>', or -1 when the input ends inside the tag
        bool selfClosing = false;
        bool fontAttribute = false; // color, face or size
        bool htmlEncoding = false;  // encoding "text/html" or "application/xhtml+xml"
        bool unsureEncoding = false;
        qsizetype nameStart = 0;
        qsizetype nameEnd = 0;
        // In foreign content the parser matches end tags by their source text, ASCII case
        // folded: a start tag's name up to a vertical tab against an end tag's whole text
        // ("g a=b" for "</g a=b>"). That text runs from nameStart to sourceEnd. -1 for a tag
        // right after an empty end tag "</>", whose source text the parser takes to start
        // at the "</>": it matches nothing.
        qsizetype sourceEnd = -1;
    };

    HtmlNestingLimiter(const QByteArray& html, int maxOpenElements, Input input, Beyond beyond);

    void run();
    void startTag(Tag& tag, qsizetype tagStart);
    void htmlStartTag(Tag& tag, qsizetype tagStart);
    void endTag(const Tag& tag, qsizetype tagStart);
    void htmlEndTag(const Tag& tag, qsizetype tagStart);

    void push(const Tag& tag, Space space, qsizetype tagStart);
    void pop();
    void popTo(std::size_t size);
    const Element* top() const { return m_open.empty() ? nullptr : &m_open.back(); }
    bool topIs(std::string_view name) const;
    bool inForeignContent() const;
    bool inSelect() const;
    bool textReopensFormatting() const;
    bool isOpen(const std::string& name) const;
    bool mayCloseBelowCurrent(const std::string& name) const;
    void formattingMayBeClosed();
    int closedFormatting() const;
    void closeSelect();
    void cut(qsizetype at);
    void drop(qsizetype from, qsizetype to, bool lineBreak = false);
    // Notes whether the input from..to, read as text, holds more than white space.
    void noteText(qsizetype from, qsizetype to);
    bool dropsTablePart(const Tag& tag, qsizetype tagStart, bool isEnd);
    bool dropsStrayParagraphEnd(const Tag& tag, qsizetype tagStart);
    bool endsDroppedBlock(const std::string& name);

    Tag readTag(qsizetype nameStart, qsizetype nameEnd) const;
    std::string sourceName(const Tag& tag) const;
    qsizetype rawTextEnd(qsizetype pos, std::string_view name) const;
    qsizetype scriptEnd(qsizetype pos) const;
    qsizetype skipPast(qsizetype pos, std::string_view marker) const;
    std::string_view rest(qsizetype pos) const
    {
        return std::string_view(m_data + pos, std::size_t(m_size - pos));
    }
    QByteArray rewritten() const;

    // An end tag inserted at offset, with the name found at nameStart in the input; or, with
    // dropUntil set, the input from offset to dropUntil left out, and a line break put in its
    // place when lineBreak is set.
    struct Insertion {
        qsizetype offset;
        qsizetype nameStart;
        qsizetype nameLength;
        qsizetype dropUntil = -1;
        bool lineBreak = false;
    };

    const char* m_data;
    qsizetype m_size;
    int m_maxOpen;
    Input m_input;
    Beyond m_beyond;
    qsizetype m_pos = 0;
    // Where the input is cut off, or -1.
    qsizetype m_cut = -1;
    std::vector<Element> m_open;
    // Open HTML elements by the end tags that may close them, and open foreign elements
    // by source name.
    std::unordered_map<std::string, int> m_htmlNames;
    std::unordered_map<std::string, int> m_foreignNames;
    int m_foreign = 0; // open SVG and MathML elements
    // The open formatting elements (b, i, a, ...) below this many elements may have been
    // closed by the parser.
    std::size_t m_closableBelow = 0;
    // Where a tag starts that directly follows an empty end tag "</>".
    qsizetype m_afterEmptyEndTag = -1;
    // Tables past the limit that were left out and are still open, with Beyond::drop.
    int m_droppedTables = 0;
    // After the last paragraph end tag kept that closed no paragraph, or -1.
    qsizetype m_strayParagraphEndAt = -1;
    // Text came after the last line break put in or the last block that ended, with
    // Beyond::drop.
    bool m_textSinceBreak = false;
    // Blocks left out past the limit by the end tags that may end them, less those ended.
    std::unordered_map<std::string, int> m_droppedBlocks;
    std::vector<Insertion> m_insertions;
};
