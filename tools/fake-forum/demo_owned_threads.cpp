#include "demo_owned_threads.h"

#include "models/composer/quill_delta.h"
#include "services/composer/content_export_service.h"
#include "services/composer/html_export_service.h"
#include "services/composer/json_v3_export_service.h"
#include "support/fake_composed_threads.h"
#include "support/fake_composer_routes.h"
#include "support/fake_passport_site.h"

namespace {

struct OwnedThread {
    const char* title;
    // The composer document; "{img}" stands for the demo image host.
    const char* document;
    qint64 zoneId;
    const char* tagIdList;
    const char* visibleRange;
};

const OwnedThread kOwnedThreads[] = {
    {"我的配队笔记（可编辑）",
     R"json([
 {"insert":"配队笔记"},{"insert":"\n","attributes":{"header":2}},
 {"insert":"这是演示账号自己发的帖子，可以在帖子页用"},
 {"insert":"编辑内容","attributes":{"bold":true}},{"insert":"改写。\n"},
 {"insert":"主C"},{"insert":"\n","attributes":{"list":"bullet"}},
 {"insert":"暴击优先"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},
 {"insert":"辅助"},{"insert":"\n","attributes":{"list":"bullet"}},
 {"insert":{"pelorand-image-placeholder":"{\"attachmentId\":\"image-attachment-1\",\"label\":\"截图\",\"caption\":null,\"sourceUrl\":\"http://{img}/demo/stage-31-640x360.png\"}"}},
 {"insert":"\n"},
 {"insert":{"pelorand-details":"{\"summary\":\"展开看细节\",\"bodyDeltaJson\":[{\"insert\":\"速度\"},{\"insert\":\"134\",\"attributes\":{\"color\":\"#e53935\"}},{\"insert\":\"起步。\\n\"}],\"initiallyExpanded\":false}"}},
 {"insert":"\n最后一行，居中"},{"insert":"\n","attributes":{"align":"center"}}
])json",
     0, "", "ALL_SEE"},
    {"只给自己看的剧场草稿",
     R"json([
 {"insert":"剧场区的草稿，仅自己可见。\n"},
 {"insert":"第一幕"},{"insert":"\n","attributes":{"list":"ordered"}},
 {"insert":"第二幕"},{"insert":"\n","attributes":{"list":"ordered"}},
 {"insert":"链接","attributes":{"link":"http://bbs.{domain}/62810001.html"}},{"insert":"\n"}
])json",
     253, "50771,", "SELF_SEE"},
};

} // namespace

FakeThreadAuthor demoAccountAuthor(const QString& domain)
{
    const QString cookie = FakePassportSite::userCookieValue;
    return FakeThreadAuthor{cookie.section(QLatin1Char('|'), 0, 0), QStringLiteral("2468135700001"),
                            QStringLiteral("演示账号"),
                            QStringLiteral("http://img.%1/demo/avatar-9.png").arg(domain)};
}

void registerDemoOwnedThreads(FakeForumServer& server, const QString& domain,
                              const std::shared_ptr<FakeComposerState>& composer,
                              const std::shared_ptr<FakeThreadListState>& list)
{
    serveComposedThreads(server, domain, composer, list, demoAccountAuthor(domain));
    // A title holding "敏感词" is refused as the forum refuses a thread, to show a failed send.
    composer->screenThread =
        [](const FakeComposerState::Thread& thread) -> std::optional<FakeHttpResponse> {
        if (!thread.title.contains(QStringLiteral("敏感词"))) {
            return std::nullopt;
        }
        return FakeHttpResponse::json(
            nlohmann::ordered_json{{"code", 0}, {"msg", "标题含有敏感词，请修改后再发送。"}});
    };
    for (const OwnedThread& owned : kOwnedThreads) {
        const QString document =
            QString::fromUtf8(owned.document)
                .replace(QStringLiteral("{img}"), QStringLiteral("img.") + domain)
                .replace(QStringLiteral("{domain}"), domain);
        const auto body = HtmlExportService().buildNormalizedRichTextDocument(
            QuillDelta::fromJsonString(document));
        FakeComposerState::Thread thread;
        thread.title = QString::fromUtf8(owned.title);
        thread.content = ContentExportService().exportDocument(body);
        thread.format = Json{{"htmlV3", json::toStd(body.toHtml())},
                             {"jsonV3", JsonV3ExportService().exportDocumentMap(body)},
                             {"imgList", Json::array()},
                             {"videoInfo", Json{{"extra", 1}}}};
        thread.zoneId = owned.zoneId;
        thread.tagIdList = QString::fromLatin1(owned.tagIdList);
        thread.visibleRange = QString::fromLatin1(owned.visibleRange);
        composer->addThread(thread);
    }
}
