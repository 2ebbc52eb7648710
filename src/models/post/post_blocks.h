#pragma once

#include "models/composer/pelorand_card_link_embed_data.h"
#include "models/composer/pelorand_dice_embed_data.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QTextDocument>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

struct PostBlock;

// An image shown inside the text (emoji-size, or any image inside a table cell): a
// QTextImageFormat whose name is the resource name below; the view fills in the picture.
struct PostInlineImage {
    QString resourceName;
    QString source; // the "src" attribute as written
    QString alt;
    std::optional<int> galleryIndex;
};

// A run of text: paragraphs, headings, lists, quotes, code, tables, rules and inline images.
struct PostTextContent {
    std::unique_ptr<QTextDocument> document;
    QList<PostInlineImage> inlineImages;
};

// An image between text blocks.
struct PostImageContent {
    QString source; // the "src" attribute as written
    QString alt;
    QString title;
    // From positive, finite "width" and "height" attributes.
    std::optional<QSizeF> declaredSize;
    std::optional<int> galleryIndex;
    QString heroTag;
};

// A link shown as a card: a card-link anchor, or the address of an embed (iframe, video,
// audio, embed, object) that the program does not play inline.
struct PostLinkCardContent {
    enum class Origin { cardLink, iframe, video, audio, embed };
    PelorandCardLinkEmbedData data;
    Origin origin = Origin::cardLink;
};

struct PostDiceContent {
    PelorandDiceEmbedData data;
};

struct PostPollContent {
    qint64 voteId = 0;
};

// A collapsible block: its summary and its body, each a column of blocks.
struct PostDetailsContent {
    // Empty when the details has no summary of its own.
    std::vector<PostBlock> summary;
    std::vector<PostBlock> body;
    bool initiallyOpen = false;
};

using PostBlockContent = std::variant<PostTextContent, PostImageContent, PostLinkCardContent,
                                      PostDiceContent, PostPollContent, PostDetailsContent>;

// Where a block sits in its column: indented by the quotes and lists around it, with the
// quotes' rules painted beside it, and the marker of the list item it starts.
// A text block paints its own rules and markers; the column draws those of other blocks, and
// the rules through the gap above a block that stands in the same quote as the one before.
struct PostBlockPlacement {
    double gapBefore = 0; // logical pixels above the block
    double leftIndent = 0;
    // x of each quote rule, from the column's left edge, at the block's top and bottom.
    QList<double> quoteRules;
    QList<double> quoteRulesAtBottom;
    QString listMarker; // drawn right-aligned just left of leftIndent
};

struct PostBlock {
    enum class Kind { text, image, linkCard, dice, poll, details };

    PostBlockContent content;
    PostBlockPlacement placement;

    Kind kind() const { return static_cast<Kind>(content.index()); }
    // The block's text as a reader would copy it (for tests and diagnostics): the text
    // document's plain text, an image's alt, a card's title, a dice's notation, a poll's id,
    // and the summary and body of a details, each on its own line.
    QString plainText() const;
};

QString postBlockKindName(PostBlock::Kind kind);
