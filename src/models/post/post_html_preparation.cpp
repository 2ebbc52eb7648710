/*
 * Turns the parsed tree of a post body into the form that gets rendered, changing it in place and
 * returning the images of its gallery. preparePostHtml runs the passes: forged marks are stripped,
 * dice tags that arrived as plain text become elements, then usable images are numbered. The
 * stripping has to come before the numbering, which writes attributes under the same reserved
 * prefix. The dice pass matches a text node against a pattern, builds a record from each match and
 * swaps the node for text and dice elements; a tag that the record refuses stays text.
 */
#include "models/post/post_html_preparation.h"

#include "utils/html/html_chars.h"
#include "utils/html/html_node.h"
#include "utils/text_rules.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Both attribute names that the gallery pass writes begin with this prefix. A further attribute
// written by a pass needs it too, or a post could supply that attribute itself.
constexpr QStringView kReservedAttributePrefix = u"data-pelorand-";

// An escaped dice tag: attributes in the order version, count, faces, results, sum (the last
// two optional), each value quoted and not empty, nothing but white space inside. "\s" takes
// every Unicode space; U+00A0 and U+FEFF are spelled out as the editors write them.
const QRegularExpression& escapedDiceProtocolPattern()
{
    // Compiled once and shared by later calls. Capture groups 1 to 5 are version, count, faces,
    // results and sum; diceOfEscapedMatch reads them by number, so another capturing group in
    // front would shift them. The parser has already decoded the text, so the pattern looks for a
    // plain "<" and not for "&lt;".
    static const QRegularExpression pattern(
        QStringLiteral(
            R"re(<[\s\x{FEFF}]*dice)re"
            R"re([\s\x{00A0}\x{FEFF}]+version[\s\x{00A0}\x{FEFF}]*=[\s\x{00A0}\x{FEFF}]*"([^"]+)")re"
            R"re([\s\x{00A0}\x{FEFF}]+count[\s\x{00A0}\x{FEFF}]*=[\s\x{00A0}\x{FEFF}]*"([^"]+)")re"
            R"re([\s\x{00A0}\x{FEFF}]+faces[\s\x{00A0}\x{FEFF}]*=[\s\x{00A0}\x{FEFF}]*"([^"]+)")re"
            R"re((?:[\s\x{00A0}\x{FEFF}]+results[\s\x{00A0}\x{FEFF}]*=[\s\x{00A0}\x{FEFF}]*"([^"]+)")?)re"
            R"re((?:[\s\x{00A0}\x{FEFF}]+sum[\s\x{00A0}\x{FEFF}]*=[\s\x{00A0}\x{FEFF}]*"([^"]+)")?)re"
            R"re([\s\x{00A0}\x{FEFF}]*>[\s\x{00A0}\x{FEFF}]*<\/[\s\x{FEFF}]*dice[\s\x{FEFF}]*>)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

std::optional<PelorandDiceEmbedData> diceOfEscapedMatch(const QRegularExpressionMatch& match)
{
    QMap<QString, QString> attributes{
        {QStringLiteral("version"), text::trimmed(match.captured(1))},
        {QStringLiteral("count"), text::trimmed(match.captured(2))},
        {QStringLiteral("faces"), text::trimmed(match.captured(3))},
    };
    const auto addWhenGiven = [&](int group, const QString& name) {
        // Results and sum sit in optional groups. One that is missing, or for which trimOrAbsent
        // gives no value, is left out of the map instead of being passed on as an empty string.
        if (match.hasCaptured(group)) {
            if (const auto value = text::trimOrAbsent(match.captured(group))) {
                attributes.insert(name, *value);
            }
        }
    };
    addWhenGiven(4, QStringLiteral("results"));
    addWhenGiven(5, QStringLiteral("sum"));
    return PelorandDiceEmbedData::tryFromProtocolAttributes(attributes);
}

// The attributes come from the record and not from the matched text, so odd spacing between the
// parts of the tag does not reach the element.
std::unique_ptr<HtmlNode> diceElement(const PelorandDiceEmbedData& dice)
{
    auto element = HtmlNode::createElement(QStringLiteral("dice"));
    for (const auto& [name, value] : dice.toProtocolAttributes()) {
        element->setAttribute(name, value);
    }
    return element;
}

// The nodes that take the place of a text node, or nothing when no dice could be read in it
// (unreadable tags stay as they are, inside the surrounding text).
HtmlNode::Children escapedDiceReplacement(const QString& text)
{
    HtmlNode::Children nodes;
    // Most text holds no tag at all; skip the expression for it.
    if (!text.contains(QLatin1Char('<')) || !text.contains(u"dice", Qt::CaseInsensitive)) {
        return nodes;
    }
    // End of the last restored tag, not of the last match. For "a<dice ...></dice>b" the loop
    // yields the text "a" and a dice element, and the remainder becomes the text "b".
    qsizetype consumed = 0;
    QRegularExpressionMatchIterator matches = escapedDiceProtocolPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const std::optional<PelorandDiceEmbedData> dice = diceOfEscapedMatch(match);
        if (!dice) {
            continue;
        }
        // Text before it, unreadable tags included.
        if (match.capturedStart() > consumed) {
            nodes.push_back(
                HtmlNode::createText(text.sliced(consumed, match.capturedStart() - consumed)));
        }
        nodes.push_back(diceElement(*dice));
        consumed = match.capturedEnd();
    }
    if (nodes.empty()) {
        return nodes;
    }
    if (consumed < text.size()) {
        nodes.push_back(HtmlNode::createText(text.sliced(consumed)));
    }
    return nodes;
}

// Puts the replacements (by ascending child index) in place of those children, rebuilding the
// child list once so that a parent with many replaced children costs no more than its size.
void replaceChildren(HtmlNode& parent,
                     std::vector<std::pair<qsizetype, HtmlNode::Children>>& replacements)
{
    HtmlNode::Children old;
    old.reserve(std::size_t(parent.childCount()));
    while (parent.childCount() > 0) {
        // Taken from the back, so that the indexes of the children still in place do not shift;
        // the reversal below brings back document order.
        old.push_back(parent.takeChild(parent.childCount() - 1));
    }
    std::reverse(old.begin(), old.end());
    auto next = replacements.begin();
    for (qsizetype index = 0; index < qsizetype(old.size()); ++index) {
        // The indexes refer to the old child list and a single forward iterator serves them, so an
        // entry out of order would block those behind it. The replaced text node is not appended
        // again and is freed together with the vector.
        if (next != replacements.end() && next->first == index) {
            for (auto& node : next->second) {
                parent.appendChild(std::move(node));
            }
            ++next;
        } else {
            parent.appendChild(std::move(old[std::size_t(index)]));
        }
    }
}

} // namespace

void removeReservedPostAttributes(HtmlNode& root)
{
    const auto reserved = [](const HtmlNode::Attribute& attribute) {
        // The length test must come first, because first() may not be asked for more characters
        // than the name has. Letter case is ignored, so "DATA-Pelorand-x" is dropped as well.
        return attribute.name.size() >= kReservedAttributePrefix.size() &&
               HtmlChars::equalsIgnoringAsciiCase(
                   QStringView(attribute.name).first(kReservedAttributePrefix.size()),
                   kReservedAttributePrefix);
    };
    if (root.isElement()) {
        root.removeAttributesIf(reserved);
    }
    root.forEachDescendant([&](HtmlNode& node) {
        if (node.isElement()) {
            node.removeAttributesIf(reserved);
        }
        return true;
    });
}

bool mayHoldEscapedDice(QStringView html)
{
    return html.contains(u"dice");
}

bool restoreEscapedDiceElements(HtmlNode& fragmentRoot)
{
    bool replaced = false;
    // Text directly under the fragment root stays text, so only elements are visited.
    std::vector<HtmlNode*> pending;
    for (const auto& child : fragmentRoot.children()) {
        if (child->isElement()) {
            pending.push_back(child.get());
        }
    }
    std::vector<std::pair<qsizetype, HtmlNode::Children>> replacements;
    while (!pending.empty()) {
        HtmlNode* element = pending.back();
        pending.pop_back();
        // The vector is reused from element to element, and replaceChildren leaves emptied lists
        // behind in it, so it has to be cleared before new indexes are collected.
        replacements.clear();
        for (qsizetype index = 0; index < element->childCount(); ++index) {
            HtmlNode* child = element->childAt(index);
            if (child->isElement()) {
                // Queued before any text node of this element is swapped. The pointer stays valid,
                // since replaceChildren moves the owning pointers and not the nodes. Newly made
                // dice elements are not queued.
                pending.push_back(child);
            } else if (child->isText()) {
                HtmlNode::Children nodes = escapedDiceReplacement(child->data());
                if (!nodes.empty()) {
                    replacements.emplace_back(index, std::move(nodes));
                }
            }
        }
        if (!replacements.empty()) {
            replaceChildren(*element, replacements);
            replaced = true;
        }
    }
    return replaced;
}

PreparedImageGallery prepareImageGallery(HtmlNode& fragmentRoot, const QString& heroTagNamespace,
                                         bool allowLocalSources)
{
    PreparedImageGallery gallery;
    const QString tagPrefix = heroTagNamespace + QStringLiteral(":image:");
    fragmentRoot.forEachDescendant([&](HtmlNode& node) {
        if (!node.isElement(u"img")) {
            return true;
        }
        const std::optional<QString> url = normalizePostImageUrl(node.attribute(u"src"));
        if (!url || !isAllowedPostImageSource(*url, allowLocalSources)) {
            return true;
        }
        // The count of images accepted so far, so a refused image uses up no number: with the
        // second of three refused, the others get 0 and 1. The three appends below belong
        // together, since this one position indexes each list.
        const QString position = QString::number(gallery.imageUrls.size());
        const QString heroTag = tagPrefix + position;
        gallery.imageUrls.append(*url);
        gallery.saveImageUrls.append(resolveSaveImageUrl(node, *url));
        gallery.heroTags.append(heroTag);
        node.setAttribute(kPostGalleryIndexAttribute.toString(), position);
        node.setAttribute(kPostHeroTagAttribute.toString(), heroTag);
        return true;
    });
    return gallery;
}

// The html text serves just for the quick dice test; the passes themselves work on the tree. A
// tree that was prepared before may be passed again: its old marks are stripped and its images
// numbered afresh.
PreparedImageGallery preparePostHtml(HtmlNode& fragmentRoot, QStringView html,
                                     const QString& heroTagNamespace, bool allowLocalSources)
{
    removeReservedPostAttributes(fragmentRoot);
    if (mayHoldEscapedDice(html)) {
        restoreEscapedDiceElements(fragmentRoot);
    }
    return prepareImageGallery(fragmentRoot, heroTagNamespace, allowLocalSources);
}
