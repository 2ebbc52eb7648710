/*
 * Turns a node tree back into HTML text appended to one growing string. Both public functions feed
 * a shared depth-first walk that keeps its own stack of nodes and child positions, so deep nesting
 * costs heap memory and not call depth. For each node the walk writes the start part, then the
 * children if there are any to write, then the end tag. Text is escaped according to where it
 * stands: as an attribute value, as ordinary text, or untouched inside raw text elements.
 */
#include "utils/html/html_serializer.h"

#include "utils/html/html_node.h"

#include <utility>
#include <vector>

namespace {

// The comparison is exact, case included, so a tag name in upper case matches none of the
// lower-case lists below.
bool isOneOf(const QString& tag, std::initializer_list<QLatin1String> names)
{
    for (QLatin1String name : names) {
        if (tag == name) {
            return true;
        }
    }
    return false;
}

bool isVoidElement(const QString& tag)
{
    return isOneOf(tag, {QLatin1String("area"), QLatin1String("base"), QLatin1String("basefont"),
                         QLatin1String("bgsound"), QLatin1String("br"), QLatin1String("col"),
                         QLatin1String("embed"), QLatin1String("frame"), QLatin1String("hr"),
                         QLatin1String("img"), QLatin1String("input"), QLatin1String("keygen"),
                         QLatin1String("link"), QLatin1String("meta"), QLatin1String("param"),
                         QLatin1String("source"), QLatin1String("track"), QLatin1String("wbr")});
}

// Parsers decode no character references inside these elements, so escaping a script's "a && b"
// would change the script when it is read again. The test looks at the parent, so it also holds
// when only the children of such an element are serialised. Text without a parent is escaped.
bool holdsRawText(const HtmlNode* parent)
{
    return parent != nullptr && parent->isElement() &&
           isOneOf(parent->tagName(),
                   {QLatin1String("script"), QLatin1String("style"), QLatin1String("xmp"),
                    QLatin1String("iframe"), QLatin1String("noembed"), QLatin1String("noframes"),
                    QLatin1String("plaintext")});
}

void appendEscaped(QString& out, const QString& text, bool inAttribute)
{
    // Start of the run not yet copied to out. For the text "a<b" the "<" at 1 copies "a", adds
    // "&lt;" and moves this to 2; the last append then adds "b".
    qsizetype clean = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QLatin1String replacement;
        switch (text[i].unicode()) {
        case u'&':
            replacement = QLatin1String("&amp;");
            break;
        case u'\u00a0':
            replacement = QLatin1String("&nbsp;");
            break;
        case u'"':
            // Attribute values are written between double quotes, so a quote inside one would end
            // it early; in ordinary text it is harmless.
            if (inAttribute) {
                replacement = QLatin1String("&quot;");
            }
            break;
        case u'<':
            if (!inAttribute) {
                replacement = QLatin1String("&lt;");
            }
            break;
        case u'>':
            if (!inAttribute) {
                replacement = QLatin1String("&gt;");
            }
            break;
        default:
            break;
        }
        if (replacement.size() > 0) {
            out += QStringView(text).sliced(clean, i - clean);
            out += replacement;
            clean = i + 1;
        }
    }
    out += QStringView(text).sliced(clean);
}

// Writes everything of a node that precedes its children; returns true if
// the children and an end tag follow.
bool writeStart(QString& out, const HtmlNode& node)
{
    switch (node.kind()) {
    case HtmlNode::Kind::Document:
        // A document has no markup of its own, but true is still needed for its children to be
        // visited; writeEnd then writes nothing for it.
        return true;
    case HtmlNode::Kind::Doctype:
        out += QLatin1String("<!DOCTYPE ") + node.tagName() + QLatin1Char('>');
        return false;
    case HtmlNode::Kind::Comment:
        out += QLatin1String("<!--") + node.data() + QLatin1String("-->");
        return false;
    case HtmlNode::Kind::Text:
        if (holdsRawText(node.parent())) {
            out += node.data();
        } else {
            appendEscaped(out, node.data(), false);
        }
        return false;
    case HtmlNode::Kind::Element:
        break;
    }
    out += QLatin1Char('<') + node.tagName();
    for (const HtmlNode::Attribute& attribute : node.attributes()) {
        out += QLatin1Char(' ') + attribute.name + QLatin1String("=\"");
        appendEscaped(out, attribute.value, true);
        out += QLatin1Char('"');
    }
    out += QLatin1Char('>');
    // Returning false here also keeps a void element's children, should it have some, out of the
    // output.
    if (isVoidElement(node.tagName())) {
        return false;
    }
    // The parser drops a newline right after these start tags, so keep a leading one.
    const HtmlNode* first = node.childAt(0);
    // A pre whose text is "\nx" is written with two newlines after its start tag; the parser drops
    // one and the text comes back unchanged.
    if (first != nullptr && first->isText() && first->data().startsWith(QLatin1Char('\n')) &&
        isOneOf(node.tagName(),
                {QLatin1String("pre"), QLatin1String("textarea"), QLatin1String("listing")})) {
        out += QLatin1Char('\n');
    }
    return true;
}

void writeEnd(QString& out, const HtmlNode& node)
{
    if (node.isElement()) {
        out += QLatin1String("</") + node.tagName() + QLatin1Char('>');
    }
}

void serialize(QString& out, const HtmlNode& root, bool withRoot)
{
    if (withRoot && !writeStart(out, root)) {
        return;
    }
    // Each entry holds an open node and the index of its next child to write.
    std::vector<std::pair<const HtmlNode*, std::size_t>> stack{{&root, 0}};
    while (!stack.empty()) {
        // These are references into the top entry, so next++ below is remembered there. The
        // emplace_back further down can move the entries, so neither name may be used after it.
        auto& [node, next] = stack.back();
        if (next == node->children().size()) {
            // In the inner form the root got no start tag, so it must get no end tag either.
            if (node != &root || withRoot) {
                writeEnd(out, *node);
            }
            stack.pop_back();
            continue;
        }
        const HtmlNode& child = *node->children()[next++];
        if (writeStart(out, child)) {
            stack.emplace_back(&child, 0);
        }
    }
}

} // namespace

QString serializeHtml(const HtmlNode& node)
{
    QString out;
    serialize(out, node, true);
    return out;
}

QString serializeHtmlChildren(const HtmlNode& node)
{
    QString out;
    // The inner walk skips writeStart for the root, so the void check made there has to be
    // repeated here for both forms to agree.
    if (node.isElement() && isVoidElement(node.tagName())) {
        return out;
    }
    serialize(out, node, false);
    return out;
}
