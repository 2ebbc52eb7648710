#pragma once

#include "models/composer/composer_normalized_rich_text_node.h"

// The neutral form of a post body: a flat list of blocks from a small vocabulary. Post HTML, the
// forum web-editor HTML and the JSON v3 document are all written from it.
class ComposerNormalizedRichTextDocument {
public:
    ComposerNormalizedRichTextDocument() = default;
    explicit ComposerNormalizedRichTextDocument(ComposerNormalizedNodeList nodes);
    static ComposerNormalizedRichTextDocument empty() { return {}; }

    const ComposerNormalizedNodeList& nodes() const { return m_nodes; }
    bool isEmpty() const { return m_nodes.isEmpty(); }
    // The post HTML: the nodes' HTML with nothing between them.
    QString toHtml() const;

private:
    ComposerNormalizedNodeList m_nodes;
};
