/*
 * Converts the normalized tree to JSON with two recursions that append to an array passed by
 * reference. The block side runs from appendBlockNodes through appendBlockNode to appendElement,
 * which picks a node form by tag and comes back to appendBlockNodes for containers. Paragraphs and
 * headings switch to the inline side through inlineContent, where appendInlineNode keeps a shared
 * stack of marks and appendMerged joins equal neighbours. Helpers that recognise images, videos
 * and links answer an empty string or null for "not one", and the caller then tries the next form.
 */
#include "services/composer/json_v3_export_service.h"

#include "services/composer/style_declarations.h"

#include "utils/text_rules.h"

#include <QHash>

namespace {

using ElementNode = ComposerNormalizedRichTextElementNode;
using Kind = ComposerNormalizedRichTextNode::Kind;

// A mark while a text node is being built: its type and, for the text style, its colours.
struct JsonV3Mark {
    QString type;
    // Without a value no "attrs" key is written, as for bold or italic.
    std::optional<Json> attrs;

    Json toJson() const
    {
        Json mark = Json::object();
        mark["type"] = json::toStd(type);
        if (attrs) {
            mark["attrs"] = *attrs;
        }
        return mark;
    }
};

using Marks = std::vector<JsonV3Mark>;

// The cast relies on the kind check; the node itself must not be null.
const ElementNode* asElement(const ComposerNormalizedNodePtr& node)
{
    return node->kind() == Kind::Element ? static_cast<const ElementNode*>(node.get()) : nullptr;
}

// A missing attribute and a blank one both give an empty string, so callers need only one test.
QString trimmedAttribute(const ElementNode& element, QStringView name)
{
    return text::trimmed(element.attribute(name).value_or(QString()));
}

QHash<QString, QString> styleDeclarations(const ElementNode& element)
{
    return parseStyleDeclarations(element.attribute(u"style").value_or(QString()));
}

QString textAlign(const ElementNode& element)
{
    return styleDeclarations(element).value(QStringLiteral("text-align"));
}

// "textAlign" is written even when empty, while "content" is left out for an empty array.
Json paragraph(const QString& align, Json content)
{
    Json node = Json::object();
    node["type"] = "paragraph";
    node["attrs"] = Json{{"textAlign", json::toStd(align)}};
    if (!content.empty()) {
        node["content"] = std::move(content);
    }
    return node;
}

Json textNode(const QString& text, const Marks& marks)
{
    Json node = Json::object();
    node["type"] = "text";
    // Marks go in before the text because the order of insertion sets the order of the keys.
    if (!marks.empty()) {
        Json list = Json::array();
        for (const auto& mark : marks) {
            list.push_back(mark.toJson());
        }
        node["marks"] = std::move(list);
    }
    node["text"] = json::toStd(text);
    return node;
}

// Appends an inline node to an already merged list: a text node whose marks encode like those
// of the text node before it is joined to it.
void appendMerged(Json& list, Json node)
{
    // Only the last entry is looked at, so a hard break or a link between two texts keeps them
    // apart.
    if (node.value("type", std::string()) == "text" && !list.empty()) {
        Json& last = list.back();
        if (last.value("type", std::string()) == "text") {
            // Marks are compared as encoded text, so their order counts: bold inside italic does
            // not join italic inside bold. Texts without marks both give an empty array of bytes
            // and do join, "ab" and "c" becoming "abc".
            const auto marksText = [](const Json& text) {
                const auto it = text.find("marks");
                return it == text.end() ? QByteArray() : json::dump(*it);
            };
            if (marksText(last) == marksText(node)) {
                std::string joined = last.value("text", std::string());
                joined += node.value("text", std::string());
                last["text"] = std::move(joined);
                return;
            }
        }
    }
    list.push_back(std::move(node));
}

// Collects text at any depth, with a line feed for each br; dice and vote nodes add nothing.
QString plainText(const ComposerNormalizedNodeList& nodes)
{
    QString out;
    for (const auto& node : nodes) {
        if (node->kind() == Kind::Text) {
            out += static_cast<const ComposerNormalizedRichTextTextNode&>(*node).text();
        } else if (const ElementNode* element = asElement(node)) {
            out +=
                element->tagName() == u"br" ? QStringLiteral("\n") : plainText(element->children());
        }
    }
    return out;
}

// The link or card-link node of an anchor; null when its address is blank.
Json linkNode(const ElementNode& element)
{
    const QString href = trimmedAttribute(element, u"href");
    // The null answer lets callers go on with the anchor's children, so its text is not lost with
    // the address.
    if (href.isEmpty()) {
        return nullptr;
    }
    QString target = trimmedAttribute(element, u"target");
    if (target.isEmpty()) {
        target = QStringLiteral("_blank");
    }
    // A title attribute that is present wins even when empty; the anchor's own text is used only
    // when there is none.
    const auto title = element.attribute(u"title");
    Json node = Json::object();
    node["type"] =
        trimmedAttribute(element, u"data-vizu-node") == u"cardLink" ? "cardLink" : "link";
    node["attrs"] =
        Json{{"href", json::toStd(href)},
             {"target", json::toStd(target)},
             {"title", json::toStd(text::trimmed(title ? *title : plainText(element.children())))}};
    return node;
}

// Both keys are written once either colour is set, the other as null: a colour c without a
// background gives "fontColor" c and "backgroundColor" null. With neither set there is no mark,
// and the span leaves no trace around its children.
std::optional<JsonV3Mark> textStyleMark(const ElementNode& element)
{
    const auto declarations = styleDeclarations(element);
    const QString color = declarations.value(QStringLiteral("color"));
    const QString background = declarations.value(QStringLiteral("background-color"));
    if (color.isEmpty() && background.isEmpty()) {
        return std::nullopt;
    }
    const auto valueOrNull = [](const QString& value) {
        return value.isEmpty() ? Json(nullptr) : Json(json::toStd(value));
    };
    return JsonV3Mark{
        QStringLiteral("textStyle"),
        Json{{"fontColor", valueOrNull(color)}, {"backgroundColor", valueOrNull(background)}}};
}

// Declared ahead because this function and appendInlineNode call each other.
void appendInlineNodes(Json& out, const ComposerNormalizedNodeList& nodes, Marks& marks);

// The marks are a stack of the open styling elements. A call leaves it as it found it, so siblings
// do not inherit each other's marks.
void appendInlineNode(Json& out, const ComposerNormalizedNodePtr& node, Marks& marks)
{
    if (node->kind() == Kind::Text) {
        const QString& text = static_cast<const ComposerNormalizedRichTextTextNode&>(*node).text();
        // Only empty text is dropped: a lone space between two styled words must stay, unlike at
        // block level.
        if (!text.isEmpty()) {
            appendMerged(out, textNode(text, marks));
        }
        return;
    }
    const ElementNode* element = asElement(node);
    // Nodes that are neither text nor elements add nothing to inline content.
    if (!element) {
        return;
    }
    const QString& tag = element->tagName();
    if (tag == u"br") {
        appendMerged(out, Json{{"type", "hardBreak"}});
        return;
    }
    std::optional<JsonV3Mark> mark;
    if (tag == u"strong") {
        mark = JsonV3Mark{QStringLiteral("bold"), std::nullopt};
    } else if (tag == u"em") {
        mark = JsonV3Mark{QStringLiteral("italic"), std::nullopt};
    } else if (tag == u"u") {
        mark = JsonV3Mark{QStringLiteral("underline"), std::nullopt};
    } else if (tag == u"s") {
        mark = JsonV3Mark{QStringLiteral("strike"), std::nullopt};
    } else if (tag == u"span") {
        mark = textStyleMark(*element);
    } else if (tag == u"a") {
        // A link with an address is written as one node without marks, and its children are not
        // visited. With a blank address the anchor falls through, and its children are written as
        // ordinary inline nodes.
        if (Json link = linkNode(*element); !link.is_null()) {
            appendMerged(out, std::move(link));
            return;
        }
    }
    if (mark) {
        marks.push_back(std::move(*mark));
    }
    appendInlineNodes(out, element->children(), marks);
    // Moving the value out leaves the optional engaged, so this test matches the push above and
    // the stack stays balanced.
    if (mark) {
        marks.pop_back();
    }
}

void appendInlineNodes(Json& out, const ComposerNormalizedNodeList& nodes, Marks& marks)
{
    for (const auto& node : nodes) {
        appendInlineNode(out, node, marks);
    }
}

// Starts with an empty stack, so marks never reach from one block into another.
Json inlineContent(const ComposerNormalizedNodeList& nodes)
{
    Json out = Json::array();
    Marks marks;
    appendInlineNodes(out, nodes, marks);
    return out;
}

// Declared ahead because list items and notes hold blocks themselves.
void appendBlockNodes(Json& out, const ComposerNormalizedNodeList& nodes);

Json listItem(const ElementNode& element)
{
    Json content = Json::array();
    appendBlockNodes(content, element.children());
    // An item without any blocks gets an empty paragraph, so its content is never empty.
    if (content.empty()) {
        content.push_back(paragraph(QString(), Json::array()));
    }
    Json node = Json::object();
    node["type"] = "li";
    node["content"] = std::move(content);
    return node;
}

// Takes only direct li children; whitespace between items and other nodes are skipped. The array
// may be empty, and the callers still write it.
Json listItems(const ElementNode& element)
{
    Json items = Json::array();
    for (const auto& child : element.children()) {
        const ElementNode* item = asElement(child);
        if (item && item->tagName() == u"li") {
            items.push_back(listItem(*item));
        }
    }
    return items;
}

// The first summary gives the title wherever it stands among the children, and further ones are
// dropped. Everything else goes to the body in its order.
Json details(const ElementNode& element)
{
    const ElementNode* summary = nullptr;
    ComposerNormalizedNodeList body;
    for (const auto& child : element.children()) {
        const ElementNode* childElement = asElement(child);
        if (childElement && childElement->tagName() == u"summary") {
            if (!summary) {
                summary = childElement;
            }
            continue;
        }
        body.append(child);
    }
    Json node = Json::object();
    node["type"] = "details";
    // "open" depends on the attribute being there, not on its value, so open="false" also gives
    // true.
    node["attrs"] =
        Json{{"summary",
              json::toStd(summary ? text::trimmed(plainText(summary->children())) : QString())},
             {"open", element.attribute(u"open").has_value()}};
    Json content = Json::array();
    appendBlockNodes(content, body);
    if (!content.empty()) {
        node["content"] = std::move(content);
    }
    return node;
}

// Accepts an img or a div marked as image. In the div only direct img children count, and the
// first with a source that is not blank wins; an empty answer means the element is not treated as
// an image.
QString imageSource(const ElementNode& element)
{
    if (element.tagName() == u"img") {
        return trimmedAttribute(element, u"src");
    }
    if (element.tagName() != u"div" || trimmedAttribute(element, u"data-vizu-node") != u"image") {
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

Json videoAttrs(const ElementNode& element)
{
    if (element.tagName() == u"video") {
        const QString source = trimmedAttribute(element, u"src");
        if (source.isEmpty()) {
            return nullptr;
        }
        Json attrs = Json::object();
        attrs["src"] = json::toStd(source);
        // "controls" is written in any case, as an empty string when the attribute is missing,
        // whereas a blank poster is left out.
        attrs["controls"] = json::toStd(element.attribute(u"controls").value_or(QString()));
        if (const QString poster = trimmedAttribute(element, u"poster"); !poster.isEmpty()) {
            attrs["poster"] = json::toStd(poster);
        }
        return attrs;
    }
    if (element.tagName() != u"div" || trimmedAttribute(element, u"data-vizu-node") != u"video") {
        return nullptr;
    }
    // The first direct video child decides for the wrapper. The call goes just one level deep, as
    // the child takes the branch for the video tag above.
    for (const auto& child : element.children()) {
        const ElementNode* video = asElement(child);
        if (video && video->tagName() == u"video") {
            return videoAttrs(*video);
        }
    }
    return nullptr;
}

void appendElement(Json& out, const ElementNode& element)
{
    // Images and videos are tried before the tags because their wrappers are plain divs, which
    // would otherwise reach the general container handling at the end.
    if (const QString source = imageSource(element); !source.isEmpty()) {
        out.push_back(Json{{"type", "image"}, {"attrs", Json{{"src", json::toStd(source)}}}});
        return;
    }
    if (Json attrs = videoAttrs(element); !attrs.is_null()) {
        out.push_back(Json{{"type", "video"}, {"attrs", std::move(attrs)}});
        return;
    }
    const QString tag = element.tagName().toLower();
    if (tag == u"p") {
        out.push_back(paragraph(textAlign(element), inlineContent(element.children())));
        return;
    }
    // "h3" gives level 3, while "hr" fails the digit range and is handled further down.
    if (tag.size() == 2 && tag.at(0) == u'h' && tag.at(1) >= u'1' && tag.at(1) <= u'6') {
        Json node = Json::object();
        node["type"] = "heading";
        node["attrs"] =
            Json{{"textAlign", json::toStd(textAlign(element))}, {"level", tag.at(1).digitValue()}};
        if (Json content = inlineContent(element.children()); !content.empty()) {
            node["content"] = std::move(content);
        }
        out.push_back(std::move(node));
        return;
    }
    if (tag == u"ol") {
        bool ok = false;
        // A missing, malformed or overflowing number makes toInt fail, and the list then starts at
        // 1; "5" gives 5.
        const int start = trimmedAttribute(element, u"start").toInt(&ok);
        Json node = Json::object();
        node["type"] = "ol";
        node["attrs"] = Json{{"start", ok ? start : 1}};
        node["content"] = listItems(element);
        out.push_back(std::move(node));
        return;
    }
    if (tag == u"ul") {
        Json node = Json::object();
        node["type"] = "ul";
        node["content"] = listItems(element);
        out.push_back(std::move(node));
        return;
    }
    if (tag == u"li") {
        out.push_back(listItem(element));
        return;
    }
    if (tag == u"hr") {
        out.push_back(Json{{"type", "hr"}});
        return;
    }
    if (tag == u"a") {
        Json link = linkNode(element);
        if (link.is_null()) {
            appendBlockNodes(out, element.children());
        } else if (link["type"] == "cardLink") {
            // A card link stands as a block of its own, but a plain link is an inline node and
            // needs a paragraph around it.
            out.push_back(std::move(link));
        } else {
            Json content = Json::array();
            content.push_back(std::move(link));
            out.push_back(paragraph(QString(), std::move(content)));
        }
        return;
    }
    if (tag == u"details") {
        out.push_back(details(element));
        return;
    }
    // Any other tag is seen through: its children are written as blocks, and a grown array means
    // that was enough. Otherwise they are tried as inline content: a div holding just a br adds no
    // block, but then gives a paragraph with one hard break.
    const auto before = out.size();
    appendBlockNodes(out, element.children());
    if (out.size() != before) {
        return;
    }
    if (Json content = inlineContent(element.children()); !content.empty()) {
        out.push_back(paragraph(QString(), std::move(content)));
    }
}

void appendBlockNode(Json& out, const ComposerNormalizedNodePtr& node)
{
    switch (node->kind()) {
    case Kind::Text: {
        const QString& text = static_cast<const ComposerNormalizedRichTextTextNode&>(*node).text();
        // Whitespace between block tags would otherwise become blank paragraphs. Text that passes
        // the test is written untrimmed.
        if (!text::trimmed(text).isEmpty()) {
            Json content = Json::array();
            content.push_back(textNode(text, {}));
            out.push_back(paragraph(QString(), std::move(content)));
        }
        return;
    }
    // A dice is written as a paragraph with its protocol string as plain text.
    case Kind::Dice: {
        Json content = Json::array();
        content.push_back(textNode(
            static_cast<const ComposerNormalizedDiceNode&>(*node).dice().toProtocolString(), {}));
        out.push_back(paragraph(QString(), std::move(content)));
        return;
    }
    case Kind::Vote: {
        const auto& vote = static_cast<const ComposerNormalizedVoteNode&>(*node);
        Json choices = Json::array();
        for (const QString& choice : vote.choices()) {
            choices.push_back(json::toStd(choice));
        }
        // The keys are set one by one in the order they are to be written.
        Json attrs = Json::object();
        attrs["voteId"] = vote.voteId();
        attrs["limit"] = vote.limit();
        attrs["title"] = json::toStd(vote.title());
        attrs["type"] = json::toStd(vote.type());
        attrs["choices"] = std::move(choices);
        attrs["data-vizu-data"] = nullptr;
        out.push_back(Json{{"type", "vote"}, {"attrs", std::move(attrs)}});
        return;
    }
    case Kind::Element:
        appendElement(out, static_cast<const ElementNode&>(*node));
        return;
    }
}

void appendBlockNodes(Json& out, const ComposerNormalizedNodeList& nodes)
{
    for (const auto& node : nodes) {
        appendBlockNode(out, node);
    }
}

} // namespace

Json JsonV3ExportService::exportDocumentMap(
    const ComposerNormalizedRichTextDocument& document) const
{
    Json content = Json::array();
    appendBlockNodes(content, document.nodes());
    Json root = Json::object();
    root["type"] = "doc";
    root["content"] = std::move(content);
    return root;
}
