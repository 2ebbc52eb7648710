/*
 * Compares how many pictures, videos and polls the delta asks for with how many the normalized
 * document holds, and throws at the first shortfall. One count goes through the delta's embeds and
 * recurses into notes; the other walks the node tree with an explicit stack. Only a lower written
 * count is an error: two pictures given and three written pass.
 */
#include "services/composer/composer_export_check.h"

#include "models/composer/embed_json.h"
#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/quill_embed_keys.h"

#include <vector>

namespace composer_export_check {

namespace {

namespace keys = quill_embed_keys;

struct BlockCounts {
    int images = 0;
    int videos = 0;
    int polls = 0;
};

// The export writes the blocks of the top level and of the notes there; a note inside a note
// becomes the nested-note marker.
constexpr int kWrittenNoteDepth = 1;

void countEmbeds(const QuillDelta& delta, int depth, BlockCounts& counts)
{
    for (const QuillOp& op : delta.ops()) {
        if (!op.isEmbed()) {
            continue;
        }
        const QString key = op.embedKey();
        if (key == keys::kImagePlaceholder) {
            ++counts.images;
        } else if (key == keys::kVideoPlaceholder) {
            ++counts.videos;
        } else if (key == keys::kVotePlaceholder) {
            // A note at depth 0 is opened and its body counted at depth 1, where 1 < 1 fails, so a
            // note inside it adds nothing.
            ++counts.polls;
        } else if (key == keys::kDetails && depth < kWrittenNoteDepth) {
            try {
                const auto details =
                    PelorandDetailsEmbedData::fromJsonString(json::textForm(op.embedValue()));
                countEmbeds(details.bodyDeltaJson, depth + 1, counts);
            } catch (const embed_json::DecodeError&) {
                // The export itself fails on it.
            }
        }
    }
}

BlockCounts countNodes(const ComposerNormalizedRichTextDocument& document)
{
    BlockCounts counts;
    // The order of the walk is free because only totals are kept. The document owns the nodes, so
    // the raw pointers hold for the whole loop.
    std::vector<const ComposerNormalizedRichTextNode*> pending;
    for (const auto& node : document.nodes()) {
        pending.push_back(node.get());
    }
    while (!pending.empty()) {
        const ComposerNormalizedRichTextNode* node = pending.back();
        pending.pop_back();
        if (node->kind() == ComposerNormalizedRichTextNode::Kind::Vote) {
            ++counts.polls;
            continue;
        }
        if (node->kind() != ComposerNormalizedRichTextNode::Kind::Element) {
            continue;
        }
        const auto& element = static_cast<const ComposerNormalizedRichTextElementNode&>(*node);
        // A counted video or picture is not entered, so nothing inside it can add to the totals.
        if (element.tagName() == u"video") {
            ++counts.videos;
            continue;
        }
        // The wrapping div is what counts as a picture; an img outside such a div is walked
        // through without being counted.
        if (element.tagName() == u"div" && element.attribute(u"data-vizu-node") == u"image") {
            ++counts.images;
            continue;
        }
        for (const auto& child : element.children()) {
            pending.push_back(child.get());
        }
    }
    return counts;
}

} // namespace

void ensureEveryBlockWritten(const QuillDelta& delta,
                             const ComposerNormalizedRichTextDocument& document, bool withPollId)
{
    BlockCounts given;
    countEmbeds(delta, 0, given);
    const BlockCounts written = countNodes(document);
    if (written.images < given.images) {
        throw ComposerExportException(
            QStringLiteral("有图片的地址无法发布，本次未发送，草稿已保留。"));
    }
    if (written.videos < given.videos) {
        throw ComposerExportException(
            QStringLiteral("有视频的地址无法发布，本次未发送，草稿已保留。"));
    }
    if (withPollId && written.polls < given.polls) {
        throw ComposerExportException(
            QStringLiteral("有投票无法写入帖子，本次未发送，草稿已保留。"));
    }
}

} // namespace composer_export_check
