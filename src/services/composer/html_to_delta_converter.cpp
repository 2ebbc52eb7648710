#include "services/composer/html_to_delta_converter.h"

#include "services/composer/style_declarations.h"

#include "utils/html/html_node.h"
#include "utils/html/html_parser.h"
#include "utils/html/html_read_replacements.h"
#include "utils/link_rules.h"
#include "utils/text_rules.h"

#include <QHash>

#include <utility>
#include <vector>

namespace {

bool isLineBlock(const QString& tag)
{
    static const QStringList kBlocks{
        QStringLiteral("p"),   QStringLiteral("div"), QStringLiteral("blockquote"),
        QStringLiteral("pre"), QStringLiteral("li"),  QStringLiteral("tr"),
        QStringLiteral("h1"),  QStringLiteral("h2"),  QStringLiteral("h3"),
        QStringLiteral("h4"),  QStringLiteral("h5"),  QStringLiteral("h6")};
    return kBlocks.contains(tag);
}

bool isSkipped(const QString& tag)
{
    return tag == u"script" || tag == u"style" || tag == u"template";
}

bool isHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

QHash<QString, QString> styleDeclarations(const HtmlNode& element)
{
    return parseStyleDeclarations(element.attribute(u"style"));
}

bool isBlankText(const HtmlNode& node)
{
    return node.isText() && text::trimmed(node.data()).isEmpty();
}

// A paragraph that holds one link and nothing else but blanks.
bool isLinkParagraph(const HtmlNode& node)
{
    if (!node.isElement(u"p")) {
        return false;
    }
    int links = 0;
    for (const auto& child : node.children()) {
        if (isBlankText(*child)) {
            continue;
        }
        if (!child->isElement(u"a")) {
            return false;
        }
        ++links;
    }
    return links == 1;
}

// The sibling before index that is no blank text; null when there is none.
const HtmlNode* previousNonBlank(const HtmlNode::Children& siblings, std::size_t index)
{
    for (std::size_t i = index; i-- > 0;) {
        if (!isBlankText(*siblings[i])) {
            return siblings[i].get();
        }
    }
    return nullptr;
}

// Whether the paragraph at index continues the line of the paragraph before it in a list item:
// a list line holding a link is written as a paragraph of its text and one of the link, so a
// link paragraph next to another paragraph belongs to that paragraph's line. Other paragraphs
// side by side stay lines of their own, so that their words are not glued.
bool continuesItemLine(const HtmlNode::Children& siblings, std::size_t index)
{
    const HtmlNode* next = siblings[index].get();
    const HtmlNode* previous = previousNonBlank(siblings, index);
    return previous && previous->isElement(u"p") &&
           (isLinkParagraph(*previous) || isLinkParagraph(*next));
}

// Whether the paragraph at index opens a run of paragraphs whose line the next ones continue.
bool opensItemLine(const HtmlNode::Children& siblings, std::size_t index)
{
    for (std::size_t i = index + 1; i < siblings.size(); ++i) {
        if (!isBlankText(*siblings[i])) {
            return siblings[i]->isElement(u"p") && continuesItemLine(siblings, i);
        }
    }
    return false;
}

bool isTableCell(const QString& tag)
{
    return tag == u"td" || tag == u"th";
}

// The formats in force at a node of the walk.
struct Context {
    Json inlineAttributes = Json::object();
    QString listType; // "ordered" or "bullet" inside a list
    int listDepth = 0;
    bool inBlockquote = false;
    bool inPre = false;
    QString align;
    Json lineAttributes = Json::object(); // of the innermost open block
};

void setInline(Json& attributes, const char* name, Json value)
{
    attributes[name] = std::move(value);
}

// The inline formats an element adds; written in one fixed order so equal formats compare
// equal.
Json inlineAttributesOf(const HtmlNode& element, const Json& inherited,
                        const QHash<QString, QString>& style)
{
    const QString& tag = element.tagName();
    bool bold = inherited.contains("bold");
    bool italic = inherited.contains("italic");
    bool underline = inherited.contains("underline");
    bool strike = inherited.contains("strike");
    Json color = inherited.value("color", Json());
    Json background = inherited.value("background", Json());
    Json link = inherited.value("link", Json());

    bold = bold || tag == u"strong" || tag == u"b";
    italic = italic || tag == u"em" || tag == u"i";
    underline = underline || tag == u"u";
    strike = strike || tag == u"s" || tag == u"strike" || tag == u"del";
    if (tag == u"a") {
        // As the address the save writes reads back: two links whose addresses only differ
        // there are one link.
        if (const QString href = withParserReplacements(text::trimmed(element.attribute(u"href")));
            !href.isEmpty()) {
            link = json::toStd(href);
        }
    }
    if (const QString value = style.value(QStringLiteral("color")); !value.isEmpty()) {
        color = json::toStd(value);
    }
    if (const QString value = style.value(QStringLiteral("background-color")); !value.isEmpty()) {
        background = json::toStd(value);
    }
    if (tag == u"span") {
        const QString weight = style.value(QStringLiteral("font-weight")).toLower();
        bool numeric = false;
        const int weightNumber = weight.toInt(&numeric);
        if (weight == u"bold" || weight == u"bolder" || (numeric && weightNumber >= 600)) {
            bold = true;
        }
        if (style.value(QStringLiteral("font-style")).toLower() == u"italic") {
            italic = true;
        }
        const QString decoration = style.value(QStringLiteral("text-decoration")).toLower();
        underline = underline || decoration.contains(u"underline");
        strike = strike || decoration.contains(u"line-through");
    }

    Json out = Json::object();
    if (bold) {
        setInline(out, "bold", true);
    }
    if (italic) {
        setInline(out, "italic", true);
    }
    if (underline) {
        setInline(out, "underline", true);
    }
    if (strike) {
        setInline(out, "strike", true);
    }
    if (!color.is_null()) {
        setInline(out, "color", color);
    }
    if (!background.is_null()) {
        setInline(out, "background", background);
    }
    if (!link.is_null()) {
        setInline(out, "link", link);
    }
    return out;
}

QString alignOf(const HtmlNode& element, const QHash<QString, QString>& style)
{
    if (QString align = style.value(QStringLiteral("text-align")).toLower(); !align.isEmpty()) {
        return align;
    }
    if (element.tagName() == u"span") {
        const QString type = text::trimmed(element.attribute(u"data-type")).toLower();
        if (type == u"text-align" || type == u"text-right") {
            const QString value = text::trimmed(element.attribute(u"data-value")).toLower();
            return value.isEmpty() && type == u"text-right" ? QStringLiteral("right") : value;
        }
    }
    return {};
}

class DeltaWriter {
public:
    Json ops = Json::array();
    bool lineHasContent = false;
    qsizetype newlines = 0;

    void text(const QString& value, const Json& attributes)
    {
        if (value.isEmpty()) {
            return;
        }
        append(json::toStd(value), attributes);
        lineHasContent = true;
        m_endsWithSpace = isHtmlSpace(value.back());
    }

    void newline(const Json& lineAttributes)
    {
        append("\n", lineAttributes);
        lineHasContent = false;
        m_endsWithSpace = false;
        ++newlines;
    }

    void embed(const char* key, const QString& source)
    {
        Json op = Json::object();
        op["insert"] = Json{{key, json::toStd(source)}};
        ops.push_back(std::move(op));
        lineHasContent = true;
        m_endsWithSpace = false;
    }

    // The next text continues the line of a paragraph of a list item. The paragraphs of an item
    // stand for one line, whose blank between two links the item's post HTML leaves out: when
    // the next text would join a link to the same address with the same marks, a blank keeps
    // the two links apart, as they were written. A link of blanks alone is not kept apart: its
    // post HTML reads back without it.
    void keepNextRunApartFromLink() { m_keepApartFromLink = true; }

    // Text outside pre: white space runs become one blank, none at the start of an empty
    // line or after a blank.
    void collapsedText(const QString& value, const Json& attributes)
    {
        QString out;
        out.reserve(value.size());
        bool space = !lineHasContent || m_endsWithSpace;
        for (const QChar c : value) {
            if (isHtmlSpace(c)) {
                if (!space) {
                    out += u' ';
                    space = true;
                }
                continue;
            }
            out += c;
            space = false;
        }
        // Blanks dropped after a link that ends in a blank still kept that link apart from a
        // link to the same address after them.
        if (out.isEmpty() && !value.isEmpty() && lineHasContent && m_endsWithSpace &&
            !ops.empty() && ops.back().value("attributes", Json::object()) != attributes) {
            keepNextRunApartFromLink();
        }
        text(out, attributes);
    }

private:
    void append(std::string insert, const Json& attributes)
    {
        if (std::exchange(m_keepApartFromLink, false) && !ops.empty() &&
            insert.find_first_not_of(' ') != std::string::npos &&
            ops.back()["insert"].is_string() &&
            ops.back().value("attributes", Json::object()) == attributes &&
            isPublishedLink(attributes)) {
            // A blank the text starts with becomes the one between the links.
            insert.erase(0, insert.find_first_not_of(' '));
            ops.push_back(Json{{"insert", " "}});
        }
        if (!ops.empty()) {
            Json& last = ops.back();
            if (last["insert"].is_string() &&
                last.value("attributes", Json::object()) == attributes) {
                last["insert"].get_ref<std::string&>() += insert;
                return;
            }
        }
        Json op = Json::object();
        op["insert"] = std::move(insert);
        if (!attributes.empty()) {
            op["attributes"] = attributes;
        }
        ops.push_back(std::move(op));
    }

    // A link the save writes as a link: one with a refused address is written as its text,
    // which joins the text around it, so nothing keeps it apart.
    static bool isPublishedLink(const Json& attributes)
    {
        const auto link = attributes.find("link");
        return link != attributes.end() && link->is_string() &&
               isPublishableLinkAddress(json::toQString(*link));
    }

    bool m_endsWithSpace = false;
    bool m_keepApartFromLink = false;
};

struct Frame {
    const HtmlNode* node;
    std::size_t next = 0;
    Context context;
    bool isBlock = false;
    qsizetype newlinesAtOpen = 0;
    bool trailingBreak = false;
};

} // namespace

HtmlToDeltaConverter::HtmlToDeltaConverter(TagPredicate isBlockLike,
                                           TagPredicate insertsTrailingNewLine)
    : m_isBlockLike(std::move(isBlockLike))
    , m_insertsTrailingNewLine(std::move(insertsTrailingNewLine))
{}

Json HtmlToDeltaConverter::convert(const QString& html) const
{
    return convertChildren(*parseHtmlFragment(html));
}

Json HtmlToDeltaConverter::convertChildren(const HtmlNode& container) const
{
    DeltaWriter writer;
    std::vector<Frame> stack;
    stack.push_back(Frame{&container, 0, Context{}, false, 0, false});

    const auto closeFrame = [&](Frame& frame) {
        if (frame.isBlock && (writer.lineHasContent || frame.trailingBreak ||
                              writer.newlines == frame.newlinesAtOpen)) {
            writer.newline(frame.context.lineAttributes);
        }
    };

    while (!stack.empty()) {
        Frame& frame = stack.back();
        const auto& children = frame.node->children();
        if (frame.next == children.size()) {
            Frame done = std::move(stack.back());
            stack.pop_back();
            closeFrame(done);
            // A top-level element: end its line before a block-like sibling or after a tag
            // that asks for a trailing line break.
            if (stack.size() == 1 && done.node->isElement()) {
                const HtmlNode* parent = stack.back().node;
                const std::size_t index = stack.back().next; // the next sibling
                const HtmlNode* nextSibling =
                    index < parent->children().size() ? parent->children()[index].get() : nullptr;
                const bool blockNext = nextSibling && nextSibling->isElement() &&
                                       m_isBlockLike(nextSibling->tagName());
                if (writer.lineHasContent &&
                    (blockNext || m_insertsTrailingNewLine(done.node->tagName()))) {
                    writer.newline(Json::object());
                }
            }
            continue;
        }
        const HtmlNode& child = *children[frame.next++];
        const Context& context = frame.context;
        if (child.isText()) {
            if (context.inPre) {
                // Each line of a code block is a line of its own; its blanks collapse as
                // elsewhere, since a post writes code blocks as paragraphs.
                const QString& data = child.data();
                qsizetype start = 0;
                for (qsizetype i = 0; i < data.size(); ++i) {
                    if (data.at(i) == u'\n') {
                        writer.collapsedText(data.mid(start, i - start), context.inlineAttributes);
                        writer.newline(context.lineAttributes);
                        start = i + 1;
                    }
                }
                writer.collapsedText(data.mid(start), context.inlineAttributes);
            } else {
                writer.collapsedText(child.data(), context.inlineAttributes);
            }
            continue;
        }
        if (!child.isElement()) {
            continue;
        }
        const QString& tag = child.tagName();
        if (isSkipped(tag)) {
            continue;
        }
        if (tag == u"br") {
            const bool lastOfBlock = frame.isBlock && frame.next == children.size();
            if (lastOfBlock) {
                frame.trailingBreak = true;
            } else {
                writer.newline(context.lineAttributes);
            }
            continue;
        }
        if (tag == u"img" || tag == u"video") {
            if (const QString source = child.attribute(u"src"); !source.isEmpty()) {
                writer.embed(tag == u"img" ? "image" : "video", source);
            }
            continue;
        }

        const auto style = styleDeclarations(child);
        Frame next{&child, 0, context, isLineBlock(tag), writer.newlines, false};
        if (tag == u"p" && frame.node->isElement(u"li")) {
            const bool continuesLine = continuesItemLine(children, frame.next - 1);
            if (continuesLine || opensItemLine(children, frame.next - 1)) {
                next.isBlock = false;
            }
            if (continuesLine) {
                writer.keepNextRunApartFromLink();
            }
        }
        if (isTableCell(tag) && writer.lineHasContent) {
            // The cells of a row share its line, kept apart by a blank.
            writer.collapsedText(QStringLiteral(" "), context.inlineAttributes);
        }
        Context& inner = next.context;
        inner.inlineAttributes = inlineAttributesOf(child, context.inlineAttributes, style);
        if (const QString align = alignOf(child, style); !align.isEmpty()) {
            inner.align = align;
        }
        if (tag == u"ol" || tag == u"ul") {
            inner.listType = tag == u"ol" ? QStringLiteral("ordered") : QStringLiteral("bullet");
            ++inner.listDepth;
        }
        inner.inBlockquote = inner.inBlockquote || tag == u"blockquote";
        inner.inPre = inner.inPre || tag == u"pre";
        if (next.isBlock || tag == u"ol" || tag == u"ul") {
            // A block starts on a line of its own.
            if (writer.lineHasContent) {
                writer.newline(context.lineAttributes);
            }
            next.newlinesAtOpen = writer.newlines;
        }
        if (next.isBlock) {
            Json line = Json::object();
            if (tag.size() == 2 && tag.at(0) == u'h') {
                line["header"] = tag.at(1).digitValue();
            }
            if (!inner.listType.isEmpty()) {
                line["list"] = json::toStd(inner.listType);
                if (inner.listDepth > 1) {
                    line["indent"] = inner.listDepth - 1;
                }
            }
            if (inner.inBlockquote) {
                line["blockquote"] = true;
            }
            if (inner.inPre) {
                line["code-block"] = true;
            }
            if (!inner.align.isEmpty()) {
                line["align"] = json::toStd(inner.align);
            }
            inner.lineAttributes = std::move(line);
        }
        stack.push_back(std::move(next));
    }
    return std::move(writer.ops);
}
