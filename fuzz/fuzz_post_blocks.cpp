// The post HTML passes and the block builder (HTML to blocks, without widgets) over any post
// body: the passes leave no forged reserved attribute and a consistent gallery, and the blocks
// stay within the builder's limits, with the default limits and with small ones that cut.
#include "fuzz_support.h"

#include "models/composer/pelorand_dice_embed_data.h"
#include "models/post/post_block_builder.h"
#include "models/post/post_html_preparation.h"
#include "utils/html/html_node.h"
#include "utils/html/html_parser.h"

#include <QMap>
#include <QTextDocument>

namespace {

constexpr const char* kTarget = "fuzz_post_blocks";

// The program's own elements, as the post view claims them.
PostElementClaim claim(const HtmlNode& element)
{
    if (element.isElement(u"dice")) {
        QMap<QString, QString> attributes;
        for (const auto& attribute : element.attributes()) {
            attributes.insert(attribute.name, attribute.value);
        }
        const auto dice = PelorandDiceEmbedData::tryFromProtocolAttributes(attributes);
        if (dice && dice->hasRolledResults()) {
            return PostElementClaim::asBlock(PostDiceContent{*dice});
        }
        return PostElementClaim::asText(element.outerHtml());
    }
    if (element.isElement(u"span") && element.attribute(u"data-type") == u"vote") {
        return PostElementClaim::asBlock(
            PostPollContent{element.attribute(u"data-vote-id").toLongLong()});
    }
    return {};
}

struct Totals {
    int blocks = 0;
    qsizetype characters = 0;
};

void count(const std::vector<PostBlock>& blocks, Totals& totals)
{
    for (const PostBlock& block : blocks) {
        ++totals.blocks;
        if (const auto* text = std::get_if<PostTextContent>(&block.content)) {
            const QString plain = text->document->toPlainText();
            totals.characters += plain.size() - plain.count(u'\n');
        } else if (const auto* details = std::get_if<PostDetailsContent>(&block.content)) {
            // Nested columns are bounded by the details depth limit.
            count(details->summary, totals);
            count(details->body, totals);
        }
    }
}

void build(const HtmlNode& root, const PostBlockBuilderLimits& limits)
{
    const PostBlockBuildResult result =
        PostBlockBuilder(PostTextStyle(), claim, limits).build(root);
    Totals totals;
    count(result.blocks, totals);
    const qsizetype notice = PostBlockBuilder::truncationNotice().size();
    if (totals.blocks > limits.maxBlocks + 1 || totals.characters > limits.maxCharacters + notice) {
        fuzz::fail(kTarget, QStringLiteral("%1 blocks and %2 characters above the limits")
                                .arg(totals.blocks)
                                .arg(totals.characters));
    }
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureGuiApplication();
    const QString html = fuzz::text(data, size);

    std::unique_ptr<HtmlNode> root;
    PreparedImageGallery gallery;
    {
        fuzz::TimeBound bound("fuzz_post_blocks (parse and passes)", fuzz::kReaderBoundMs);
        root = parseHtmlFragment(html);
        gallery = preparePostHtml(*root, html, QStringLiteral("fuzz"));
    }
    if (gallery.imageUrls.size() != gallery.saveImageUrls.size() ||
        gallery.imageUrls.size() != gallery.heroTags.size()) {
        fuzz::fail(kTarget, QStringLiteral("gallery lists of different lengths"));
    }
    // Only the passes write reserved attributes, and only the numbered images carry them.
    qsizetype numbered = 0;
    root->forEachDescendant([&](HtmlNode& node) {
        if (node.hasAttribute(kPostGalleryIndexAttribute)) {
            ++numbered;
        }
        return true;
    });
    if (numbered != gallery.imageUrls.size()) {
        fuzz::fail(kTarget, QStringLiteral("%1 numbered images for a gallery of %2")
                                .arg(numbered)
                                .arg(gallery.imageUrls.size()));
    }

    build(*root, PostBlockBuilderLimits());
    PostBlockBuilderLimits small;
    small.maxCharacters = 300;
    small.maxBlocks = 12;
    small.maxGridCells = 16;
    small.maxTableColumns = 4;
    small.maxTableDepth = 1;
    small.maxDetailsDepth = 1;
    small.maxIndentLevels = 2;
    build(*root, small);
    return 0;
}
