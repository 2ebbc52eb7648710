/*
 * Keeps the nodes of a post body and writes them in list order into one string.
 */
#include "models/composer/composer_normalized_rich_text_document.h"

ComposerNormalizedRichTextDocument::ComposerNormalizedRichTextDocument(
    ComposerNormalizedNodeList nodes)
    : m_nodes(std::move(nodes))
{}

QString ComposerNormalizedRichTextDocument::toHtml() const
{
    QString out;
    for (const auto& node : m_nodes) {
        node->appendHtml(out);
    }
    return out;
}
