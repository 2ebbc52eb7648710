#pragma once

#include "services/composer/composer_export_check.h"
#include "services/composer/content_export_service.h"
#include "services/composer/dice_roll_delta_post_processor.h"
#include "services/composer/html_export_service.h"
#include "services/composer/image_source_delta_post_processor.h"
#include "services/composer/json_v3_export_service.h"
#include "services/composer/pre_send_delta_post_processor.h"
#include "services/composer/thread_edit_restore_service.h"

#include <memory>

// The edit of a thread without any change, as the thread composer makes it: the edit page's
// bodies restored into a document, passed through the pre-send processors (every dice rolling
// its highest face, so that two saves can be compared) and exported as the three bodies the
// forum stores. A poll without an id of its own gets the id a new poll would get.
namespace thread_edit_round_trip {

inline constexpr qint64 kNewVoteId = 7880099;

struct SavedBodies {
    QString postHtml;
    QString webHtml;
    QString jsonV3;
    std::optional<qint64> voteId;

    friend bool operator==(const SavedBodies&, const SavedBodies&) = default;
};

// Throws what the restore throws, and ComposerExportException where the composer refuses to
// send.
inline SavedBodies save(const ThreadEditPostData& page)
{
    const ThreadEditRestoreResult restored = ThreadEditRestoreService().restore(page);
    const auto dice = std::make_shared<const DiceRollDeltaPostProcessor>(
        [](int faces) { return faces < 1 ? 1 : faces; });
    const auto sources = std::make_shared<const ImageSourceDeltaPostProcessor>();
    const CompositePreSendDeltaPostProcessor processors({dice, sources});
    const QuillDelta processed =
        processors.process(restored.content.deltaJson,
                           {ComposerDeltaPostProcessStage::submit, restored.content.attachments});
    bool hasPoll = false;
    for (const QuillOp& op : processed.ops()) {
        hasPoll = hasPoll || (op.isEmbed() && op.embedKey() == u"pelorand-vote-placeholder");
    }
    const std::optional<qint64> voteId =
        restored.voteId ? restored.voteId : (hasPoll ? std::optional(kNewVoteId) : std::nullopt);
    const HtmlExportService html;
    // The composer stores the post HTML, unless a block would be lost; the publisher reads it
    // again for the three bodies.
    const ComposerNormalizedRichTextDocument built = html.buildNormalizedRichTextDocument(
        processed, voteId ? std::optional<int>(int(*voteId)) : std::nullopt);
    composer_export_check::ensureEveryBlockWritten(processed, built, voteId && *voteId > 0);
    const QString bodyHtml = built.toHtml();
    const ComposerNormalizedRichTextDocument document = html.normalizeRichTextHtml(bodyHtml);
    return {document.toHtml(), ContentExportService().exportDocument(document),
            QString::fromUtf8(json::dump(JsonV3ExportService().exportDocumentMap(document))),
            voteId};
}

// The edit page of a thread that the save wrote.
inline ThreadEditPostData pageOf(const SavedBodies& saved)
{
    ThreadEditPostData page;
    page.tid = QStringLiteral("1");
    page.title = QStringLiteral("编辑后的主贴");
    page.htmlV3 = saved.postHtml;
    page.content = saved.webHtml;
    page.jsonV3 = json::tryParse(saved.jsonV3.toUtf8());
    return page;
}

} // namespace thread_edit_round_trip
