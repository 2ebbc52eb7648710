#pragma once

#include "models/post/post_blocks.h"
#include "models/post/post_text_style.h"

#include <QString>

#include <functional>
#include <vector>

class HtmlNode;

// What a caller decides about an element before the builder renders it its own way.
struct PostElementClaim {
    enum class Kind { none, block, text };

    Kind kind = Kind::none;
    // Kind block: a link card, dice or poll shown in place of the element.
    PostBlockContent block;
    // Kind text: shown as plain text in place of the element.
    QString text;

    static PostElementClaim asBlock(PostBlockContent content);
    static PostElementClaim asText(QString text);
};

// Asked for every element; an empty hook claims nothing.
using PostElementHook = std::function<PostElementClaim(const HtmlNode& element)>;

struct PostBlockBuilderLimits {
    // Characters of HTML worth parsing: the limit of text below is reached long before, and
    // parsing all of a post of many megabytes would hold the window. Callers cut the HTML here
    // and tell the builder.
    qsizetype maxHtmlCharacters = 1'000'000;
    // Characters of text over all blocks; the rest of the post is cut.
    qsizetype maxCharacters = 400'000;
    // Blocks over all columns (details count with what they hold).
    int maxBlocks = 3'000;
    // Grid cells (columns times rows) over all the tables of a post; the rows past it show as
    // lines of text. Qt lays each cell out several times per layout, and the cost grows faster
    // than the grid: 5,000 cells took a quarter of a second per layout, 160 about 5 ms.
    int maxGridCells = 120;
    int maxTableColumns = 40;
    // Deeper tables show their cells as lines of text, deeper details as plain blocks.
    // Tables do not nest: the layout passes of a table multiply those of a table in its cells,
    // and two small tables of ten cells each, each inside another, took a quarter of a second.
    int maxTableDepth = 1;
    int maxDetailsDepth = 4;
    // Quotes and lists deeper than this are not indented any further.
    int maxIndentLevels = 8;
};

struct PostBlockBuildResult {
    std::vector<PostBlock> blocks;
    // The post was longer than the limits allow; a notice ends the blocks.
    bool truncated = false;
};

// Turns a parsed post (the children of a fragment root) into a column of blocks. Runs of text
// become QTextDocuments built with QTextCursor: paragraphs and headings, inline formats and a
// small subset of inline styles, lists (markers drawn by the view), quotes (rules drawn by the
// view), preformatted text, rules, tables and emoji-size images inside the text. Larger images,
// details, embeds and whatever the hook claims become blocks of their own between text blocks;
// inside tables, which cannot hold blocks, they are shown inline or as text. White space
// collapses as in a browser, except inside pre.
//
// The walk is iterative and linear in the size of the tree, and the output is bounded by the
// limits: a post beyond them is cut, with a notice at the end.
class PostBlockBuilder {
public:
    explicit PostBlockBuilder(PostTextStyle style, PostElementHook hook = {},
                              PostBlockBuilderLimits limits = {});

    // htmlWasCut: the HTML was cut before it was parsed; the blocks end with the notice.
    PostBlockBuildResult build(const HtmlNode& fragmentRoot, bool htmlWasCut = false) const;

    // The HTML to parse: html itself, or its start when it is longer than the limit.
    QString htmlToParse(const QString& html) const;
    bool cutsHtml(const QString& html) const { return html.size() > m_limits.maxHtmlCharacters; }

    // The notice that ends a cut post.
    static QString truncationNotice();

    // Whether an image is small enough to stand inside a line of text: both declared sides at
    // most this many pixels, or a class naming it an emoji or emotion.
    static constexpr double inlineImageMaxSide = 64;
    static bool isInlineSizedImage(const HtmlNode& img);

private:
    PostTextStyle m_style;
    PostElementHook m_hook;
    PostBlockBuilderLimits m_limits;
};
