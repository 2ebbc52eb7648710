/*
 * Turns two composer documents, kept here as Quill delta JSON, into post HTML. The text is parsed
 * into a delta, the submit-stage post-processors work on it with the two prepared attachments, and
 * the export service writes the result as HTML. Each public function does this on its first call
 * and keeps the string for the life of the program, so later calls only return a pointer. Host
 * marks such as "{pic}" are not replaced here.
 */
#include "demo_composer_post.h"

#include "models/composer/quill_delta.h"
#include "services/composer/dice_roll_delta_post_processor.h"
#include "services/composer/html_export_service.h"
#include "services/composer/image_source_delta_post_processor.h"
#include "support/fake_vote_routes.h"

#include <string>

namespace {

// The document as the composer holds it before sending: the image still points at the picked
// file, the dice are not rolled yet.
const char* const kPostDocument = R"json([
 {"insert":"用新版编辑器写的帖子"},{"insert":"\n","attributes":{"header":1}},
 {"insert":"这一帖由客户端自己的编辑器导出："},
 {"insert":"粗体","attributes":{"bold":true}},{"insert":"、"},
 {"insert":"斜体","attributes":{"italic":true}},{"insert":"、"},
 {"insert":"下划线","attributes":{"underline":true}},{"insert":"、"},
 {"insert":"删除线","attributes":{"strike":true}},{"insert":"、"},
 {"insert":"红色文字","attributes":{"color":"#e53935"}},{"insert":"、"},
 {"insert":"黄色底色","attributes":{"background":"#fff59d"}},{"insert":"，还有"},
 {"insert":"一个链接","attributes":{"link":"http://{forum}/62810001.html","bold":true}},
 {"insert":"。Mixed 中文 and Latin text.\n"},
 {"insert":"这一行居中"},{"insert":"\n","attributes":{"align":"center"}},
 {"insert":"这一行靠右"},{"insert":"\n","attributes":{"align":"right"}},
 {"insert":"清单"},{"insert":"\n","attributes":{"header":2}},
 {"insert":"先练输出"},{"insert":"\n","attributes":{"list":"bullet"}},
 {"insert":"范围输出优先"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},
 {"insert":"单体输出其次"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},
 {"insert":"再练辅助"},{"insert":"\n","attributes":{"list":"bullet"}},
 {"insert":"领取奖励"},{"insert":"\n","attributes":{"list":"ordered"}},
 {"insert":"打开背包"},{"insert":"\n","attributes":{"list":"ordered"}},
 {"insert":"相关攻略：\n"},
 {"insert":{"pelorand-card-link":"{\"title\":\"新版本深渊满星配队思路\",\"href\":\"http://{forum}/62810001.html\",\"target\":\"_blank\"}"}},
 {"insert":"\n掷两个六面骰：\n"},
 {"insert":{"pelorand-dice":"{\"version\":1,\"count\":2,\"faces\":6}"}},
 {"insert":"\n"},
 {"insert":{"pelorand-details":"{\"summary\":\"折叠说明：展开看配装\",\"bodyDeltaJson\":[{\"insert\":\"遗器优先\"},{\"insert\":\"暴击\",\"attributes\":{\"bold\":true}},{\"insert\":\"，其次速度。\\n\"},{\"insert\":{\"pelorand-dice\":\"{\\\"count\\\":1,\\\"faces\\\":20}\"}},{\"insert\":\"\\n\"}],\"initiallyExpanded\":false}"}},
 {"insert":"\n截图：\n"},
 {"insert":{"pelorand-image-placeholder":"{\"attachmentId\":\"image-attachment-1\",\"label\":\"截图\",\"caption\":null,\"sourceUrl\":\"C:\\\\Users\\\\demo\\\\Pictures\\\\stage.png\"}"}},
 {"insert":"\n视频：\n"},
 {"insert":{"pelorand-video-placeholder":"{\"attachmentId\":\"video-attachment-2\",\"label\":\"视频\",\"sourceUrl\":null,\"posterUrl\":null}"}},
 {"insert":"\n"},
 {"insert":{"divider":"hr"}},
 {"insert":"\n投票：\n"},
 {"insert":{"pelorand-vote-placeholder":"{\"type\":\"normal\",\"title\":\"你先练哪一位？\",\"userOptionLimit\":3,\"deadlineDays\":3,\"options\":[{\"text\":\"甲\"},{\"text\":\"乙\"},{\"text\":\"丙\"},{\"text\":\"丁\"}]}"}},
 {"insert":"\n以上。\n"}
])json";

// Shorter than the post and without attachments or a poll. It covers two variations: a dice embed
// that carries no version, and a card link whose title is empty.
const char* const kReplyDocument = R"json([
 {"insert":"回复也用编辑器写："},{"insert":"加粗","attributes":{"bold":true}},
 {"insert":"，"},{"insert":"蓝色","attributes":{"color":"#1e88e5"}},{"insert":"。\n"},
 {"insert":{"pelorand-dice":"{\"count\":3,\"faces\":6}"}},
 {"insert":"\n"},
 {"insert":{"pelorand-card-link":"{\"title\":\"\",\"href\":\"http://{forum}/62810007.html\",\"target\":\"_blank\"}"}},
 {"insert":"\n"}
])json";

// Runs one document through the whole sending path. A voteId is handed on to the exporter; the
// reply passes nullopt because its document has no poll. Both attachments are supplied for either
// document, although only the post has placeholders for them.
std::string exportDocument(const char* document, std::optional<int> voteId)
{
    ComposerAttachment image;
    // The id repeats the attachmentId of the image placeholder in kPostDocument, and localPath
    // repeats its sourceUrl. Change them together, or the attachment no longer describes the
    // picture in the document. The video's id is tied to its placeholder in the same way.
    image.id = QStringLiteral("image-attachment-1");
    image.uploadState = ComposerUploadState::uploaded;
    image.localPath = QStringLiteral("C:\\Users\\demo\\Pictures\\stage.png");
    image.remoteUrl = QStringLiteral("http://{pic}/gen/png/w_960_h_540");
    ComposerAttachment video;
    video.id = QStringLiteral("video-attachment-2");
    video.type = ComposerAttachmentType::video;
    video.uploadState = ComposerUploadState::uploaded;
    video.remoteUrl = QStringLiteral("http://{video}/video/clip.mp4");
    video.thumbnailUrl = QStringLiteral("http://{video}/video/clip-cover.jpg");
    // Fixed rolls keep the demo the same on every start.
    int roll = 0;
    // The roller captures roll by reference, so the processors must not be used after this
    // function returns. Successive calls with six faces give 2, 3, 4, 5, 6, 1: the counter is
    // raised first, then reduced modulo faces and shifted into 1 to faces. The counter starts at 0
    // for each document, so the rolls of the reply do not depend on whether the post was exported
    // before. A faces value of 0 would divide by zero.
    const CompositePreSendDeltaPostProcessor processors(
        {std::make_shared<DiceRollDeltaPostProcessor>(
             [&roll](int faces) { return ++roll % faces + 1; }),
         std::make_shared<ImageSourceDeltaPostProcessor>()});
    const QuillDelta processed =
        processors.process(QuillDelta::fromJsonString(QString::fromUtf8(document)),
                           {ComposerDeltaPostProcessStage::submit, {image, video}});
    // toStdString makes a UTF-8 copy, so the returned text does not depend on the local delta or
    // exporter.
    return HtmlExportService()
        .buildNormalizedRichTextDocument(processed, voteId)
        .toHtml()
        .toStdString();
}

} // namespace

const char* demoComposerPostHtml()
{
    // The string has to be static because the caller gets a bare pointer into it; with a local
    // string the pointer would dangle on return. It is const, so the pointer stays valid between
    // calls. The poll id comes from FakeVoteState, the state behind the fake vote routes, rather
    // than from a number repeated here.
    static const std::string html =
        exportDocument(kPostDocument, int(FakeVoteState::multiplePollId));
    return html.c_str();
}

const char* demoComposerReplyHtml()
{
    static const std::string html = exportDocument(kReplyDocument, std::nullopt);
    return html.c_str();
}
