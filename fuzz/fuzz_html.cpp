// The HTML layer over any text: the full parser (document and fragment), the fast fragment
// parser, selectors, look-ups and the serialiser. Where the fast parser accepts a fragment, its
// tree must equal the full parser's. The nesting cap holds for every tree.
#include "fuzz_support.h"

#include "utils/html/html_fast_parser.h"
#include "utils/html/html_gumbo_parser.h"
#include "utils/html/html_node.h"
#include "utils/html/html_parser.h"
#include "utils/html/html_selector.h"
#include "utils/html/html_serializer.h"
#include "utils/html/html_snippet_text.h"

#include <utility>
#include <vector>

namespace {

constexpr const char* kTarget = "fuzz_html";

// Describes one node for a failure message, without its children: the numeric kind, the tag, every
// attribute, and the data cut at 80 characters so a huge text cannot swamp the report.
QString describe(const HtmlNode& node)
{
    QString text = QString::number(int(node.kind())) + u' ' + node.tagName();
    for (const HtmlNode::Attribute& attribute : node.attributes()) {
        text += u' ' + attribute.name + u'=' + attribute.value;
    }
    return text + u' ' + node.data().left(80);
}

// A shallow test: children are only counted, not compared. Equal counts are what let
// firstDifference walk both child lists with one index.
bool sameNode(const HtmlNode& a, const HtmlNode& b)
{
    return a.kind() == b.kind() && a.tagName() == b.tagName() && a.data() == b.data() &&
           a.attributes() == b.attributes() && a.childCount() == b.childCount();
}

// Compares two trees without recursion; answers the first difference, or nothing.
QString firstDifference(const HtmlNode& a, const HtmlNode& b)
{
    // The list works as a stack, so the last child is examined before its siblings. With several
    // differences, the one reported is the first met in that order, not necessarily the first in
    // the text.
    std::vector<std::pair<const HtmlNode*, const HtmlNode*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [left, right] = pending.back();
        pending.pop_back();
        if (!sameNode(*left, *right)) {
            // Where the texts part, when they do.
            qsizetype at = 0;
            // From here a and b are the two nodes' texts and hide the root parameters of the same
            // names.
            const QString& a = left->data();
            const QString& b = right->data();
            // Stops at the end of the shorter text. When the data is equal and the nodes differ in
            // tag, attributes or child count, the position is simply the text's length.
            while (at < a.size() && at < b.size() && a[at] == b[at]) {
                ++at;
            }
            // The excerpts show up to 8 characters before the split and 24 in all: a split at 20
            // shows 12 to 35, one at 3 starts at 0. The position is filled in before input text is
            // appended, so a "%1" in the input stays as it is.
            return QStringLiteral("fast: ") + describe(*left) + QStringLiteral(" / full: ") +
                   describe(*right) + QStringLiteral(" / texts part at %1: [").arg(at) +
                   a.mid(std::max<qsizetype>(0, at - 8), 24) + QStringLiteral("] [") +
                   b.mid(std::max<qsizetype>(0, at - 8), 24) + u']';
        }
        for (qsizetype i = 0; i < left->childCount(); ++i) {
            pending.emplace_back(left->childAt(i), right->childAt(i));
        }
    }
    return {};
}

// The depth of the deepest node below root (root itself is 0).
int depthOf(const HtmlNode& root)
{
    int deepest = 0;
    // Each node travels with its own depth, so a root holding an element that holds a text gives
    // 2.
    std::vector<std::pair<const HtmlNode*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const auto& child : node->children()) {
            pending.emplace_back(child.get(), depth + 1);
        }
    }
    return deepest;
}

void checkDepth(const HtmlNode& root, const char* which)
{
    // One more level for the text of a raw-text element at the cap.
    const int depth = depthOf(root);
    if (depth > kHtmlMaxDepth + 1) {
        fuzz::fail(kTarget, QString::fromLatin1(which) + QStringLiteral(" tree is ") +
                                QString::number(depth) + QStringLiteral(" levels deep"));
    }
}

const QStringList& selectors()
{
    // Covers id, tag, child and descendant steps, a selector group, and exact, prefix, dash and
    // word attribute matches.
    static const QStringList list{
        QStringLiteral("#__NEXT_DATA__"),
        QStringLiteral("[data-type=\"vote\"]"),
        QStringLiteral("script"),
        QStringLiteral("div > p a[href^=http]"),
        QStringLiteral("img.emoji, span[data-id|=x], *[class~=a]"),
    };
    return list;
}

void query(const HtmlNode& root, QStringView extraSelector)
{
    for (const QString& selector : selectors()) {
        (void)root.querySelector(selector);
        (void)root.querySelectorAll(selector);
    }
    // This selector is a slice of the fuzz input and is often malformed, so it is run only if it
    // compiled.
    const HtmlSelector compiled(extraSelector);
    if (compiled.isValid()) {
        (void)compiled.all(root);
    }
    (void)root.elementsByTagName(u"a");
    (void)root.elementsByClassName(u"x");
    (void)root.elementsByAttribute(u"src");
    (void)root.elementById(u"a");
    (void)root.textContent();
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    const QString html = fuzz::text(data, size);

    // Each reader has its own bound.
    std::unique_ptr<HtmlNode> full;
    {
        // The tree is declared outside the block because it must outlive the bound, which ends
        // with the block.
        fuzz::TimeBound bound("fuzz_html (full parser)", fuzz::kReaderBoundMs);
        full = HtmlGumboParser::parse(html, true);
    }
    if (!full) {
        fuzz::fail(kTarget, QStringLiteral("the full parser gave no tree"));
    }
    checkDepth(*full, "fragment");
    std::unique_ptr<HtmlNode> fast;
    {
        fuzz::TimeBound bound("fuzz_html (fast parser)", fuzz::kReaderBoundMs);
        fast = HtmlFastParser::parseFragment(html);
    }
    // No tree here means the fast parser declined the fragment, which is allowed; the full parser
    // has no such way out.
    if (fast) {
        checkDepth(*fast, "fast fragment");
        // The fast tree goes first, since firstDifference labels its arguments "fast" and "full"
        // by position.
        const QString difference = firstDifference(*fast, *full);
        if (!difference.isEmpty()) {
            fuzz::fail(kTarget, QStringLiteral("the parsers disagree: ") + difference);
        }
    }
    // Freed between two bounds, so neither stage is charged for it.
    fast.reset();

    {
        fuzz::TimeBound bound("fuzz_html (query and serialise)", fuzz::kReaderBoundMs);
        query(*full, QStringView(html).left(40));
        const QString serialized = serializeHtmlChildren(*full);
        (void)serializeHtml(*full);
        (void)htmlSnippetText(html, 200);
        // Serialised output stands in for a node-by-node comparison of the copy with its source.
        const std::unique_ptr<HtmlNode> copy = full->clone();
        if (serializeHtmlChildren(*copy) != serialized) {
            fuzz::fail(kTarget, QStringLiteral("a clone serialises differently"));
        }
    }
    full.reset();

    {
        fuzz::TimeBound bound("fuzz_html (fragment)", fuzz::kReaderBoundMs);
        (void)parseHtmlFragment(html);
    }
    // This bound lasts until the function returns, so it also covers the depth check, the queries,
    // the serialising and the release of the document.
    fuzz::TimeBound bound("fuzz_html (document)", fuzz::kReaderBoundMs);
    const std::unique_ptr<HtmlNode> document = parseHtmlDocument(html);
    checkDepth(*document, "document");
    // The end of the input serves as the selector here, where the fragment used its start, so one
    // input tries two.
    query(*document, QStringView(html).right(40));
    (void)document->outerHtml();
    return 0;
}
