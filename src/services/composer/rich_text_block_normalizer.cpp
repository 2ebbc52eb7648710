/*
 * Parses an HTML fragment and rebuilds it as a list of normalized block nodes, and reads a poll's
 * settings from JSON text. normalize repairs characters, hands the top-level children to
 * normalizeBlockNodes, and then trims empty paragraphs left beside embeds. normalizeBlockNodes
 * collects neighbouring inline nodes in a run, turns the run into a paragraph when a block
 * interrupts it, and sends other blocks to normalizeBlockElement, which recurses into it for
 * containers. List items have a similar walk of their own, and a per-thread depth counter tells
 * nested code that it is inside one. The steps aim at a tree whose written HTML reads back as the
 * same tree.
 */
#include "services/composer/rich_text_block_normalizer.h"

#include "services/composer/composer_media_source.h"
#include "services/composer/rich_text_inline_normalizer.h"
#include "utils/html/html_node.h"
#include "utils/html/html_parser.h"
#include "utils/html/html_read_replacements.h"
#include "utils/json.h"
#include "utils/text_rules.h"

#include <QMap>

#include <cmath>
#include <limits>

namespace rich_text_block_normalizer {

namespace {

using namespace rich_text_inline;
using Attributes = ComposerNormalizedRichTextElementNode::Attributes;
using Nodes = QList<const HtmlNode*>;
using Alignment = std::optional<QString>;

ComposerNormalizedNodePtr element(const QString& tag, Attributes attributes = {},
                                  ComposerNormalizedNodeList children = {})
{
    return std::make_shared<ComposerNormalizedRichTextElementNode>(tag, std::move(attributes),
                                                                   std::move(children));
}

// The kind check is what makes the static_cast valid. A null pointer and a text, dice or vote node
// all give nullptr, so callers test the result before use.
const ComposerNormalizedRichTextElementNode* asElement(const ComposerNormalizedNodePtr& node)
{
    return node && node->kind() == ComposerNormalizedRichTextNode::Kind::Element
               ? static_cast<const ComposerNormalizedRichTextElementNode*>(node.get())
               : nullptr;
}

bool isElementNode(const ComposerNormalizedNodePtr& node, QStringView tag)
{
    const auto* e = asElement(node);
    return e && e->tagName() == tag;
}

bool isCardLinkAnchor(const ComposerNormalizedNodePtr& node)
{
    const auto* e = asElement(node);
    return e && e->tagName() == u"a" && e->attribute(u"data-vizu-node") == u"cardLink";
}

// The pointers are borrowed from the parsed tree and are good only while that tree lives.
Nodes childrenOf(const HtmlNode& node)
{
    Nodes children;
    children.reserve(node.childCount());
    for (const auto& child : node.children()) {
        children.append(child.get());
    }
    return children;
}

bool isBlankText(const HtmlNode& node)
{
    return node.isText() && text::trimmed(node.data()).isEmpty();
}

// An empty list counts as empty. An element other than br counts as content, even when it has no
// children itself.
bool isSemanticallyEmptyInlineChildren(const ComposerNormalizedNodeList& nodes)
{
    for (const auto& node : nodes) {
        if (node->kind() == ComposerNormalizedRichTextNode::Kind::Text) {
            if (!text::trimmed(static_cast<const ComposerNormalizedRichTextTextNode&>(*node).text())
                     .isEmpty()) {
                return false;
            }
        } else if (!isElementNode(node, u"br")) {
            return false;
        }
    }
    return true;
}

// A paragraph holding one anchor and nothing else.
bool isLinkParagraph(const ComposerNormalizedNodePtr& node)
{
    const auto* e = asElement(node);
    return e && e->tagName() == u"p" && e->children().size() == 1 &&
           isElementNode(e->children().front(), u"a");
}

// Attributes are not looked at, so an empty paragraph that carries an alignment is still empty
// here.
bool isEmptyParagraph(const ComposerNormalizedNodePtr& node)
{
    const auto* e = asElement(node);
    return e && e->tagName() == u"p" && isSemanticallyEmptyInlineChildren(e->children());
}

// start and end map to left and right without regard to text direction. An unknown value gives
// nullopt, which callers read as no alignment.
Alignment normalizeAlignmentValue(const QString& value)
{
    const QString key = text::trimmed(value).toLower();
    if (key == u"left" || key == u"center" || key == u"right" || key == u"justify") {
        return key;
    }
    if (key == u"start") {
        return QStringLiteral("left");
    }
    if (key == u"end") {
        return QStringLiteral("right");
    }
    return std::nullopt;
}

// Looks at the text-align style, then data-value, then the class names. A non-blank text-align
// ends the search even when its value is unknown, while an unknown data-value lets the class names
// decide.
Alignment extractAlignment(const HtmlNode& node)
{
    const auto declarations = styleDeclarations(node);
    const auto it = declarations.constFind(QStringLiteral("text-align"));
    if (it != declarations.constEnd() && !text::trimmed(*it).isEmpty()) {
        return normalizeAlignmentValue(*it);
    }
    const QString dataValue = node.attribute(u"data-value");
    if (!text::trimmed(dataValue).isEmpty()) {
        if (auto alignment = normalizeAlignmentValue(dataValue)) {
            return alignment;
        }
    }
    static const std::array<std::pair<QStringView, QStringView>, 4> kClasses{{
        {u"align-left", u"left"},
        {u"align-center", u"center"},
        {u"align-right", u"right"},
        {u"align-justify", u"justify"},
    }};
    for (const QString& className : node.classes()) {
        const QString key = text::trimmed(className).toLower();
        for (const auto& [suffix, alignment] : kClasses) {
            // Matching the end of the name accepts prefixed classes: "ql-align-center" gives
            // center.
            if (key.endsWith(suffix)) {
                return alignment.toString();
            }
        }
    }
    return std::nullopt;
}

// An alignment on the node itself overrides the one passed down from its container.
Alignment ownOr(const HtmlNode& node, const Alignment& inherited)
{
    auto own = extractAlignment(node);
    return own ? own : inherited;
}

bool isSpanOrDiv(const HtmlNode& node)
{
    return node.isElement(u"span") || node.isElement(u"div");
}

// A span or div with an alignment counts only when it has direct block children; its alignment is
// then handed to those children when it is unwrapped.
bool isAlignmentWrapperNode(const HtmlNode& node)
{
    if (!isSpanOrDiv(node) || !hasDirectBlockChildren(node)) {
        return false;
    }
    const auto alignment = extractAlignment(node);
    return alignment && !alignment->isEmpty();
}

// Image, video and dice nodes may be a span or div as well, but they are written as one node, so
// they must not be unwrapped into their children.
bool isGenericBlockWrapperNode(const HtmlNode& node)
{
    return isSpanOrDiv(node) && !isImageNode(node) && !isVideoNode(node) && !isDiceNode(node) &&
           hasDirectBlockChildren(node);
}

// The two tags are marked by different attributes: a div by data-vizu-node, a span by data-type.
bool isVoteNode(const HtmlNode& node)
{
    return (node.isElement(u"div") &&
            text::trimmed(node.attribute(u"data-vizu-node")) == u"vote") ||
           (node.isElement(u"span") && text::trimmed(node.attribute(u"data-type")) == u"vote");
}

// Only direct children are checked; a block nested inside an inline child does not make this true.
bool paragraphContainsBlockChildren(const HtmlNode& node)
{
    for (const auto& child : node.children()) {
        if (child->isElement() && (isImageNode(*child) || isVideoNode(*child) ||
                                   isDiceNode(*child) || isBlockLikeNode(*child))) {
            return true;
        }
    }
    return false;
}

// A paragraph made from a run of inline content between blocks drops the blanks it starts
// with (trimLeadingBlanks): its post HTML is read back without them, so a second save would
// differ from the first.
ComposerNormalizedNodePtr buildParagraphFromInlineNodes(const Nodes& nodes, bool keepEmpty,
                                                        const QString& tagName,
                                                        const Alignment& alignment,
                                                        bool trimLeadingBlanks = false)
{
    ComposerNormalizedNodeList inlineNodes = normalizeInlineNodes(nodes, trimLeadingBlanks);
    // There are two kinds of empty. No inline nodes at all gives null unless keepEmpty is set,
    // while blanks or br elements alone still give a paragraph, whose children are cleared below
    // so that empty paragraphs share one form.
    if (inlineNodes.isEmpty() && !keepEmpty) {
        return nullptr;
    }
    Attributes attributes;
    if (alignment && !alignment->isEmpty()) {
        attributes.append({QStringLiteral("style"), QStringLiteral("text-align: ") + *alignment});
    }
    if (isSemanticallyEmptyInlineChildren(inlineNodes)) {
        inlineNodes.clear();
    }
    return element(tagName, std::move(attributes), std::move(inlineNodes));
}

// The first descendant with the tag decides, even if it lacks the attribute; returning false ends
// the walk there.
QString firstDescendantAttribute(const HtmlNode& node, QStringView tag, QStringView name,
                                 bool* found = nullptr)
{
    QString value;
    bool seen = false;
    node.forEachDescendant([&](const HtmlNode& descendant) {
        if (descendant.isElement(tag)) {
            seen = descendant.hasAttribute(name);
            value = descendant.attribute(name);
            return false;
        }
        return true;
    });
    if (found) {
        *found = seen;
    }
    return value;
}

ComposerNormalizedNodePtr normalizeImageElement(const HtmlNode& node)
{
    const QString source =
        text::trimmed(node.isElement(u"img") ? node.attribute(u"src")
                                             : firstDescendantAttribute(node, u"img", u"src"));
    // Null tells the caller to leave the image out. The result is otherwise the same shape for a
    // bare img and for a wrapper around one: a marked div holding an img with src alone.
    if (source.isEmpty() || !isPublishableMediaSource(source, true)) {
        return nullptr;
    }
    return element(QStringLiteral("div"),
                   {{QStringLiteral("data-vizu-node"), QStringLiteral("image")}},
                   {element(QStringLiteral("img"), {{QStringLiteral("src"), source}})});
}

ComposerNormalizedNodePtr normalizeVideoElement(const HtmlNode& node)
{
    // The node may be the video itself or a wrapper around it; a wrapper without a video inside
    // gives null.
    const HtmlNode* video = node.isElement(u"video") ? &node : nullptr;
    if (!video) {
        node.forEachDescendant([&video](const HtmlNode& descendant) {
            if (descendant.isElement(u"video")) {
                video = &descendant;
                return false;
            }
            return true;
        });
    }
    if (!video) {
        return nullptr;
    }
    QString address;
    // Presence decides, not content: an empty src is still chosen over data-origin, and the video
    // is then dropped because its address is empty.
    if (video->hasAttribute(u"src")) {
        address = video->attribute(u"src");
    } else if (video->hasAttribute(u"data-origin")) {
        address = video->attribute(u"data-origin");
    } else {
        address = firstDescendantAttribute(*video, u"source", u"src");
    }
    address = text::trimmed(address);
    if (address.isEmpty() || !isPublishableMediaSource(address, false)) {
        return nullptr;
    }
    QString poster =
        text::trimmed(video->hasAttribute(u"poster") ? video->attribute(u"poster")
                                                     : video->attribute(u"data-cover"));
    // A refused poster costs only the poster, whereas a refused address above drops the whole
    // video.
    if (!isPublishableMediaSource(poster, true)) {
        poster.clear();
    }
    Attributes attributes{{QStringLiteral("src"), address},
                          {QStringLiteral("controls"), video->attribute(u"controls")}};
    if (!poster.isEmpty()) {
        attributes.append({QStringLiteral("poster"), poster});
    }
    attributes.append({QStringLiteral("data-vizu-node"), QStringLiteral("video")});
    return element(QStringLiteral("video"), std::move(attributes));
}

// A dice node, or the element's own HTML as text when it cannot be read. The text stands in a
// paragraph so that reading the post again gives the same blocks.
ComposerNormalizedNodePtr normalizeDiceElement(const HtmlNode& node)
{
    QMap<QString, QString> attributes;
    for (const auto& attribute : node.attributes()) {
        attributes.insert(attribute.name, attribute.value);
    }
    // Success moves the parsed data into the node. Failure keeps the markup visible as text
    // instead of dropping it, unlike images and videos.
    if (auto dice = PelorandDiceEmbedData::tryFromProtocolAttributes(attributes)) {
        return std::make_shared<ComposerNormalizedDiceNode>(std::move(*dice));
    }
    return element(QStringLiteral("p"), {},
                   {std::make_shared<ComposerNormalizedRichTextTextNode>(node.outerHtml())});
}

ComposerNormalizedNodePtr normalizeVoteElement(const HtmlNode& node)
{
    bool ok = false;
    // Parsing into a 64-bit value lets the range be checked before the cast to int: "3000000000"
    // parses, exceeds 2147483647 and gives null, as do "0", "-3" and "abc".
    const qlonglong id = text::trimmed(node.attribute(u"data-vote-id")).toLongLong(&ok);
    if (!ok || id <= 0 || id > std::numeric_limits<int>::max()) {
        return nullptr;
    }
    // Unreadable poll data does not drop the poll: the parser answers defaults, and the node keeps
    // its id.
    const VoteData data = parseVoteDataVizuData(node.attribute(u"data-vizu-data"));
    return std::make_shared<ComposerNormalizedVoteNode>(int(id), data.title, data.limit, data.type,
                                                        data.choices);
}

ComposerNormalizedNodePtr buildHrNode()
{
    return element(QStringLiteral("hr"),
                   {{QStringLiteral("data-vizu-node"), QStringLiteral("hr")}});
}

// Declared ahead because the two call each other, and the details and list functions below call
// them as well.
ComposerNormalizedNodeList normalizeBlockNodes(const Nodes& nodes, const Alignment& inherited);
ComposerNormalizedNodeList normalizeBlockElement(const HtmlNode& node, const Alignment& inherited);

// The result starts with one summary and has at least one block after it, whatever the input held.
// The first summary is used wherever it stands among the children, and later ones are dropped with
// their content.
ComposerNormalizedNodePtr normalizeDetailsElement(const HtmlNode& node)
{
    Attributes attributes;
    if (node.hasAttribute(u"open")) {
        attributes.append({QStringLiteral("open"), QString()});
    }
    const HtmlNode* summary = nullptr;
    Nodes body;
    for (const auto& child : node.children()) {
        if (child->isElement(u"summary")) {
            if (!summary) {
                summary = child.get();
            }
            continue;
        }
        body.append(child.get());
    }
    ComposerNormalizedNodeList children{element(QStringLiteral("summary"), {},
                                                summary ? normalizeInlineNodes(childrenOf(*summary))
                                                        : ComposerNormalizedNodeList())};
    // Alignment from outside is not passed into the body, so its blocks start without one.
    ComposerNormalizedNodeList blocks = normalizeBlockNodes(body, std::nullopt);
    if (blocks.isEmpty()) {
        blocks.append(element(QStringLiteral("p")));
    }
    children.append(blocks);
    return element(QStringLiteral("details"), std::move(attributes), std::move(children));
}

ComposerNormalizedNodeList normalizeListElement(const HtmlNode& node, const QString& tag);
ComposerNormalizedNodeList paragraphBlocks(const ComposerNormalizedNodePtr& paragraph);

// How many list items are being normalized on this thread. An item met inside an item, at any
// depth short of a list of its own, cannot be written as one: the post HTML would read it back
// as a sibling. Its blocks join the outer item instead.
thread_local int t_listItemDepth = 0;

// Ties the depth count to a scope so that it falls again on each way out, exceptions included.
// Copying is deleted because a copy would lower the count without having raised it.
struct ListItemScope {
    ListItemScope() { ++t_listItemDepth; }
    ~ListItemScope() { --t_listItemDepth; }
    ListItemScope(const ListItemScope&) = delete;
    ListItemScope& operator=(const ListItemScope&) = delete;
};

// Walks the children much as normalizeBlockNodes does, but takes no inherited alignment, keeps a
// nested list as a block of the item, and leaves anchors that are no links in the text run.
ComposerNormalizedNodePtr normalizeListItemElement(const HtmlNode& node)
{
    // Raised before the children are visited, so that an li or a plain link met deeper down sees
    // that it is inside an item.
    const ListItemScope scope;
    ComposerNormalizedNodeList blocks;
    Nodes run;
    const auto flush = [&](bool keepEmpty) {
        // The restore reads an item's paragraph beside a link paragraph as one line with it;
        // any other paragraph of an item starts a line.
        const bool startsLine = blocks.isEmpty() || !isLinkParagraph(blocks.back());
        auto paragraph = buildParagraphFromInlineNodes(run, keepEmpty, QStringLiteral("p"),
                                                       std::nullopt, startsLine);
        // A paragraph that continues a link's line with blanks alone (an anchor that is no link
        // holding a blank) adds nothing to the line, and its post HTML reads back as nothing.
        if (paragraph && (startsLine || !asElement(paragraph)->children().isEmpty())) {
            blocks.append(paragraphBlocks(paragraph));
        }
        run.clear();
    };
    const auto append = [&blocks](const ComposerNormalizedNodePtr& block) {
        if (block) {
            blocks.append(block);
        }
    };
    for (const auto& childPointer : node.children()) {
        const HtmlNode& child = *childPointer;
        if (isBlankText(child)) {
            continue;
        }
        if (!child.isElement()) {
            run.append(&child);
            continue;
        }
        if (isImageNode(child)) {
            // The run collected so far is written before the block, here and in the branches
            // below; otherwise text standing before a block would end up after it.
            flush(false);
            append(normalizeImageElement(child));
        } else if (isVideoNode(child)) {
            flush(false);
            append(normalizeVideoElement(child));
        } else if (isDiceNode(child)) {
            flush(false);
            append(normalizeDiceElement(child));
        } else if (isVoteNode(child)) {
            // A poll reached through a wrapper stays in the item, so one met directly stays too:
            // the post HTML then reads back as it was written.
            flush(false);
            append(normalizeVoteElement(child));
        } else if (child.isElement(u"ol") || child.isElement(u"ul")) {
            flush(false);
            blocks.append(normalizeListElement(child, child.tagName()));
        } else if (isAlignmentWrapperNode(child) || isGenericBlockWrapperNode(child)) {
            // The wrapper itself disappears and its blocks join the item. Only the wrapper's own
            // alignment is passed on, as the item has none to give.
            flush(false);
            blocks.append(normalizeBlockNodes(childrenOf(child), extractAlignment(child)));
        } else if (!isBlockLikeNode(child) && (!child.isElement(u"a") || !extractLinkMark(child))) {
            // An anchor that is no link (a refused or blank address) is the item's text.
            run.append(&child);
        } else {
            flush(false);
            blocks.append(normalizeBlockElement(child, std::nullopt));
        }
    }
    // keepEmpty is true only if no block was written yet, so an item without content still holds
    // one empty paragraph. normalizeBlockElement may take the children of the result, and this
    // gives it at least one.
    flush(blocks.isEmpty());
    return element(QStringLiteral("li"), {}, std::move(blocks));
}

ComposerNormalizedNodeList normalizeListElement(const HtmlNode& node, const QString& tag)
{
    ComposerNormalizedNodeList items;
    // Only direct li children are taken; text or other elements placed straight in the list are
    // not carried over.
    for (const auto& child : node.children()) {
        if (child->isElement(u"li")) {
            items.append(normalizeListItemElement(*child));
        }
    }
    Attributes attributes{{QStringLiteral("data-vizu-node"), tag}};
    if (tag == u"ol") {
        const QString start = text::trimmed(node.attribute(u"start"));
        // A start of 1 is the HTML default, so it is left out and lists with and without it come
        // out alike.
        if (!start.isEmpty() && start != u"1") {
            attributes.append({QStringLiteral("start"), start});
        }
    }
    return {element(tag, std::move(attributes), std::move(items))};
}

// nullopt means that the anchor gives no link or has no content. normalizeBlockElement then treats
// its children as ordinary content.
std::optional<ComposerNormalizedNodeList> normalizeStandaloneAnchorElement(const HtmlNode& node)
{
    const auto link = extractLinkMark(node);
    if (!link) {
        return std::nullopt;
    }
    // A card link stays a bare anchor among the blocks, which is the form isCardLinkAnchor looks
    // for when paragraphs are trimmed later.
    if (link->type == ComposerLinkNodeType::cardLink) {
        ComposerNormalizedNodeList children = normalizeInlineNodes(childrenOf(node));
        if (children.isEmpty()) {
            return std::nullopt;
        }
        return ComposerNormalizedNodeList{
            element(QStringLiteral("a"), link->toHtmlAttributes(), std::move(children))};
    }
    // A plain link is written as paragraph content in the canonical inline order (the link
    // outermost around each run of equal marks), which is how the paragraph reads back.
    // Outside a list item the link's paragraph is a line of its own, read back without the
    // blanks it starts with; in an item it continues the line of the text before it.
    ComposerNormalizedNodeList content = normalizeInlineNodes({&node}, t_listItemDepth == 0);
    if (content.isEmpty()) {
        return std::nullopt;
    }
    return ComposerNormalizedNodeList{element(QStringLiteral("p"), {}, std::move(content))};
}

// Splits at br elements and succeeds only when each line holds exactly one anchor. Anchor, br,
// anchor gives two blocks; anchor, br gives nullopt, because its second line is empty.
std::optional<ComposerNormalizedNodeList>
splitAnchorOnlyParagraph(const ComposerNormalizedRichTextElementNode& paragraph)
{
    QList<ComposerNormalizedNodeList> lines{{}};
    for (const auto& child : paragraph.children()) {
        if (isElementNode(child, u"br")) {
            lines.append(ComposerNormalizedNodeList());
        } else {
            lines.back().append(child);
        }
    }
    if (lines.size() < 2) {
        return std::nullopt;
    }
    ComposerNormalizedNodeList blocks;
    for (const auto& line : lines) {
        ComposerNormalizedNodePtr anchor;
        int count = 0;
        for (const auto& node : line) {
            // Blank text around an anchor is not counted and does not reach the split blocks.
            if (node->kind() == ComposerNormalizedRichTextNode::Kind::Text &&
                text::trimmed(static_cast<const ComposerNormalizedRichTextTextNode&>(*node).text())
                    .isEmpty()) {
                continue;
            }
            anchor = node;
            ++count;
        }
        // One unsuitable line rejects the split as a whole, so blocks built for earlier lines are
        // discarded and the paragraph stays as it was.
        if (count != 1 || !isElementNode(anchor, u"a")) {
            return std::nullopt;
        }
        blocks.append(isCardLinkAnchor(anchor) ? anchor
                                               : element(QStringLiteral("p"), {}, {anchor}));
    }
    return blocks;
}

// A paragraph without alignment that holds only anchors on lines of their own becomes one block
// per line, and one that holds only a card link becomes the bare anchor. Paragraphs built from
// inline runs take the same rule as written ones, because their post HTML reads back as a
// written paragraph.
ComposerNormalizedNodeList paragraphBlocks(const ComposerNormalizedNodePtr& paragraph)
{
    const auto* p = asElement(paragraph);
    // The split blocks are built without the paragraph's attributes, so an aligned paragraph stays
    // whole to keep its alignment.
    if (p && p->attributes().isEmpty()) {
        if (auto split = splitAnchorOnlyParagraph(*p)) {
            return *split;
        }
        if (p->children().size() == 1 && isCardLinkAnchor(p->children().front())) {
            return {p->children().front()};
        }
    }
    return {paragraph};
}

ComposerNormalizedNodeList normalizeParagraphElement(const HtmlNode& node,
                                                     const Alignment& inherited)
{
    const Alignment alignment = ownOr(node, inherited);
    // A paragraph cannot hold blocks in the result, so it is dissolved: its children become blocks
    // of their own, and its alignment passes down to them.
    if (paragraphContainsBlockChildren(node)) {
        return normalizeBlockNodes(childrenOf(node), alignment);
    }
    // keepEmpty is true, so an empty paragraph that was written in the source survives, unlike an
    // empty run between blocks. That also means the paragraph passed on is never null.
    return paragraphBlocks(
        buildParagraphFromInlineNodes(childrenOf(node), true, QStringLiteral("p"), alignment));
}

// Chooses a builder by tag name. The result is a list because one element can give no blocks, as
// with a refused video, or several, as with a container. Tags without a branch are dropped and
// their children normalized in their place.
ComposerNormalizedNodeList normalizeBlockElement(const HtmlNode& node, const Alignment& inherited)
{
    const QString& tag = node.tagName();
    if (tag.isEmpty()) {
        return {};
    }
    if (tag == u"p") {
        return normalizeParagraphElement(node, inherited);
    }
    // The length test comes first so that at(1) exists. "hr" has the same length and first letter
    // but fails the digit range, and reaches its own branch below.
    if (tag.size() == 2 && tag.at(0) == QLatin1Char('h') && tag.at(1) >= QLatin1Char('1') &&
        tag.at(1) <= QLatin1Char('6')) {
        // Headings keep their tag and stay even when empty; they do not pass through
        // paragraphBlocks, so links in them are not split into blocks.
        return {buildParagraphFromInlineNodes(childrenOf(node), true, tag, ownOr(node, inherited))};
    }
    if (tag == u"ol" || tag == u"ul") {
        return normalizeListElement(node, tag);
    }
    if (tag == u"hr") {
        return {buildHrNode()};
    }
    if (tag == u"details") {
        return {normalizeDetailsElement(node)};
    }
    if (tag == u"video") {
        auto video = normalizeVideoElement(node);
        return video ? ComposerNormalizedNodeList{video} : ComposerNormalizedNodeList();
    }
    if (tag == u"dice") {
        return {normalizeDiceElement(node)};
    }
    if (tag == u"div" || tag == u"span") {
        if (isVoteNode(node)) {
            auto vote = normalizeVoteElement(node);
            return vote ? ComposerNormalizedNodeList{vote} : ComposerNormalizedNodeList();
        }
        return normalizeBlockNodes(childrenOf(node), inherited);
    }
    if (tag == u"a") {
        // An anchor that cannot stand as a link loses its tag only, and its children are kept.
        if (auto anchor = normalizeStandaloneAnchorElement(node)) {
            return *anchor;
        }
        return normalizeBlockNodes(childrenOf(node), inherited);
    }
    if (tag == u"li") {
        // Handles an li reached through other markup within an item, whose blocks are merged into
        // the outer one. Items of a nested list come through normalizeListElement directly and
        // remain li elements.
        if (t_listItemDepth > 0) {
            // The cast holds because normalizeListItemElement returns an li element on its only
            // way out.
            const auto item = std::static_pointer_cast<const ComposerNormalizedRichTextElementNode>(
                normalizeListItemElement(node));
            return item->children();
        }
        return {normalizeListItemElement(node)};
    }
    return normalizeBlockNodes(childrenOf(node), inherited);
}

// Text, em, hr, text gives a paragraph, the hr and a second paragraph. The order of the checks
// matters: a poll div with block children also passes the wrapper tests, so it must be recognised
// before them or it would be unwrapped.
ComposerNormalizedNodeList normalizeBlockNodes(const Nodes& nodes, const Alignment& inherited)
{
    ComposerNormalizedNodeList blocks;
    Nodes run;
    const auto flush = [&] {
        // Called before each block, often with nothing collected; keepEmpty is false so that an
        // empty run adds no paragraph. The inherited alignment goes onto the paragraph made from
        // the run.
        if (auto paragraph =
                buildParagraphFromInlineNodes(run, false, QStringLiteral("p"), inherited, true)) {
            blocks.append(paragraphBlocks(paragraph));
        }
        run.clear();
    };
    const auto append = [&blocks](const ComposerNormalizedNodePtr& block) {
        if (block) {
            blocks.append(block);
        }
    };
    for (const HtmlNode* node : nodes) {
        if (isBlankText(*node)) {
            continue;
        }
        if (!node->isElement()) {
            run.append(node);
            continue;
        }
        if (isImageNode(*node)) {
            flush();
            append(normalizeImageElement(*node));
        } else if (isVideoNode(*node)) {
            flush();
            append(normalizeVideoElement(*node));
        } else if (isDiceNode(*node)) {
            flush();
            append(normalizeDiceElement(*node));
        } else if (isVoteNode(*node)) {
            flush();
            append(normalizeVoteElement(*node));
        } else if (isAlignmentWrapperNode(*node)) {
            flush();
            // The wrapper's own alignment replaces the inherited one. isAlignmentWrapperNode has
            // already established that there is one, while the generic wrapper below passes the
            // inherited value on.
            blocks.append(normalizeBlockNodes(childrenOf(*node), extractAlignment(*node)));
        } else if (isGenericBlockWrapperNode(*node)) {
            flush();
            blocks.append(normalizeBlockNodes(childrenOf(*node), inherited));
        } else if (isBlockLikeNode(*node) || node->isElement(u"a")) {
            // Anchors interrupt the run here whether or not they are usable links, which differs
            // from list items. normalizeBlockElement sorts out the two cases.
            flush();
            blocks.append(normalizeBlockElement(*node, inherited));
        } else {
            run.append(node);
        }
    }
    // Inline content after the last block has nothing behind it to trigger a flush, so it is
    // written here.
    flush();
    return blocks;
}

// Drops empty paragraphs that follow a card link, except one that ends the document, which is left
// to the next function. Card link, empty paragraph, text paragraph becomes card link, text
// paragraph.
ComposerNormalizedNodeList
trimArtifactParagraphAfterCardLinkEmbeds(const ComposerNormalizedNodeList& blocks)
{
    if (blocks.size() < 2) {
        return blocks;
    }
    ComposerNormalizedNodeList kept;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        // Comparing with the last kept block, not the previous input block, removes a whole row of
        // empty paragraphs after one card link.
        if (i + 1 < blocks.size() && isEmptyParagraph(blocks[i]) && !kept.isEmpty() &&
            isCardLinkAnchor(kept.back())) {
            continue;
        }
        kept.append(blocks[i]);
    }
    return kept;
}

// Removes one empty paragraph at the end when a dice, an hr or a card link stands before it. After
// other blocks, such as images, videos and polls, it stays.
ComposerNormalizedNodeList
trimTrailingArtifactParagraphAfterTerminalEmbed(ComposerNormalizedNodeList blocks)
{
    // Guards the index size - 2 below, and keeps a document that is a single empty paragraph.
    if (blocks.size() < 2) {
        return blocks;
    }
    const auto& beforeLast = blocks[blocks.size() - 2];
    if ((beforeLast->kind() == ComposerNormalizedRichTextNode::Kind::Dice ||
         isElementNode(beforeLast, u"hr") || isCardLinkAnchor(beforeLast)) &&
        isEmptyParagraph(blocks.back())) {
        blocks.removeLast();
    }
    return blocks;
}

// A character reference can give a character that the parser reads as U+FFFD when it stands in
// the text itself. Such characters become U+FFFD in texts and attribute values before anything
// is read, so the post HTML written from the tree reads back as the same tree.
void replaceCharactersReadAsReplacement(HtmlNode& root)
{
    root.forEachDescendant([](HtmlNode& node) {
        if (node.isElement()) {
            // A copy of the list, because setAttribute changes the node's own attributes while
            // this loop runs.
            const QList<HtmlNode::Attribute> attributes = node.attributes();
            for (const auto& attribute : attributes) {
                QString value = withParserReplacements(attribute.value);
                // Sharing one buffer is taken as the sign of an unchanged string, so values are
                // written back only when the replacement made a new one.
                if (!value.isSharedWith(attribute.value)) {
                    node.setAttribute(attribute.name, value);
                }
            }
        } else {
            QString data = withParserReplacements(node.data());
            if (!data.isSharedWith(node.data())) {
                node.setData(data);
            }
        }
        return true;
    });
}

} // namespace

// Unusable input gives the default data and no error. A single bad choice is skipped alone, but a
// limit of the wrong type rejects everything.
VoteData parseVoteDataVizuData(const QString& value)
{
    const VoteData defaults;
    const QString trimmed = text::trimmed(value);
    // Each UTF-16 unit needs at least one byte in UTF-8, so this first test turns down oversized
    // text before the conversion. The second test is still needed, since non-ASCII text can take
    // more bytes than units.
    if (trimmed.isEmpty() || trimmed.size() > kMaxVoteDataBytes) {
        return defaults;
    }
    const QByteArray utf8 = trimmed.toUtf8();
    if (utf8.size() > kMaxVoteDataBytes) {
        return defaults;
    }
    const Json data = json::tryParse(utf8);
    if (data.is_discarded() || !data.is_object()) {
        return defaults;
    }
    VoteData vote;
    const Json& choices = json::member(data, "choices");
    if (choices.is_array()) {
        for (const Json& choice : choices) {
            // Null is handled apart so that it counts as blank and is skipped. Other values are
            // taken in text form, and order and duplicates are kept.
            const QString text =
                choice.is_null() ? QString() : text::trimmed(json::textForm(choice));
            if (!text.isEmpty()) {
                vote.choices.append(text);
            }
        }
    }
    const Json& limit = json::member(data, "limit");
    if (limit.is_number()) {
        // The limit is bounded before the cast, as converting an out-of-range double to int is
        // undefined. 2.9 gives 2, 0 and -5 give 1, and 1e12 gives 2147483647.
        const double truncated = std::trunc(limit.get<double>());
        const double bounded = std::min<double>(truncated, double(std::numeric_limits<int>::max()));
        vote.limit = bounded < 1 ? 1 : int(bounded);
    } else if (!limit.is_null()) {
        // Choices already read into vote are discarded here, because the untouched defaults are
        // returned. A null limit does not come this way and keeps the default limit.
        return defaults;
    }
    const Json& type = json::member(data, "type");
    if (!type.is_null()) {
        const QString typeText = text::trimmed(json::textForm(type));
        // A blank type keeps the default, whereas a blank title below replaces the default with an
        // empty string.
        if (!typeText.isEmpty()) {
            vote.type = typeText;
        }
    }
    const Json& title = json::member(data, "title");
    if (!title.is_null()) {
        vote.title = text::trimmed(json::textForm(title));
    }
    return vote;
}

ComposerNormalizedRichTextDocument normalize(const QString& html)
{
    if (text::trimmed(html).isEmpty()) {
        return ComposerNormalizedRichTextDocument::empty();
    }
    const auto root = parseHtmlFragment(html);
    // Must run before the blocks are built, since they take their texts and attribute values from
    // this tree. root also has to stay alive through the next call, which works on plain pointers
    // into it.
    replaceCharactersReadAsReplacement(*root);
    ComposerNormalizedNodeList blocks = normalizeBlockNodes(childrenOf(*root), std::nullopt);
    // The order of the two trims matters. For a card link and two empty paragraphs, this one drops
    // the first and the next one drops the last, leaving the link alone. The other way round, the
    // end trim would see an empty paragraph before the last one and remove nothing, and one empty
    // paragraph would remain.
    blocks = trimArtifactParagraphAfterCardLinkEmbeds(blocks);
    blocks = trimTrailingArtifactParagraphAfterTerminalEmbed(std::move(blocks));
    return ComposerNormalizedRichTextDocument(std::move(blocks));
}

} // namespace rich_text_block_normalizer
