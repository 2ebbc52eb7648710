#pragma once

#include "models/composer/composer_attachment.h"
#include "models/composer/pelorand_card_link_embed_data.h"
#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/pelorand_dice_embed_data.h"
#include "models/composer/pelorand_image_placeholder_embed_data.h"
#include "models/composer/pelorand_unsupported_placeholder_embed_data.h"
#include "models/composer/pelorand_video_placeholder_embed_data.h"
#include "models/composer/pelorand_vote_embed_data.h"
#include "utils/json.h"

#include <QList>
#include <QString>

#include <optional>

// The HTML path of the thread edit restore: post HTML or forum web-editor HTML back into
// composer operations with the program's block embeds, and the attachments its images and
// videos refer to.
//
// The method: every element that a plain HTML-to-delta conversion cannot carry as one of the
// composer's block embeds (card links, images, videos, polls, dice, notes) is replaced in the
// parsed HTML by an embed token, a short text that carries the element's data as base64url
// JSON; dividers are replaced by a sentinel image; the HTML is converted to operations, in
// which each token survives as text; last, the tokens and the converter's image and video
// inserts become block embeds again, each on a line of its own. An empty paragraph right after
// an embed's element is the line break post HTML writes for that embed's own line, so it adds
// no empty line.
//
// Never fails on any HTML text, except for a poll whose "choices" is neither a list nor
// missing (std::invalid_argument). Linear in its input: the parser caps the nesting depth, and
// notes nested deeper than kMaxDetailsDepth are kept as unsupported blocks.
namespace thread_edit_html_restore {

// Shared by everything restored for one body, nested notes included: images and videos are
// numbered 1, 2, 3 in document order.
struct RestoreProcessingContext {
    int imageCount = 0;
    int videoCount = 0;
    int detailsDepth = 0;
};

// Post HTML holds notes at most two levels deep (deeper ones are written as a marker). Every
// level is restored from its own HTML text, so deeper notes are kept as unsupported blocks to
// keep the restore linear.
inline constexpr int kMaxDetailsDepth = 2;

struct DeltaTransformResult {
    Json deltaJson = Json::array();
    QList<ComposerAttachment> attachments;
};

struct EmbedTransformResult {
    Json operation;
    QList<ComposerAttachment> attachments;
};

// One piece of a text split at embed tokens: a text, or a decoded embed payload.
struct EmbeddedTextSegment {
    std::optional<QString> text;
    std::optional<Json> payload;

    static EmbeddedTextSegment fromText(QString value) { return {std::move(value), std::nullopt}; }
    static EmbeddedTextSegment fromPayload(Json value) { return {std::nullopt, std::move(value)}; }
};

// The HTML restore; an HTML text without any element restores to no operations.
DeltaTransformResult restoreHtmlToDelta(const QString& html, RestoreProcessingContext& context);

// One embed payload {"type", ...} as its block embed operation and attachments.
EmbedTransformResult buildEmbedOperationFromPayload(const Json& payload,
                                                    RestoreProcessingContext& context);
DeltaTransformResult buildEmbedTransformFromPayload(const Json& payload,
                                                    RestoreProcessingContext& context);

// The block-embed insert of a record.
Json buildEmbedOperation(const PelorandVoteEmbedData& data);
Json buildEmbedOperation(const PelorandUnsupportedPlaceholderEmbedData& data);
Json buildEmbedOperation(const PelorandVideoPlaceholderEmbedData& data);
Json buildEmbedOperation(const PelorandImagePlaceholderEmbedData& data);
Json buildEmbedOperation(const PelorandCardLinkEmbedData& data);
Json buildEmbedOperation(const PelorandDiceEmbedData& data);
Json buildEmbedOperation(const PelorandDetailsEmbedData& data);

// Every block embed on a line of its own: a "\n" before it unless the previous operation is a
// text ending in one, and after it unless the next is a text starting with one that is no list
// item's line break (that one ends an item of its own).
Json ensureBlockEmbedsStandalone(const Json& operations);
// A final "\n" unless the last operation is a text ending in one.
Json ensureTrailingNewline(const Json& operations);
// A deep copy as a map; anything that is not a map becomes an empty map.
Json normalizeOperation(const Json& operation);

// "[[pelorand-edit-embed:" + base64url of the payload's JSON text + "]]".
QString encodeEmbedToken(const Json& payload);
// Text pieces and payloads in order. A token decodes strictly (base64url, well-formed UTF-8, a
// JSON object); one that does not stays as text, one holding another JSON value vanishes.
QList<EmbeddedTextSegment> splitEmbeddedText(const QString& text);

// The image address that stands for a divider while the HTML is converted; it names a host
// under the reserved ".invalid" domain, so nothing can ever fetch it.
QString dividerSentinelUrl();

// The DOM rewrite: the HTML with its embeds replaced by tokens and its dividers by the
// sentinel image.
QString preprocessHtml(const QString& html);

} // namespace thread_edit_html_restore
