/*
 * Flattens HTML into canonical inline nodes in stages: collectInlineLeaves walks the tree and
 * gives each text and line break the marks of its ancestors, normalizeInlineNodes groups
 * neighbouring leaves whose marks are equal, and wrapInlineNodes builds one nest of elements
 * around each marked group. Marks are compared by exact value, so the colour and link helpers must
 * first bring source values to one spelling, or a run would split. The element predicates decide
 * which subtrees the walk leaves out. Nothing is kept between calls.
 */
#include "services/composer/rich_text_inline_normalizer.h"

#include "services/composer/style_declarations.h"

#include "utils/html/html_node.h"
#include "utils/link_rules.h"
#include "utils/text_rules.h"

#include <array>

namespace rich_text_inline {

namespace {

// An absent attribute gives none, while a present but empty one gives an empty string.
std::optional<QString> attributeIfPresent(const HtmlNode& element, QStringView name)
{
    return element.hasAttribute(name) ? std::optional(element.attribute(name)) : std::nullopt;
}

QString vizuNode(const HtmlNode& element)
{
    return text::trimmed(element.attribute(u"data-vizu-node"));
}

bool hasVideoDescendant(const HtmlNode& element)
{
    bool found = false;
    element.forEachDescendant([&found](const HtmlNode& node) {
        // The last node visited decides the result, so the walk must stop at the first video;
        // going on would let a later node reset found.
        found = node.isElement(u"video");
        return !found;
    });
    return found;
}

ComposerNormalizedNodePtr element(const QString& tag,
                                  ComposerNormalizedRichTextElementNode::Attributes attributes,
                                  ComposerNormalizedNodeList children)
{
    return std::make_shared<ComposerNormalizedRichTextElementNode>(tag, std::move(attributes),
                                                                   std::move(children));
}

// Eight digits of a colour: a full alpha (either end) drops the alpha, a zero alpha (either end)
// means no colour.
std::optional<QString> eightDigits(const QString& digits)
{
    // Digits must arrive in upper case, or "ff" would be missed. The trailing pair is tested
    // first: FF1122FF gives FF1122.
    if (digits.endsWith(u"FF")) {
        return digits.left(6);
    }
    if (digits.startsWith(u"FF")) {
        return digits.right(6);
    }
    // 11223300 gives no colour.
    if (digits.endsWith(u"00") || digits.startsWith(u"00")) {
        return std::nullopt;
    }
    // A partial alpha stays: 11223380 keeps all its eight digits.
    return digits;
}

// Expands the short colour form: "1AF" becomes "11AAFF".
QString doubled(const QString& digits)
{
    QString out;
    for (const QChar c : digits) {
        out += c;
        out += c;
    }
    return out;
}

} // namespace

QHash<QString, QString> styleDeclarations(const HtmlNode& element)
{
    return parseStyleDeclarations(element.attribute(u"style"));
}

ComposerNormalizedRichTextElementNode::Attributes NormalizedLinkMark::toHtmlAttributes() const
{
    ComposerNormalizedRichTextElementNode::Attributes attributes{
        {QStringLiteral("href"), address}, {QStringLiteral("target"), target}};
    if (!title.isEmpty()) {
        attributes.append({QStringLiteral("title"), title});
    }
    // The address no longer carries the card-link marker, so this attribute keeps the type;
    // extractLinkMark reads "cardLink" back from it.
    attributes.append({QStringLiteral("data-vizu-node"), type == ComposerLinkNodeType::cardLink
                                                             ? QStringLiteral("cardLink")
                                                             : QStringLiteral("link")});
    return attributes;
}

// An empty colour string counts as no colour, in step with buildInlineStyleAttribute, which writes
// nothing for it. A link counts by its presence alone.
bool InlineMarks::isEmpty() const
{
    return !bold && !italic && !underline && !strike && (!color || color->isEmpty()) &&
           (!backgroundColor || backgroundColor->isEmpty()) && !link;
}

bool isImageNode(const HtmlNode& element)
{
    if (element.isElement(u"img")) {
        return true;
    }
    return element.isElement(u"div") &&
           (vizuNode(element) == u"image" || element.hasClass(u"slate-image"));
}

bool isVideoNode(const HtmlNode& element)
{
    if (element.isElement(u"video")) {
        return true;
    }
    // A div marked as a video counts only with a real video element inside it; the image test
    // above asks for no img.
    return element.isElement(u"div") &&
           (vizuNode(element) == u"video" || element.hasClass(u"slate-video")) &&
           hasVideoDescendant(element);
}

bool isDiceNode(const HtmlNode& element)
{
    return element.isElement(u"dice");
}

// A div is not block-like by itself: hasDirectBlockChildren has to look inside it.
bool isBlockLikeNode(const HtmlNode& element)
{
    static constexpr std::array<QStringView, 11> kBlocks{
        u"p",     u"ol",      u"ul",         u"li",  u"hr",   u"dice",
        u"video", u"details", u"blockquote", u"pre", u"table"};
    if (!element.isElement()) {
        return false;
    }
    const QString& tag = element.tagName();
    for (const QStringView block : kBlocks) {
        if (tag == block) {
            return true;
        }
    }
    // Covers h1 to h6. "h7" fails the digit range, and "hr" fails it too but is already matched by
    // the list.
    return tag.size() == 2 && tag.at(0) == QLatin1Char('h') && tag.at(1) >= QLatin1Char('1') &&
           tag.at(1) <= QLatin1Char('6');
}

// Looks one level down only. In div > span > p the div gives false and the span gives true, so
// collectInlineLeaves enters the div and stops at the span.
bool hasDirectBlockChildren(const HtmlNode& element)
{
    for (const auto& child : element.children()) {
        if (!child->isElement() || child->tagName().isEmpty()) {
            continue;
        }
        if (isBlockLikeNode(*child) || isImageNode(*child) || isVideoNode(*child) ||
            child->isElement(u"a") || child->isElement(u"img") || child->isElement(u"dice") ||
            child->isElement(u"video")) {
            return true;
        }
    }
    return false;
}

// Black text counts as uncoloured, so it yields none, as do missing and blank values. Hex colours
// come back in upper case, so "#abc" and "#AABBCC" compare equal as marks.
std::optional<QString> normalizeColorValue(const std::optional<QString>& value)
{
    if (!value || text::trimmed(*value).isEmpty()) {
        return std::nullopt;
    }
    const QString trimmed = text::trimmed(*value);
    const QString key = trimmed.toLower();
    // Compares with the six-digit form, so short and eight-digit values must be reduced before
    // they come here.
    const auto notBlack = [](const QString& colour) -> std::optional<QString> {
        return colour == u"#000000" ? std::nullopt : std::optional(colour);
    };
    if (key.startsWith(QLatin1Char('#'))) {
        const QString digits = key.mid(1).toUpper();
        switch (digits.size()) {
        case 3:
            return notBlack(QLatin1Char('#') + doubled(digits));
        case 6:
            return notBlack(QLatin1Char('#') + digits);
        case 8: {
            if (digits == u"000000FF" || digits == u"FF000000") {
                return std::nullopt;
            }
            const auto kept = eightDigits(digits);
            // "#FF336699" becomes "#336699", and a colour that turns out black once its alpha is
            // gone is dropped as well.
            return kept ? notBlack(QLatin1Char('#') + *kept) : std::nullopt;
        }
        default:
            // Other lengths are passed on in upper case, without a test for black or for valid hex
            // digits.
            return QLatin1Char('#') + digits;
        }
    }
    // Matched as whole strings after lower-casing, so a spelling with other spacing is kept as a
    // colour.
    static constexpr std::array<QStringView, 5> kBlack{u"black", u"rgb(0,0,0)", u"rgb(0, 0, 0)",
                                                       u"rgba(0,0,0,1)", u"rgba(0, 0, 0, 1)"};
    for (const QStringView black : kBlack) {
        if (key == black) {
            return std::nullopt;
        }
    }
    // Names and functions keep the letter case of the source; the lower-cased key serves for
    // comparing only.
    return trimmed;
}

// Unlike the text colour, a black background is kept: "#000" becomes "#000000". Only values that
// paint nothing yield none.
std::optional<QString> normalizeBackgroundColorValue(const std::optional<QString>& value)
{
    if (!value || text::trimmed(*value).isEmpty()) {
        return std::nullopt;
    }
    const QString trimmed = text::trimmed(*value);
    const QString key = trimmed.toLower();
    static constexpr std::array<QStringView, 7> kNone{
        u"transparent", u"none",          u"inherit",         u"initial",
        u"unset",       u"rgba(0,0,0,0)", u"rgba(0, 0, 0, 0)"};
    for (const QStringView none : kNone) {
        if (key == none) {
            return std::nullopt;
        }
    }
    if (!trimmed.startsWith(QLatin1Char('#'))) {
        return trimmed;
    }
    const QString digits = key.mid(1).toUpper();
    if (digits.size() == 3) {
        return QLatin1Char('#') + doubled(digits);
    }
    if (digits.size() == 8) {
        const auto kept = eightDigits(digits);
        return kept ? std::optional(QLatin1Char('#') + *kept) : std::nullopt;
    }
    return QLatin1Char('#') + digits;
}

std::optional<QString> extractInlineColor(const HtmlNode& element)
{
    const auto declarations = styleDeclarations(element);
    const auto it = declarations.constFind(QStringLiteral("color"));
    if (it != declarations.constEnd()) {
        // A style colour that normalizes to none, black for example, does not end the search; the
        // attributes are still tried.
        if (auto colour = normalizeColorValue(*it)) {
            return colour;
        }
    }
    // A colour from an attribute is written into a style declaration later: a ";" in it would
    // read back as a second declaration, so such a value is no colour.
    const auto fromAttribute = [](const std::optional<QString>& value) {
        // Only attribute values need this test, since parseStyleDeclarations splits at every ";"
        // and its values cannot hold one.
        auto colour = normalizeColorValue(value);
        return colour && colour->contains(QLatin1Char(';')) ? std::nullopt : colour;
    };
    // A present data-color settles the result even when it yields none; data-value is read only in
    // its absence.
    if (element.hasAttribute(u"data-color")) {
        return fromAttribute(element.attribute(u"data-color"));
    }
    return fromAttribute(attributeIfPresent(element, u"data-value"));
}

std::optional<QString> extractInlineBackgroundColor(const HtmlNode& element)
{
    const auto declarations = styleDeclarations(element);
    const auto it = declarations.constFind(QStringLiteral("background-color"));
    return it == declarations.constEnd() ? std::nullopt : normalizeBackgroundColorValue(*it);
}

// The parameters come in the opposite order to the output and share one type, so swapped arguments
// would still compile.
std::optional<QString> buildInlineStyleAttribute(const std::optional<QString>& backgroundColor,
                                                 const std::optional<QString>& color)
{
    QStringList parts;
    if (color && !color->isEmpty()) {
        parts.append(QStringLiteral("color: ") + *color);
    }
    if (backgroundColor && !backgroundColor->isEmpty()) {
        parts.append(QStringLiteral("background-color: ") + *backgroundColor);
    }
    return parts.isEmpty() ? std::nullopt : std::optional(parts.join(QStringLiteral("; ")));
}

std::optional<NormalizedLinkMark> extractLinkMark(const HtmlNode& element)
{
    auto [address, type] = ComposerLinkTypeCodec::decodeHref(attributeIfPresent(element, u"href"));
    address = text::trimmed(address);
    // A link with another scheme (javascript:, data:, …) is never published: its text stays.
    if (address.isEmpty() || !isPublishableLinkAddress(address)) {
        return std::nullopt;
    }
    // The markers can only raise a link to a card link; a type already decoded from the address is
    // never lowered.
    if (vizuNode(element) == u"cardLink" ||
        text::trimmed(element.attribute(u"data-type")).toLower() == u"card-link") {
        type = ComposerLinkNodeType::cardLink;
    }
    QString title;
    // A title that is present but blank hides data-name and falls through to the link's text.
    if (element.hasAttribute(u"title")) {
        title = text::trimmed(element.attribute(u"title"));
    } else if (element.hasAttribute(u"data-name")) {
        title = text::trimmed(element.attribute(u"data-name"));
    }
    if (title.isEmpty()) {
        // This is the text of the whole anchor, so all leaves inside it share one equal link mark,
        // even when other marks divide them.
        title = text::trimmed(element.textContent());
    }
    QString target = text::trimmed(element.attribute(u"target"));
    if (target.isEmpty()) {
        target = QStringLiteral("_blank");
    }
    return NormalizedLinkMark{address, target, title, type};
}

// Appends leaves depth first, in document order. The caller's marks are never changed.
void collectInlineLeaves(const QList<const HtmlNode*>& nodes, const InlineMarks& marks,
                         QList<InlineLeaf>& leaves)
{
    for (const HtmlNode* node : nodes) {
        if (node->isText()) {
            if (!node->data().isEmpty()) {
                leaves.append(
                    {std::make_shared<ComposerNormalizedRichTextTextNode>(node->data()), marks});
            }
            continue;
        }
        if (!node->isElement() || node->tagName().isEmpty()) {
            continue;
        }
        // Must precede the test for childless elements, which would drop every br. The break takes
        // the marks around it, so it does not split a run.
        if (node->isElement(u"br")) {
            leaves.append({element(QStringLiteral("br"), {}, {}), marks});
            continue;
        }
        // An element without children yields no leaf, whatever marks it carries.
        if (node->children().empty() || isImageNode(*node) || isVideoNode(*node) ||
            isDiceNode(*node)) {
            // Media and dice are left out with their whole content, so fallback text inside a
            // video does not become a leaf.
            continue;
        }
        // Only span and div are tested for blocks; other elements, a p for example, are walked
        // through and their text is collected.
        if ((node->isElement(u"span") || node->isElement(u"div")) &&
            hasDirectBlockChildren(*node)) {
            continue;
        }
        const QString& tag = node->tagName();
        // Each element works on its own copy, so its marks reach its descendants but not its
        // siblings.
        InlineMarks inner = marks;
        inner.bold = marks.bold || tag == u"strong" || tag == u"b";
        inner.italic = marks.italic || tag == u"em" || tag == u"i";
        inner.underline = marks.underline || tag == u"u";
        inner.strike = marks.strike || tag == u"s" || tag == u"strike" || tag == u"del";
        // A colour that yields none leaves the inherited one in place; the background below works
        // the same way.
        if (auto colour = extractInlineColor(*node)) {
            inner.color = std::move(colour);
        }
        if (auto background = extractInlineBackgroundColor(*node)) {
            inner.backgroundColor = std::move(background);
        }
        if (tag == u"a") {
            // A rejected address adds no mark, but the anchor's children are still collected.
            if (auto link = extractLinkMark(*node)) {
                inner.link = std::move(link);
            }
        }
        QList<const HtmlNode*> children;
        children.reserve(node->childCount());
        for (const auto& child : node->children()) {
            // These pointers are borrowed from the tree, which must outlive the walk.
            children.append(child.get());
        }
        collectInlineLeaves(children, inner, leaves);
    }
}

ComposerNormalizedNodePtr wrapInlineNodes(ComposerNormalizedNodeList nodes,
                                          const InlineMarks& marks)
{
    // Wraps from the inside out, so the tests below run in reverse of the nesting: bold linked
    // text becomes strong first, then a around it.
    const auto wrap = [&nodes](const QString& tag,
                               ComposerNormalizedRichTextElementNode::Attributes attributes = {}) {
        // The old list is moved into the new element before the assignment, leaving nodes with
        // that single element.
        nodes = {element(tag, std::move(attributes), std::move(nodes))};
    };
    if (marks.strike) {
        wrap(QStringLiteral("s"));
    }
    if (marks.underline) {
        wrap(QStringLiteral("u"));
    }
    if (marks.italic) {
        wrap(QStringLiteral("em"));
    }
    if (marks.bold) {
        wrap(QStringLiteral("strong"));
    }
    if (const auto style = buildInlineStyleAttribute(marks.backgroundColor, marks.color)) {
        wrap(QStringLiteral("span"), {{QStringLiteral("style"), *style}});
    }
    if (marks.link) {
        wrap(QStringLiteral("a"), marks.link->toHtmlAttributes());
    }
    // Marks that only carry empty colours wrap nothing: the leaves stand as they are.
    if (nodes.size() != 1) {
        // An empty list also ends here, so front() below has a node to return.
        return element(QStringLiteral("span"), {}, std::move(nodes));
    }
    return nodes.front();
}

ComposerNormalizedNodeList normalizeInlineNodes(const QList<const HtmlNode*>& nodes,
                                                bool trimLeadingBlanks)
{
    QList<InlineLeaf> leaves;
    collectInlineLeaves(nodes, InlineMarks(), leaves);
    // Trimming runs across leaves until something visible or a br: for " " followed by " x" the
    // first leaf goes and the second becomes "x".
    while (trimLeadingBlanks && !leaves.isEmpty() &&
           leaves.front().node->kind() == ComposerNormalizedRichTextNode::Kind::Text) {
        const QString& text =
            static_cast<const ComposerNormalizedRichTextTextNode&>(*leaves.front().node).text();
        // Counts only these five characters; a no-break space is content and stays.
        qsizetype blanks = 0;
        while (blanks < text.size() &&
               (text.at(blanks) == u' ' || text.at(blanks) == u'\t' || text.at(blanks) == u'\n' ||
                text.at(blanks) == u'\r' || text.at(blanks) == u'\f')) {
            ++blanks;
        }
        if (blanks < text.size()) {
            if (blanks > 0) {
                // The text reference points into the node replaced here, so it must not be read
                // after this assignment.
                leaves.front().node =
                    std::make_shared<ComposerNormalizedRichTextTextNode>(text.mid(blanks));
            }
            break;
        }
        leaves.removeFirst();
    }
    ComposerNormalizedNodeList result;
    qsizetype start = 0;
    // Emits the leaves from start up to, but not including, end. The marks of the first stand for
    // the whole group.
    const auto flushGroup = [&](qsizetype end) {
        if (start >= end) {
            return;
        }
        const InlineMarks& marks = leaves[start].marks;
        // Unmarked leaves go straight into the result, with no span around them.
        if (marks.isEmpty()) {
            for (qsizetype i = start; i < end; ++i) {
                result.append(leaves[i].node);
            }
        } else {
            ComposerNormalizedNodeList group;
            for (qsizetype i = start; i < end; ++i) {
                group.append(leaves[i].node);
            }
            result.append(wrapInlineNodes(std::move(group), marks));
        }
        start = end;
    };
    // Compares with the first leaf of the open group. For plain, bold, bold the loop flushes at 1,
    // and the call after it flushes the remaining two.
    for (qsizetype i = 1; i < leaves.size(); ++i) {
        if (!(leaves[i].marks == leaves[start].marks)) {
            flushGroup(i);
        }
    }
    // The last group has no successor to close it. Without leaves, end is 0 and nothing is
    // emitted.
    flushGroup(leaves.size());
    return result;
}

} // namespace rich_text_inline
