#include "utils/html/html_gumbo_parser.h"

#include "utils/html/html_read_replacements.h"

#include "utils/html/gumbo_arena.h"
#include "utils/html/html_chars.h"
#include "utils/html/html_nesting_limiter.h"
#include "utils/html/html_parser.h"

#include <gumbo.h>

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const QString& knownTagName(GumboTag tag)
{
    static const std::vector<QString> names = [] {
        std::vector<QString> result;
        result.reserve(GUMBO_TAG_LAST);
        for (int tag = 0; tag < GUMBO_TAG_LAST; ++tag) {
            result.push_back(HtmlChars::asciiLower(
                QString::fromLatin1(gumbo_normalized_tagname(static_cast<GumboTag>(tag)))));
        }
        return result;
    }();
    return names[std::size_t(tag)];
}

// The source text still holds the characters that the tokenizer reads as U+FFFD: NUL, controls
// other than white space and non-characters. A name taken from the source gets the same
// replacement, so that it reads as every other text of the tree does.
QString withTokenizerReplacements(const QString& name)
{
    QString result;
    result.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            width = 2;
        }
        if (isReadAsReplacement(c)) {
            result += QChar::ReplacementCharacter;
        } else {
            result += QStringView(name).sliced(i, width);
        }
        i += width - 1;
    }
    return result;
}

// Gumbo has no name for tags it doesn't know, so take it from the source text.
QString unknownTagName(const GumboElement& element)
{
    const char* text = element.original_tag.data;
    const std::size_t length = element.original_tag.length;
    if (text == nullptr || length < 2 || text[0] != '<') {
        return QStringLiteral("unknown");
    }
    std::size_t start = text[1] == '/' ? 2 : 1;
    std::size_t end = start;
    while (end < length && std::strchr(" \t\n\f\r/>", text[end]) == nullptr) {
        ++end;
    }
    QByteArray name(text + start, qsizetype(end - start));
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    if (name.isEmpty()) {
        return QStringLiteral("unknown");
    }
    return withTokenizerReplacements(QString::fromUtf8(name));
}

std::unique_ptr<HtmlNode> convertElement(const GumboElement& element)
{
    auto node = HtmlNode::createElement(
        element.tag == GUMBO_TAG_UNKNOWN ? unknownTagName(element) : knownTagName(element.tag));
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        node->setAttribute(QString::fromUtf8(attribute->name), QString::fromUtf8(attribute->value));
    }
    return node;
}

std::unique_ptr<HtmlNode> convertNode(const GumboNode& node)
{
    switch (node.type) {
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        return convertElement(node.v.element);
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE:
        return HtmlNode::createText(QString::fromUtf8(node.v.text.text));
    case GUMBO_NODE_COMMENT:
        return HtmlNode::createComment(QString::fromUtf8(node.v.text.text));
    case GUMBO_NODE_DOCUMENT:
        break;
    }
    return nullptr;
}

const GumboVector* childrenOf(const GumboNode& node)
{
    switch (node.type) {
    case GUMBO_NODE_DOCUMENT:
        return &node.v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        return &node.v.element.children;
    default:
        return nullptr;
    }
}

// Elements whose content the tokenizer reads as text: their children are text nodes only.
bool isRawTextElement(const GumboNode& node)
{
    if (node.type != GUMBO_NODE_ELEMENT || node.v.element.tag_namespace != GUMBO_NAMESPACE_HTML) {
        return false;
    }
    switch (node.v.element.tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_PLAINTEXT:
        return true;
    default:
        return false;
    }
}

bool isBlockElement(const GumboNode& node)
{
    static const std::vector<bool> blocks = [] {
        std::vector<bool> result(GUMBO_TAG_LAST);
        for (int tag = 0; tag < GUMBO_TAG_LAST; ++tag) {
            result[std::size_t(tag)] =
                HtmlNestingLimiter::isBlock(gumbo_normalized_tagname(static_cast<GumboTag>(tag)));
        }
        return result;
    }();
    return node.type == GUMBO_NODE_ELEMENT &&
           node.v.element.tag_namespace == GUMBO_NAMESPACE_HTML &&
           node.v.element.tag != GUMBO_TAG_UNKNOWN && blocks[std::size_t(node.v.element.tag)];
}

bool isWhiteSpace(const HtmlNode& node)
{
    return node.isText() && std::all_of(node.data().begin(), node.data().end(), HtmlChars::isSpace);
}

// After the content of a block that was flattened into its parent: a line break, unless its
// content ended on one already (a break, or a block, itself emptied), or there was none.
void endFlattenedBlock(HtmlNode& parent)
{
    const qsizetype count = parent.childCount();
    const HtmlNode* last = count > 0 ? parent.childAt(count - 1) : nullptr;
    if (last != nullptr && isWhiteSpace(*last)) {
        last = count > 1 ? parent.childAt(count - 2) : nullptr;
    }
    if (last == nullptr || last->isComment() || last->isElement(u"br") ||
        (last->isElement() && HtmlNestingLimiter::isBlock(last->tagName().toStdString()))) {
        return;
    }
    parent.appendChild(HtmlNode::createElement(QStringLiteral("br")));
}

// Copies gumbo's subtree below source into target with an explicit stack.
// Elements at the depth cap pass their content on to their parent, except raw-text elements,
// which keep their text. A block passed on so ends with a line break, so that its text does not
// run into what follows.
void convertChildren(const GumboNode& source, HtmlNode* target)
{
    struct Frame {
        const GumboVector* children;
        unsigned next;
        HtmlNode* target;
        int depth;
        bool flattenedBlock = false;
    };
    std::vector<Frame> stack{{childrenOf(source), 0, target, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.children->length) {
            if (frame.flattenedBlock) {
                endFlattenedBlock(*frame.target);
            }
            stack.pop_back();
            continue;
        }
        const auto& child = *static_cast<const GumboNode*>(frame.children->data[frame.next++]);
        std::unique_ptr<HtmlNode> converted = convertNode(child);
        if (!converted) {
            continue;
        }
        HtmlNode* parent = frame.target;
        const int parentDepth = frame.depth;
        HtmlNode* added = parent->appendChild(std::move(converted));
        const GumboVector* children = childrenOf(child);
        if (children == nullptr || children->length == 0) {
            continue;
        }
        if (parentDepth + 1 < kHtmlMaxDepth || isRawTextElement(child)) {
            stack.push_back({children, 0, added, parentDepth + 1});
        } else {
            stack.push_back({children, 0, parent, parentDepth, isBlockElement(child)});
        }
    }
}

} // namespace

std::unique_ptr<HtmlNode> HtmlGumboParser::parse(const QString& html, bool fragment)
{
    // Gumbo gets slow on deep nesting long before the cap matters, so bound it first. Tags
    // past the bound are left out rather than closed at once: each one gumbo met there would
    // cost it a walk over the whole stack of open elements.
    const QByteArray utf8 = HtmlNestingLimiter::apply(
        html.toUtf8(), 2 * kHtmlMaxDepth,
        fragment ? HtmlNestingLimiter::Input::fragment : HtmlNestingLimiter::Input::document,
        HtmlNestingLimiter::Beyond::drop);
    GumboArena arena;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &GumboArena::allocateCallback;
    options.deallocator = &GumboArena::releaseCallback;
    options.userdata = &arena;
    options.max_errors = 0;
    if (fragment) {
        options.fragment_context = GUMBO_TAG_BODY;
        options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    }
    // The output lives in the arena: no gumbo_destroy_output().
    const GumboOutput* output =
        gumbo_parse_with_options(&options, utf8.constData(), std::size_t(utf8.size()));

    auto root = HtmlNode::createDocument();
    if (fragment) {
        convertChildren(*output->root, root.get());
        return root;
    }
    const GumboDocument& document = output->document->v.document;
    if (document.has_doctype) {
        root->appendChild(HtmlNode::createDoctype(QString::fromUtf8(document.name)));
    }
    convertChildren(*output->document, root.get());
    return root;
}
