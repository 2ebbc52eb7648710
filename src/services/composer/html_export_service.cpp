/*
 * Turns a Quill delta into raw post HTML and hands that to the normalizer and a read-back step.
 * Text is written by the delta converter, which calls back here for embeds; the embed's key picks
 * the renderer and its value travels as JSON text. A note's renderer converts its own body through
 * the same path, so conversion recurses, and the context passed down carries the note depth and
 * the poll id. No state is kept between calls.
 */
#include "services/composer/html_export_service.h"

#include "models/composer/embed_json.h"
#include "models/composer/pelorand_card_link_embed_data.h"
#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/pelorand_dice_embed_data.h"
#include "models/composer/pelorand_image_placeholder_embed_data.h"
#include "models/composer/pelorand_unsupported_placeholder_embed_data.h"
#include "models/composer/pelorand_video_placeholder_embed_data.h"
#include "models/composer/pelorand_vote_embed_data.h"
#include "models/composer/quill_embed_keys.h"
#include "services/composer/composer_media_source.h"
#include "services/composer/post_html_read_back.h"
#include "services/composer/quill_delta_html_converter.h"
#include "services/composer/rich_text_block_normalizer.h"
#include "utils/html/html_escape.h"
#include "utils/text_rules.h"

namespace {

namespace keys = quill_embed_keys;

const QString kUnknownBlockMessage = QStringLiteral("导出时未识别的内容块已按占位内容保留。");

// An absent address and a blank one both come out as an empty string, so the renderers need a
// single emptiness test.
QString trimmedSource(const std::optional<QString>& source)
{
    return text::trimmed(source.value_or(QString()));
}

// A card without an address gives no HTML at all, so it leaves nothing in the post. The title
// serves both as the tooltip and as the visible link text.
QString renderCardLink(const QString& value)
{
    const auto link = PelorandCardLinkEmbedData::fromJsonString(value);
    if (link.normalizedHref().isEmpty()) {
        return {};
    }
    const auto esc = &htmlEscape::attribute;
    return QStringLiteral("<a href=\"") + esc(link.normalizedHref()) +
           QStringLiteral("\" target=\"") + esc(link.normalizedTarget()) +
           QStringLiteral("\" title=\"") + esc(link.normalizedTitle()) +
           QStringLiteral("\" data-vizu-node=\"cardLink\">") + esc(link.normalizedTitle()) +
           QStringLiteral("</a>");
}

// The address is trimmed before it is checked, and the trimmed form is what gets written. A
// missing or refused address drops the whole picture rather than leaving an empty frame.
QString renderImage(const QString& value)
{
    const QString source =
        trimmedSource(PelorandImagePlaceholderEmbedData::fromJsonString(value).sourceUrl);
    if (source.isEmpty() || !isPublishableMediaSource(source, true)) {
        return {};
    }
    return QStringLiteral("<div data-vizu-node=\"image\"><img src=\"") +
           htmlEscape::attribute(source) + QStringLiteral("\"></div>");
}

QString renderVideo(const QString& value)
{
    const auto video = PelorandVideoPlaceholderEmbedData::fromJsonString(value);
    const QString source = trimmedSource(video.sourceUrl);
    if (source.isEmpty() || !isPublishableMediaSource(source, false)) {
        return {};
    }
    QString html =
        QStringLiteral("<video src=\"") + htmlEscape::attribute(source) + QLatin1Char('"');
    // The poster is held to the picture rule (true), the video itself to the other one (false). A
    // refused poster only costs its attribute; the video is still written.
    const QString poster = trimmedSource(video.posterUrl);
    if (!poster.isEmpty() && isPublishableMediaSource(poster, true)) {
        html += QStringLiteral(" poster=\"") + htmlEscape::attribute(poster) + QLatin1Char('"');
    }
    return html + QStringLiteral(" controls></video>");
}

} // namespace

ComposerNormalizedRichTextDocument
HtmlExportService::buildNormalizedRichTextDocument(const QuillDelta& delta,
                                                   std::optional<int> voteId) const
{
    // The order matters: settle works on the normalizer's result, not on raw HTML. Depth 0 marks
    // the top level, where a note may still be written as a real note.
    return post_html_read_back::settle(
        normalizeRichTextHtml(convertDeltaToRawHtml(delta, {0, voteId})));
}

ComposerNormalizedRichTextDocument
HtmlExportService::normalizeRichTextHtml(const QString& html) const
{
    return rich_text_block_normalizer::normalize(html);
}

// Calls itself through renderCustomEmbed and renderDetails when the document holds a note. The
// result is trimmed, so a body of blanks alone comes back empty, which renderDetails relies on.
QString HtmlExportService::convertDeltaToRawHtml(const QuillDelta& delta,
                                                 const ExportContext& context) const
{
    if (delta.isEmpty()) {
        return {};
    }
    // Every embed, known or not, is rendered as a block of its own, never inside a paragraph.
    QuillDelta flagged = delta;
    for (QuillOp& op : flagged.ops()) {
        if (!op.isEmbed()) {
            continue;
        }
        // One key that is not blank is enough to flag the embed; an embed whose keys are all blank
        // is left as it was.
        bool named = false;
        for (auto it = op.insert().begin(); it != op.insert().end() && !named; ++it) {
            named = !text::trimmed(json::toQString(it.key())).isEmpty();
        }
        if (named) {
            // Attributes the embed already has are kept and the flag is added to them; anything
            // other than an object is replaced by a fresh one, since a key can only be set on an
            // object. The flag lands on the copy, so the caller's delta stays unchanged.
            Json attributes = op.attributes().is_object() ? op.attributes() : Json::object();
            attributes[std::string(QuillDeltaHtmlConverter::kRenderAsBlock)] = true;
            op.setAttributes(std::move(attributes));
        }
    }
    const QString html =
        QuillDeltaHtmlConverter().convert(flagged, [this, &context](const QuillOp& op) {
            return renderCustomEmbed(op.embedKey(), json::textForm(op.embedValue()), context);
        });
    return text::trimmed(html);
}

QString HtmlExportService::renderCustomEmbed(const QString& key, const QString& value,
                                             const ExportContext& context) const
{
    if (key == keys::kDetails) {
        return renderDetails(value, context);
    }
    if (key == keys::kDice) {
        return PelorandDiceEmbedData::fromJsonString(value).toProtocolString();
    }
    if (key == keys::kCardLink) {
        return renderCardLink(value);
    }
    if (key == keys::kImagePlaceholder) {
        return renderImage(value);
    }
    if (key == keys::kVideoPlaceholder) {
        return renderVideo(value);
    }
    if (key == keys::kVotePlaceholder) {
        return renderVote(value, context);
    }
    if (key == keys::kUnsupportedPlaceholder) {
        PelorandUnsupportedPlaceholderEmbedData data;
        // Of the known embeds, only this one catches a decoding error here; the others let it
        // reach the caller. The unreadable value is kept as the raw payload under the
        // placeholder's own type, so the content is not lost.
        try {
            data = PelorandUnsupportedPlaceholderEmbedData::fromJsonString(value);
        } catch (const embed_json::DecodeError&) {
            data = PelorandUnsupportedPlaceholderEmbedData();
            data.originalType = QString(keys::kUnsupportedPlaceholder);
            data.rawPayloadJson = embed_json::snapshot(json::toStd(value));
        }
        return renderUnsupportedPlaceholder(data);
    }
    if (key == keys::kDivider) {
        return QStringLiteral("<hr>");
    }
    return renderUnsupportedPlaceholder(PelorandUnsupportedPlaceholderEmbedData::fromUnknownEmbed(
        key, json::toStd(value), kUnknownBlockMessage));
}

QString HtmlExportService::renderUnsupportedPlaceholder(
    const PelorandUnsupportedPlaceholderEmbedData& data) const
{
    const QString fallback = text::trimmed(data.fallbackHtml.value_or(QString()));
    if (!fallback.isEmpty()) {
        return fallback;
    }
    QString title = text::trimmed(data.title);
    if (title.isEmpty()) {
        title = PelorandUnsupportedPlaceholderEmbedData::defaultTitle();
    }
    // The default title says nothing about what was replaced, so the original type is added after
    // a colon. A title of its own is shown as it stands.
    if (title == PelorandUnsupportedPlaceholderEmbedData::defaultTitle()) {
        title += QStringLiteral(": ") + data.normalizedOriginalType();
    }
    QString html =
        QStringLiteral("<p><em>[") + htmlEscape::attribute(title) + QStringLiteral("]</em></p>");
    const QString message = text::trimmed(data.message);
    if (!message.isEmpty()) {
        html += QStringLiteral("<p><em>") + htmlEscape::attribute(message) +
                QStringLiteral("</em></p>");
    }
    return html;
}

QString HtmlExportService::renderVote(const QString& value, const ExportContext& context) const
{
    const auto vote = PelorandVoteEmbedData::fromJsonString(value);
    const int limit = vote.normalizedUserOptionLimit();
    // Only a positive id gives a real poll node; no id, 0 or a negative one falls through to the
    // readable preview below. Blank options are left out here but kept in the preview: "A", " "
    // and "B" give two choices in the node and three list items in the preview.
    if (context.voteId && *context.voteId > 0) {
        QStringList choices;
        for (const auto& option : vote.options) {
            const QString choice = text::trimmed(option.text);
            if (!choice.isEmpty()) {
                choices.append(choice);
            }
        }
        // The limit decides the input kind: 1 gives radio buttons, 3 gives checkboxes.
        return ComposerNormalizedVoteNode(
                   *context.voteId, text::trimmed(vote.title), limit,
                   limit > 1 ? QStringLiteral("checkbox") : QStringLiteral("radio"), choices)
            .toHtml();
    }
    const QString title = text::trimmed(vote.title);
    // For an ordinary poll with a limit of 3 and a deadline of 7 days, the joined line reads "普通投票
    // · 最多 3 项 · 7 天后截止". The deadline is tested for presence, not value, so a stored 0 is still
    // shown.
    QStringList meta{vote.type == PelorandVoteType::image ? QStringLiteral("图片投票")
                                                          : QStringLiteral("普通投票"),
                     limit == 1 ? QStringLiteral("单选")
                                : QStringLiteral("最多 ") + QString::number(limit) +
                                      QStringLiteral(" 项")};
    if (vote.deadlineDays) {
        meta.append(QString::number(*vote.deadlineDays) + QStringLiteral(" 天后截止"));
    }
    // Inside a note the preview is written without a note of its own: a note inside a note is
    // read back as the nested-note marker, and the next save would lose the preview.
    const bool inNote = context.detailsDepth > 0;
    const QString shownTitle =
        htmlEscape::attribute(title.isEmpty() ? QStringLiteral("未命名投票") : title);
    QString html = (inNote ? QStringLiteral("<p>") + shownTitle + QStringLiteral("</p>")
                           : QStringLiteral("<details open><summary>") + shownTitle +
                                 QStringLiteral("</summary>")) +
                   QStringLiteral("<p>") + htmlEscape::attribute(meta.join(QStringLiteral(" · "))) +
                   QStringLiteral("</p><ul data-vizu-node=\"ul\">");
    for (const auto& option : vote.options) {
        const QString text = text::trimmed(option.text);
        html += QStringLiteral("<li><p>") +
                htmlEscape::attribute(text.isEmpty() ? QStringLiteral("未填写选项内容") : text) +
                QStringLiteral("</p></li>");
    }
    return html + (inNote ? QStringLiteral("</ul>") : QStringLiteral("</ul></details>"));
}

QString HtmlExportService::renderDetails(const QString& value, const ExportContext& context) const
{
    // Tested before the value is parsed, so an inner note is never decoded and cannot fail. It
    // also bounds the recursion: a note at depth 0 converts its body at depth 1, where a further
    // note becomes this marker.
    if (context.detailsDepth > 0) {
        return QStringLiteral("<p><em>") + post_html_read_back::kNestedDetailsMarkerText +
               QStringLiteral("</em></p>");
    }
    const auto details = PelorandDetailsEmbedData::fromJsonString(value);
    // The entered context keeps the poll id, so a poll inside a note still becomes a real node
    // when its id is positive.
    QString body = convertDeltaToRawHtml(details.bodyDeltaJson, context.enterDetails());
    // A note without content gets one empty paragraph, so its body always holds a block.
    if (body.isEmpty()) {
        body = QStringLiteral("<p><br></p>");
    }
    // The summary is plain text and is escaped; the body is already HTML from the conversion
    // above, and escaping it again would show its tags as text.
    return QStringLiteral("<details") +
           (details.initiallyExpanded ? QStringLiteral(" open") : QString()) +
           QStringLiteral("><summary>") + htmlEscape::attribute(text::trimmed(details.summary)) +
           QStringLiteral("</summary>") + body + QStringLiteral("</details>");
}
