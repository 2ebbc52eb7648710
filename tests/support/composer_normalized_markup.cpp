/*
 * Turns parsed HTML into the composer's normalized nodes by walking the tree depth first. Two
 * functions call each other, one for a single node and one for a child list, so document order and
 * nesting carry over. Dice and polls become leaves, and what is neither text nor element is
 * dropped.
 */
#include "support/composer_normalized_markup.h"

#include "services/composer/rich_text_block_normalizer.h"
#include "utils/html/html_node.h"
#include "utils/html/html_parser.h"

#include <QMap>

#include <memory>

namespace {

ComposerNormalizedNodeList convertChildren(const HtmlNode& parent);

ComposerNormalizedNodePtr convert(const HtmlNode& node)
{
    if (node.isText()) {
        return std::make_shared<ComposerNormalizedRichTextTextNode>(node.data());
    }
    // The null result tells convertChildren to leave this node out.
    if (!node.isElement()) {
        return nullptr;
    }
    if (node.tagName() == u"dice") {
        // The map sorts by name and keeps one value per name, unlike the ordered list used for
        // plain elements below.
        QMap<QString, QString> attributes;
        for (const auto& attribute : node.attributes()) {
            attributes.insert(attribute.name, attribute.value);
        }
        return std::make_shared<ComposerNormalizedDiceNode>(
            PelorandDiceEmbedData::fromProtocolAttributes(attributes));
    }
    if (node.tagName() == u"div" && node.attribute(u"data-vizu-node") == u"vote") {
        const auto data =
            rich_text_block_normalizer::parseVoteDataVizuData(node.attribute(u"data-vizu-data"));
        // A vote id that is missing or not a number becomes 0. Children of the div are not
        // converted.
        return std::make_shared<ComposerNormalizedVoteNode>(node.attribute(u"data-vote-id").toInt(),
                                                            data.title, data.limit, data.type,
                                                            data.choices);
    }
    ComposerNormalizedRichTextElementNode::Attributes attributes;
    for (const auto& attribute : node.attributes()) {
        attributes.append({attribute.name, attribute.value});
    }
    return std::make_shared<ComposerNormalizedRichTextElementNode>(node.tagName(), attributes,
                                                                   convertChildren(node));
}

ComposerNormalizedNodeList convertChildren(const HtmlNode& parent)
{
    ComposerNormalizedNodeList nodes;
    for (const auto& child : parent.children()) {
        if (auto node = convert(*child)) {
            nodes.append(std::move(node));
        }
    }
    return nodes;
}

} // namespace

ComposerNormalizedRichTextDocument composerNormalizedMarkup(const QString& html)
{
    // The parsed tree is a temporary that lives until the conversion in this expression has
    // finished.
    return ComposerNormalizedRichTextDocument(convertChildren(*parseHtmlFragment(html)));
}
