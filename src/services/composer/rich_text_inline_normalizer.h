#pragma once

#include "models/composer/composer_link_type_codec.h"
#include "models/composer/composer_normalized_rich_text_node.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class HtmlNode;

// The inline half of the rich-text normalizer: every text and line break keeps the marks of its
// source ancestors, and each run of equal marks is wrapped once, in the fixed order a > span >
// strong > em > u > s. Also the element classes that both halves dispatch on.
namespace rich_text_inline {

// The declarations of an element's "style": names lower-cased, values trimmed, the last one of
// a name winning.
QHash<QString, QString> styleDeclarations(const HtmlNode& element);

struct NormalizedLinkMark {
    QString address; // without the card-link marker
    QString target;
    QString title;
    ComposerLinkNodeType type = ComposerLinkNodeType::link;

    // href, target, title (only when not empty), data-vizu-node ("cardLink" or "link").
    ComposerNormalizedRichTextElementNode::Attributes toHtmlAttributes() const;
    friend bool operator==(const NormalizedLinkMark&, const NormalizedLinkMark&) = default;
};

struct InlineMarks {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<QString> color;
    std::optional<QString> backgroundColor;
    std::optional<NormalizedLinkMark> link;

    bool isEmpty() const;
    friend bool operator==(const InlineMarks&, const InlineMarks&) = default;
};

struct InlineLeaf {
    ComposerNormalizedNodePtr node; // a text node or a bare br
    InlineMarks marks;
};

bool isImageNode(const HtmlNode& element);
bool isVideoNode(const HtmlNode& element);
bool isDiceNode(const HtmlNode& element);
bool isBlockLikeNode(const HtmlNode& element);
bool hasDirectBlockChildren(const HtmlNode& element);

std::optional<QString> normalizeColorValue(const std::optional<QString>& value);
std::optional<QString> normalizeBackgroundColorValue(const std::optional<QString>& value);
std::optional<QString> extractInlineColor(const HtmlNode& element);
std::optional<QString> extractInlineBackgroundColor(const HtmlNode& element);
// "color: …" first, then "background-color: …", joined by "; "; none without either.
std::optional<QString> buildInlineStyleAttribute(const std::optional<QString>& backgroundColor,
                                                 const std::optional<QString>& color);
std::optional<NormalizedLinkMark> extractLinkMark(const HtmlNode& element);

void collectInlineLeaves(const QList<const HtmlNode*>& nodes, const InlineMarks& marks,
                         QList<InlineLeaf>& leaves);
ComposerNormalizedNodePtr wrapInlineNodes(ComposerNormalizedNodeList nodes,
                                          const InlineMarks& marks);
// The canonical inline tree of the nodes; empty when they hold no leaf.
// With trimLeadingBlanks, the white space that starts the content is left out, as a reader of
// the post leaves it out at the start of a line.
ComposerNormalizedNodeList normalizeInlineNodes(const QList<const HtmlNode*>& nodes,
                                                bool trimLeadingBlanks = false);

} // namespace rich_text_inline
