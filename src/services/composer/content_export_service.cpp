/*
 * Writes a normalized document tree as the HTML of a post. Two paths call into each other: blocks
 * are exported one by one and joined with a separator, while inline content is first gathered as
 * fragments, so that equal neighbouring spans can merge before they become text. A block without
 * output leaves no separator behind. Text is escaped when it becomes a fragment or a paragraph and
 * attribute values when their tag is written, so the helpers that look up sources, styles and
 * names pass plain values.
 */
#include "services/composer/content_export_service.h"

#include "services/composer/style_declarations.h"

#include "utils/html/html_escape.h"
#include "utils/text_rules.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Options = ContentExportService::Options;
using ElementNode = ComposerNormalizedRichTextElementNode;
using Attributes = ElementNode::Attributes;
using Kind = ComposerNormalizedRichTextNode::Kind;

// Both heading constants begin with a space because heading() puts them straight after the tag
// name. They bypass appendElement, so their quotes are written out here.
const QString kHeadingOneAttributes =
    QStringLiteral(" class=\"slate-h1\" style=\"font-weight:bolder;margin-top:28px;margin-bottom:0;"
                   "font-size:20px\"");
const QString kHeadingTwoAttributes =
    QStringLiteral(" class=\"slate-h2\" style=\"font-weight:bold;margin-top:20px;margin-bottom:0;"
                   "font-size:18px\"");
const QString kDivider = QStringLiteral(
    "<div class=\"slate-divider slate-hr\"><hr style=\"background-color:#D9D9D9;height:1px;"
    "border:none\" /></div>");

// Answers null for text, dice and poll nodes, so callers test the result before they read a tag
// name. The cast relies on kind() agreeing with the node's class.
const ElementNode* asElement(const ComposerNormalizedNodePtr& node)
{
    return node->kind() == Kind::Element ? static_cast<const ElementNode*>(node.get()) : nullptr;
}

// A missing attribute and a blank one both come out empty, so callers need a single test for "no
// value".
QString trimmedAttribute(const ElementNode& element, QStringView name)
{
    return text::trimmed(element.attribute(name).value_or(QString()));
}

// Two attribute lists that map the same names to the same values, in any order.
bool sameAttributeMap(const Attributes& first, const Attributes& second)
{
    if (first.size() != second.size()) {
        return false;
    }
    // The sizes are equal at this point, so finding every name of the first list in the second is
    // enough, provided no name occurs twice within a list.
    for (const auto& [name, value] : first) {
        bool found = false;
        for (const auto& [otherName, otherValue] : second) {
            if (otherName == name) {
                found = otherValue == value;
                break;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

// The declarations of a style attribute: names lower-cased, values trimmed, the last one of a
// name winning.
QHash<QString, QString> styleDeclarations(const ElementNode& element)
{
    return parseStyleDeclarations(element.attribute(u"style").value_or(QString()));
}

// Only attribute values are escaped here. The tag, the attribute names and the content go out as
// given, so the content must already be HTML. A closing tag is always written, which rules this
// out for elements such as br.
void appendElement(QString& out, QStringView tag, const Attributes& attributes, QStringView content)
{
    out += QLatin1Char('<') + tag;
    for (const auto& [name, value] : attributes) {
        out += QLatin1Char(' ') + name + QLatin1StringView("=\"") + htmlEscape::attribute(value) +
               QLatin1Char('"');
    }
    out += QLatin1Char('>') + content + QLatin1StringView("</") + tag + QLatin1Char('>');
}

// One piece of inline output: escaped HTML without a tag of its own, or a span around child
// pieces. Only spans merge with their neighbours.
struct InlineFragment {
    // Decides which fields count: html for a raw piece, attributes and children for a span.
    bool isSpan = false;
    QString html;
    Attributes attributes;
    std::vector<InlineFragment> children;

    // The string is later written out unchanged, so the caller has to escape it first.
    static InlineFragment raw(QString html) { return {false, std::move(html), {}, {}}; }

    void appendHtml(QString& out) const
    {
        if (!isSpan) {
            out += html;
            return;
        }
        QString inner;
        for (const auto& child : children) {
            child.appendHtml(inner);
        }
        appendElement(out, u"span", attributes, inner);
    }
};

using Fragments = std::vector<InlineFragment>;

// Appends a fragment to an already merged list: a span with the same attributes as the last
// span takes the new span's children, merged into its own by the same rule.
void appendMerged(Fragments& list, InlineFragment fragment)
{
    // Only the last entry is compared, so a raw piece between two equal spans keeps them apart.
    // Merging also reaches downwards: a bold span around italic "a", followed by a bold span
    // around italic "b", becomes one bold span around one italic span that holds both texts.
    if (fragment.isSpan && !list.empty() && list.back().isSpan &&
        sameAttributeMap(list.back().attributes, fragment.attributes)) {
        Fragments& target = list.back().children;
        // The children go through the same function because the first of them may match the last
        // span already in the target.
        for (auto& child : fragment.children) {
            appendMerged(target, std::move(child));
        }
        return;
    }
    list.push_back(std::move(fragment));
}

QString fragmentsHtml(const Fragments& fragments)
{
    QString out;
    for (const auto& fragment : fragments) {
        fragment.appendHtml(out);
    }
    return out;
}

// Keeps nothing but a reference to the options, and its exporting methods are const, so the output
// of a node depends only on that node and the options.
class Writer {
public:
    explicit Writer(const Options& options)
        : m_options(options)
    {}

    using BlockExporter = std::function<QString(const ComposerNormalizedNodePtr&)>;

    // Paragraphs are merged before export at each level that comes through here, so list items and
    // note bodies are treated like the top level. An exporter, when given, replaces blockNode for
    // the direct nodes only.
    QString blockSequence(const ComposerNormalizedNodeList& nodes,
                          const BlockExporter& exporter = {}) const
    {
        const ComposerNormalizedNodeList merged =
            m_options.mergeAdjacentParagraphs ? mergeAdjacentParagraphs(nodes) : nodes;
        QString out;
        // An index test would not do, because leading nodes may give no HTML. With a line feed as
        // separator, the pieces empty, A, empty, B come out as A, line feed, B.
        bool first = true;
        for (const auto& node : merged) {
            const QString html = exporter ? exporter(node) : blockNode(node);
            if (html.isEmpty()) {
                continue;
            }
            if (!first) {
                out += m_options.blockSeparator;
            }
            out += html;
            first = false;
        }
        return out;
    }

    // The order of the tests matters: pictures and videos are recognised before tag names are
    // compared, because their wrapper is an ordinary div. An img or video without a source fails
    // both tests, reaches the container handling at the end and writes nothing when it has no
    // content.
    QString blockNode(const ComposerNormalizedNodePtr& node) const
    {
        switch (node->kind()) {
        case Kind::Dice:
            return static_cast<const ComposerNormalizedDiceNode&>(*node).dice().toProtocolString();
        case Kind::Vote:
            return vote(static_cast<const ComposerNormalizedVoteNode&>(*node));
        case Kind::Text: {
            const QString& value =
                static_cast<const ComposerNormalizedRichTextTextNode&>(*node).text();
            // White space between blocks would otherwise become empty paragraphs. Text with any
            // content is written untrimmed.
            if (text::trimmed(value).isEmpty()) {
                return {};
            }
            return QLatin1StringView("<p>") + htmlEscape::text(value) + QLatin1StringView("</p>");
        }
        case Kind::Element:
            break;
        }
        const auto& element = static_cast<const ElementNode&>(*node);
        if (const QString source = imageSource(element); !source.isEmpty()) {
            return QLatin1StringView("<div class=\"slate-image\" style=\"margin:0 auto\"><img "
                                     "data-origin=\"") +
                   htmlEscape::attribute(source) + QLatin1StringView("\" src=\"") +
                   htmlEscape::attribute(source) + QLatin1StringView("\" /></div>");
        }
        if (const auto video = videoData(element)) {
            QString out =
                QLatin1StringView("<div class=\"slate-video\" style=\"margin:0 auto\"><video "
                                  "data-origin=\"") +
                htmlEscape::attribute(video->source) + QLatin1Char('"');
            if (!video->poster.isEmpty()) {
                out += QLatin1StringView(" data-cover=\"") + htmlEscape::attribute(video->poster) +
                       QLatin1Char('"');
            }
            out += QLatin1StringView(" src=\"") + htmlEscape::attribute(video->source) +
                   QLatin1StringView("\"></video></div>");
            return out;
        }
        const QString& tag = element.tagName();
        if (tag == u"p") {
            return wrapWithAlignment(element, QLatin1StringView("<p>") +
                                                  inlineNodes(element.children()) +
                                                  QLatin1StringView("</p>"));
        }
        // The length is tested first so that both at() calls stay in range. The tag hr has the
        // right length but fails on its second character and is handled further down.
        if (tag.size() == 2 && tag.at(0) == u'h' && tag.at(1) >= u'1' && tag.at(1) <= u'6') {
            return heading(element);
        }
        if (tag == u"ol" || tag == u"ul") {
            return list(element);
        }
        if (tag == u"li") {
            return listItem(element);
        }
        if (tag == u"hr") {
            return kDivider;
        }
        if (tag == u"a") {
            return topLevelAnchor(element);
        }
        if (tag == u"details") {
            return details(element);
        }
        // A tag not handled above is left out and its children are written in its place, as blocks
        // if that gives anything and otherwise as one inline paragraph. A div holding just a br
        // has no block output, so it ends as a paragraph with a br in it.
        if (QString blocks = blockSequence(element.children()); !blocks.isEmpty()) {
            return blocks;
        }
        if (const QString inlineHtml = inlineNodes(element.children()); !inlineHtml.isEmpty()) {
            return QLatin1StringView("<p>") + inlineHtml + QLatin1StringView("</p>");
        }
        return {};
    }

private:
    struct VideoData {
        QString source;
        QString poster;
    };

    // Joins each run of neighbouring p elements with equal attributes into one new p, with a line
    // feed between the former paragraphs: "a" and "b" become "a", line feed, "b". Any other node,
    // even a text node of white space, ends the run. The given list and its nodes stay unchanged.
    static ComposerNormalizedNodeList
    mergeAdjacentParagraphs(const ComposerNormalizedNodeList& nodes)
    {
        ComposerNormalizedNodeList out;
        qsizetype i = 0;
        while (i < nodes.size()) {
            const ElementNode* first = asElement(nodes[i]);
            if (!first || first->tagName() != u"p") {
                out.append(nodes[i++]);
                continue;
            }
            qsizetype end = i + 1;
            while (end < nodes.size()) {
                const ElementNode* next = asElement(nodes[end]);
                if (!next || next->tagName() != u"p" ||
                    !sameAttributeMap(first->attributes(), next->attributes())) {
                    break;
                }
                ++end;
            }
            // A run of one passes on its original node, so nothing is rebuilt without need.
            if (end == i + 1) {
                out.append(nodes[i++]);
                continue;
            }
            ComposerNormalizedNodeList children;
            // One text node serves every joint of the run, which works because the export only
            // reads the tree.
            const auto lineFeed =
                std::make_shared<ComposerNormalizedRichTextTextNode>(QStringLiteral("\n"));
            for (qsizetype k = i; k < end; ++k) {
                if (k > i) {
                    children.append(lineFeed);
                }
                children.append(asElement(nodes[k])->children());
            }
            out.append(std::make_shared<ElementNode>(QStringLiteral("p"), first->attributes(),
                                                     std::move(children)));
            i = end;
        }
        return out;
    }

    // Looks only at direct children of the wrapper and takes the first img with a non-blank
    // source. An empty answer means "not a picture", and blockNode goes on with its other tests.
    static QString imageSource(const ElementNode& element)
    {
        if (element.tagName() == u"img") {
            return trimmedAttribute(element, u"src");
        }
        if (element.tagName() != u"div" ||
            trimmedAttribute(element, u"data-vizu-node") != u"image") {
            return {};
        }
        for (const auto& child : element.children()) {
            const ElementNode* image = asElement(child);
            if (image && image->tagName() == u"img") {
                if (QString source = trimmedAttribute(*image, u"src"); !source.isEmpty()) {
                    return source;
                }
            }
        }
        return {};
    }

    // The search ends at the first video child: when its source is blank the answer is none,
    // whatever follows it. The recursive call goes one level deep, since the child is itself a
    // video element.
    static std::optional<VideoData> videoData(const ElementNode& element)
    {
        if (element.tagName() == u"video") {
            const QString source = trimmedAttribute(element, u"src");
            if (source.isEmpty()) {
                return std::nullopt;
            }
            return VideoData{source, trimmedAttribute(element, u"poster")};
        }
        if (element.tagName() != u"div" ||
            trimmedAttribute(element, u"data-vizu-node") != u"video") {
            return std::nullopt;
        }
        for (const auto& child : element.children()) {
            const ElementNode* video = asElement(child);
            if (video && video->tagName() == u"video") {
                return videoData(*video);
            }
        }
        return std::nullopt;
    }

    // Puts a span around the finished HTML of a block, or returns it as it is when the style has
    // no text-align. The value "right" gets the data-type text-right and any other value
    // text-align, so "center" gives data-type text-align, data-value center and class
    // slate-align-center.
    static QString wrapWithAlignment(const ElementNode& element, const QString& html)
    {
        const QString align = styleDeclarations(element).value(QStringLiteral("text-align"));
        if (align.isEmpty()) {
            return html;
        }
        QString out;
        appendElement(
            out, u"span",
            {{QStringLiteral("data-type"),
              align == u"right" ? QStringLiteral("text-right") : QStringLiteral("text-align")},
             {QStringLiteral("data-value"), align},
             {QStringLiteral("class"), QStringLiteral("slate-align-") + align},
             {QStringLiteral("style"), QStringLiteral("text-align:") + align}},
            html);
        return out;
    }

    // Relies on blockNode having checked that the tag is h1 to h6, since the second character is
    // read as the level. Levels 3 to 6 get neither class nor style.
    QString heading(const ElementNode& element) const
    {
        const QString& tag = element.tagName();
        const int level = tag.at(1).digitValue();
        const QString presentation = level == 1   ? kHeadingOneAttributes
                                     : level == 2 ? kHeadingTwoAttributes
                                                  : QString();
        return wrapWithAlignment(element, QLatin1Char('<') + tag + presentation + QLatin1Char('>') +
                                              inlineNodes(element.children()) +
                                              QLatin1StringView("</") + tag + QLatin1Char('>'));
    }

    QString list(const ElementNode& element) const
    {
        const QString& tag = element.tagName();
        // Items are joined like other blocks, so the separator of the options also stands between
        // them. A child that is not an li is still written, as an ordinary block inside the list.
        const QString items =
            blockSequence(element.children(), [this](const ComposerNormalizedNodePtr& child) {
                const ElementNode* item = asElement(child);
                return item && item->tagName() == u"li" ? listItem(*item) : blockNode(child);
            });
        return QLatin1Char('<') + tag + QLatin1StringView(" class=\"slate-") + tag +
               QLatin1StringView("\">") + items + QLatin1StringView("</") + tag + QLatin1Char('>');
    }

    QString listItem(const ElementNode& element) const
    {
        QString body = blockSequence(element.children());
        // An item without any output still gets an empty paragraph, so it keeps its place in the
        // list.
        if (body.isEmpty()) {
            body = QStringLiteral("<p></p>");
        }
        return QLatin1StringView("<li class=\"slate-li\">") + body + QLatin1StringView("</li>");
    }

    QString details(const ElementNode& element) const
    {
        const ElementNode* summary = nullptr;
        ComposerNormalizedNodeList body;
        for (const auto& child : element.children()) {
            const ElementNode* childElement = asElement(child);
            if (childElement && childElement->tagName() == u"summary") {
                // The first summary gives the title wherever it stands among the children. Later
                // ones are left out altogether rather than moved into the body.
                if (!summary) {
                    summary = childElement;
                }
                continue;
            }
            body.append(child);
        }
        QString bodyHtml = blockSequence(body);
        if (bodyHtml.isEmpty()) {
            bodyHtml = QStringLiteral("<p></p>");
        }
        // Only the presence of the open attribute counts, so an empty value or "false" also writes
        // it. Without a summary child the summary element is still written, empty.
        return QLatin1StringView("<details") +
               (element.attribute(u"open") ? QLatin1StringView(" open") : QLatin1StringView()) +
               QLatin1StringView("><summary>") +
               (summary ? inlineNodes(summary->children()) : QString()) +
               QLatin1StringView("</summary>") + bodyHtml + QLatin1StringView("</details>");
    }

    QString topLevelAnchor(const ElementNode& element) const
    {
        const QString html = fragmentsHtml(anchor(element));
        // An anchor with an address always has its tag, so this is empty only when both the
        // address and the inline content are missing.
        if (html.isEmpty()) {
            return {};
        }
        // A card link stands as a block of its own; an ordinary link is inline content and needs a
        // paragraph around it at this level.
        if (trimmedAttribute(element, u"data-vizu-node") == u"cardLink") {
            return html;
        }
        return QLatin1StringView("<p>") + html + QLatin1StringView("</p>");
    }

    // Poll 42 becomes an empty span with data-vote-id 42 in the replySpan mode, and otherwise a
    // paragraph that reads [vote]42[/vote].
    QString vote(const ComposerNormalizedVoteNode& node) const
    {
        const QString id = QString::number(node.voteId());
        if (m_options.voteMode == VoteContentExportMode::replySpan) {
            QString out;
            appendElement(out, u"span",
                          {{QStringLiteral("data-type"), QStringLiteral("vote")},
                           {QStringLiteral("data-vote-id"), id}},
                          {});
            return out;
        }
        return QLatin1StringView("<p>[vote]") + id + QLatin1StringView("[/vote]</p>");
    }

    // Inline content.

    QString inlineNodes(const ComposerNormalizedNodeList& nodes) const
    {
        return fragmentsHtml(inlineFragments(nodes));
    }

    // A node may give several fragments or none, and all of them pass through appendMerged, so the
    // answer is already merged as that function expects. Two neighbouring strong elements "a" and
    // "b" give one bold span with both texts.
    Fragments inlineFragments(const ComposerNormalizedNodeList& nodes) const
    {
        Fragments out;
        for (const auto& node : nodes) {
            // The list returned by inlineNode lives until the loop ends, so its fragments can be
            // moved out one by one.
            for (auto& fragment : inlineNode(node)) {
                appendMerged(out, std::move(fragment));
            }
        }
        return out;
    }

    Fragments inlineNode(const ComposerNormalizedNodePtr& node) const
    {
        switch (node->kind()) {
        // Dice and polls are written only as blocks; one that stands inside a paragraph or another
        // inline context gives no output.
        case Kind::Dice:
        case Kind::Vote:
            return {};
        case Kind::Text:
            return {InlineFragment::raw(htmlEscape::text(
                static_cast<const ComposerNormalizedRichTextTextNode&>(*node).text()))};
        case Kind::Element:
            break;
        }
        const auto& element = static_cast<const ElementNode&>(*node);
        const QString& tag = element.tagName();
        if (tag == u"br") {
            return {InlineFragment::raw(QStringLiteral("<br>"))};
        }
        if (tag == u"strong") {
            return wrapMark(element, u"slate-bold", u"bold", u"font-weight:bolder");
        }
        if (tag == u"em") {
            return wrapMark(element, u"slate-italic", u"italic", u"font-style:italic");
        }
        if (tag == u"u") {
            return wrapMark(element, u"slate-underline", u"underline",
                            u"text-decoration:underline");
        }
        if (tag == u"s") {
            return wrapMark(element, u"slate-strikethrough", u"strikethrough",
                            u"text-decoration:line-through");
        }
        if (tag == u"span") {
            return styledSpan(element);
        }
        if (tag == u"a") {
            return anchor(element);
        }
        // An unknown inline tag is dropped and its content kept. Its fragments join the
        // surrounding list, so they can merge with spans on either side.
        return inlineFragments(element.children());
    }

    // A mark around nothing writes nothing. The attributes are fixed for each kind of mark, which
    // is what makes two neighbouring marks of one kind compare equal and merge.
    Fragments wrapMark(const ElementNode& element, QStringView className, QStringView dataType,
                       QStringView style) const
    {
        Fragments children = inlineFragments(element.children());
        if (children.empty()) {
            return {};
        }
        return {spanAround(std::move(children), {{QStringLiteral("data-type"), dataType.toString()},
                                                 {QStringLiteral("style"), style.toString()},
                                                 {QStringLiteral("class"), className.toString()}})};
    }

    static InlineFragment spanAround(Fragments children, Attributes attributes)
    {
        return {true, {}, std::move(attributes), std::move(children)};
    }

    // Only the background and the text colour of the style survive, each as a span of its own. The
    // background is always the inner one, whatever order the style gives, so neighbours with the
    // same colours nest alike and can merge. With neither colour the children pass through without
    // a span.
    Fragments styledSpan(const ElementNode& element) const
    {
        const auto declarations = styleDeclarations(element);
        Fragments fragments = inlineFragments(element.children());
        if (fragments.empty()) {
            return {};
        }
        if (const QString background = declarations.value(QStringLiteral("background-color"));
            !background.isEmpty()) {
            Fragments wrapped;
            wrapped.push_back(
                spanAround(std::move(fragments),
                           {{QStringLiteral("data-type"), QStringLiteral("background-color")},
                            {QStringLiteral("data-value"), background},
                            {QStringLiteral("style"),
                             QStringLiteral("background-color:") + background + QLatin1Char(';')},
                            {QStringLiteral("class"), QStringLiteral("slate-backgroundColor")},
                            {QStringLiteral("data-background-color"), background}}));
            // The list now holds just the background span, so the colour step below wraps that
            // span rather than the bare children.
            fragments = std::move(wrapped);
        }
        if (const QString color = declarations.value(QStringLiteral("color")); !color.isEmpty()) {
            Fragments wrapped;
            wrapped.push_back(spanAround(
                std::move(fragments),
                {{QStringLiteral("data-type"), QStringLiteral("color")},
                 {QStringLiteral("data-value"), color},
                 {QStringLiteral("style"), QStringLiteral("color:") + color + QLatin1Char(';')},
                 {QStringLiteral("class"), QStringLiteral("slate-fontColor")},
                 {QStringLiteral("data-color"), color}}));
            fragments = std::move(wrapped);
        }
        return fragments;
    }

    // The link comes back as a raw piece, so two equal links side by side stay two links, while
    // the spans inside each are merged. A blank address drops the tag and keeps the content.
    Fragments anchor(const ElementNode& element) const
    {
        const QString href = trimmedAttribute(element, u"href");
        if (href.isEmpty()) {
            return inlineFragments(element.children());
        }
        const auto title = element.attribute(u"title");
        // The name comes from the title whenever that attribute exists, even if it is blank, and
        // from the link's plain text otherwise.
        Attributes attributes{{QStringLiteral("data-type"),
                               trimmedAttribute(element, u"data-vizu-node") == u"cardLink"
                                   ? QStringLiteral("card-link")
                                   : QStringLiteral("link")},
                              {QStringLiteral("data-name"),
                               text::trimmed(title ? *title : plainText(element.children()))}};
        // The list order is the output order, so an optional target comes before the address.
        if (const QString target = trimmedAttribute(element, u"target"); !target.isEmpty()) {
            attributes.append({QStringLiteral("target"), target});
        }
        attributes.append({QStringLiteral("href"), href});
        QString out;
        appendElement(out, u"a", attributes, inlineNodes(element.children()));
        return {InlineFragment::raw(out)};
    }

    // The text is collected unescaped because appendElement escapes it as an attribute value;
    // escaping here too would do it twice. A br counts as a line feed, while dice and polls add
    // nothing.
    static QString plainText(const ComposerNormalizedNodeList& nodes)
    {
        QString out;
        for (const auto& node : nodes) {
            if (node->kind() == Kind::Text) {
                out += static_cast<const ComposerNormalizedRichTextTextNode&>(*node).text();
            } else if (const ElementNode* element = asElement(node)) {
                out += element->tagName() == u"br" ? QStringLiteral("\n")
                                                   : plainText(element->children());
            }
        }
        return out;
    }

    const Options& m_options;
};

} // namespace

QString ContentExportService::exportDocument(const ComposerNormalizedRichTextDocument& document,
                                             const Options& options) const
{
    // The writer lives only for this expression, so its reference to the options stays valid,
    // including the temporary Options passed by the overload below.
    return Writer(options).blockSequence(document.nodes());
}

QString
ContentExportService::exportDocument(const ComposerNormalizedRichTextDocument& document) const
{
    return exportDocument(document, Options{});
}

// The values are given by position, so they depend on the order of the fields in Options. With
// these options two plain paragraphs "a" and "b" come out as one paragraph with a line feed
// inside, and the separator shows only between blocks that do not merge.
ContentExportService::Options ContentExportService::replyOptions()
{
    return {QStringLiteral("\n"), true, VoteContentExportMode::replySpan};
}
