/*
 * Builds a post's blocks from its HTML and can hand the resulting text documents to another
 * thread. build cuts and parses the HTML, prepares the tree and then builds from that same tree.
 */
#include "models/post/built_post.h"

#include "utils/html/html_node.h"
#include "utils/html/html_parser.h"

#include <QTextDocument>
#include <QThread>

#include <variant>
#include <vector>

namespace {

void moveBlocks(std::vector<PostBlock>& blocks, QThread* thread)
{
    // Details nest at most to the builder's depth limit; an explicit stack keeps it iterative
    // all the same.
    std::vector<std::vector<PostBlock>*> pending{&blocks};
    while (!pending.empty()) {
        std::vector<PostBlock>* column = pending.back();
        pending.pop_back();
        // Only text blocks own a document to move; details are searched through both of their
        // columns, and other blocks are passed over.
        for (PostBlock& block : *column) {
            if (auto* text = std::get_if<PostTextContent>(&block.content)) {
                if (text->document) {
                    text->document->moveToThread(thread);
                }
            } else if (auto* details = std::get_if<PostDetailsContent>(&block.content)) {
                pending.push_back(&details->summary);
                pending.push_back(&details->body);
            }
        }
    }
}

} // namespace

BuiltPost BuiltPost::build(const PostBlockBuilder& builder, const QString& html,
                           const QString& heroTagNamespace, bool allowLocalSources)
{
    const QString parsed = builder.htmlToParse(html);
    const auto root = parseHtmlFragment(parsed);
    BuiltPost post;
    // Must come before the build, which reads the gallery numbers from the prepared tree.
    post.gallery = preparePostHtml(*root, parsed, heroTagNamespace, allowLocalSources);
    // Asks about the original html, because parsed has already been cut.
    post.result = builder.build(*root, builder.cutsHtml(html));
    return post;
}

void BuiltPost::moveDocumentsToThread(QThread* thread)
{
    moveBlocks(result.blocks, thread);
}
