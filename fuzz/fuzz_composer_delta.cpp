// A composer document from any JSON text: every block-embed record reads its values and writes
// them back to the same record, the pre-send processors (with a fixed face roller) run, and the
// export gives post HTML that reads back unchanged and holds no media source outside http,
// https and data:image.
#include "fuzz_support.h"

#include "models/composer/embed_json.h"
#include "models/composer/pelorand_card_link_embed_data.h"
#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/pelorand_dice_embed_data.h"
#include "models/composer/pelorand_image_placeholder_embed_data.h"
#include "models/composer/pelorand_unsupported_placeholder_embed_data.h"
#include "models/composer/pelorand_video_placeholder_embed_data.h"
#include "models/composer/pelorand_vote_embed_data.h"
#include "services/composer/composer_media_source.h"
#include "services/composer/dice_roll_delta_post_processor.h"
#include "services/composer/html_export_service.h"
#include "services/composer/image_source_delta_post_processor.h"
#include "utils/html/html_node.h"
#include "utils/html/html_parser.h"

namespace {

constexpr const char* kTarget = "fuzz_composer_delta";

// Reads a value with a record, writes it back and reads that again: the same record.
template <typename Record>
void checkRecordRoundTrip(const QString& value, const char* name)
{
    // Declared outside the try so that only the first read is covered by it. A DecodeError there
    // means the value is not this kind of record, which is fine. One from the second read, of text
    // the record wrote itself, is not caught and so surfaces as a failure.
    std::optional<Record> record;
    try {
        record = Record::fromJsonString(value);
    } catch (const embed_json::DecodeError&) {
        return;
    }
    const QString written = record->toJsonString();
    // Compares records, not texts, so input that differs from the written form in spacing or key
    // order still passes.
    if (!(Record::fromJsonString(written) == *record)) {
        fuzz::fail(kTarget, QStringLiteral("%1 does not read back what it wrote: %2")
                                .arg(QLatin1StringView(name), written.left(2000)));
    }
}

// Hands each embed's value to all seven record types whatever its key says, so one embed exercises
// every reader, including those it was not meant for.
void checkRecords(const QuillDelta& delta)
{
    for (const QuillOp& op : delta.ops()) {
        if (!op.isEmbed()) {
            continue;
        }
        const QString value = json::textForm(op.embedValue());
        checkRecordRoundTrip<PelorandDiceEmbedData>(value, "dice");
        checkRecordRoundTrip<PelorandCardLinkEmbedData>(value, "card link");
        checkRecordRoundTrip<PelorandImagePlaceholderEmbedData>(value, "image");
        checkRecordRoundTrip<PelorandVideoPlaceholderEmbedData>(value, "video");
        checkRecordRoundTrip<PelorandVoteEmbedData>(value, "poll");
        checkRecordRoundTrip<PelorandDetailsEmbedData>(value, "details");
        checkRecordRoundTrip<PelorandUnsupportedPlaceholderEmbedData>(value, "unsupported");
    }
}

// Parses the finished HTML again and looks at the attributes that are really there, instead of
// relying on what the export was given.
void checkSources(const QString& html)
{
    const auto root = parseHtmlFragment(html);
    root->forEachDescendant([&html](const HtmlNode& node) {
        const bool image = node.isElement(u"img");
        const bool video = node.isElement(u"video");
        if (!image && !video) {
            return true;
        }
        for (const QStringView name : {QStringView(u"src"), QStringView(u"poster")}) {
            // The second argument is true for a source that is to be an image: either attribute of
            // an img, and the poster of a video. Only a video's src passes false. An absent
            // attribute is skipped, an empty one is still judged.
            if (node.hasAttribute(name) &&
                !isPublishableMediaSource(node.attribute(name), image || name == u"poster")) {
                fuzz::fail(
                    kTarget,
                    QStringLiteral("a source that may not be published: %1").arg(html.left(2000)));
            }
        }
        return true;
    });
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    const QString text = fuzz::text(data, size);
    // Declared before the delta is read, so its scope takes in the reading, the records, the
    // processors and the export together.
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    const QuillDelta delta = QuillDelta::fromJsonString(text);
    checkRecords(delta);

    // The three attachments fill different source fields: a remote address, a local path alone,
    // and a signed address with a local path as thumbnail. Neither path is http, https or
    // data:image, so checkSources would report one that reached the HTML.
    ComposerAttachment image;
    image.id = QStringLiteral("image-attachment-1");
    image.remoteUrl = QStringLiteral("https://pic.vizu.test/1.png");
    ComposerAttachment local;
    local.id = QStringLiteral("image-attachment-2");
    local.localPath = QStringLiteral("C:\\Users\\me\\a.png");
    ComposerAttachment video;
    video.id = QStringLiteral("video-attachment-3");
    video.type = ComposerAttachmentType::video;
    video.signedRemoteUrl = QStringLiteral("https://v.vizu.test/1.mp4?sign=1");
    video.thumbnailUrl = QStringLiteral("/tmp/cover.jpg");
    // The roller returns the number of faces, so a six-sided die rolls 6 each time. With no chance
    // involved, an input that fails once fails again.
    const CompositePreSendDeltaPostProcessor processors(
        {std::make_shared<DiceRollDeltaPostProcessor>([](int faces) { return faces; }),
         std::make_shared<ImageSourceDeltaPostProcessor>()});
    // Copied before the processors run and compared afterwards: they must build a new delta and
    // leave the one they are given alone.
    const QuillDelta before = delta;
    const QuillDelta processed =
        processors.process(delta, {ComposerDeltaPostProcessStage::submit, {image, local, video}});
    if (!(delta == before)) {
        fuzz::fail(kTarget, QStringLiteral("a processor changed its input"));
    }

    const HtmlExportService service;
    QString html;
    // Exports the processed delta, not the one that was read. An embed whose record cannot be
    // decoded may be refused here, which ends the run without a failure; the checks below apply to
    // HTML that was produced.
    try {
        html = service.buildNormalizedRichTextDocument(processed, 7880021).toHtml();
    } catch (const embed_json::DecodeError&) {
        return 0;
    }
    // Normalising the exported HTML once more must give the very same text. If a second pass
    // changed even one attribute, a post would alter each time it was read back and written.
    if (service.normalizeRichTextHtml(html).toHtml() != html) {
        fuzz::fail(kTarget, QStringLiteral("post HTML is no fixed point: %1").arg(html.left(2000)));
    }
    checkSources(html);
    return 0;
}
