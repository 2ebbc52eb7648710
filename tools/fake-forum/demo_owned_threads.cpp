/*
 * Supplies the threads that belong to the demo account and connects them to the fake composer and
 * board list. Some start as Delta documents and run through the program's exporters; others are
 * fixed HTML in the dialects of other editors. demoOwnedThreads turns both tables into composer
 * threads after putting the real hosts into the placeholders. registerDemoOwnedThreads sets up
 * serving first, then the title check, and adds the threads last. demoAccountAuthor gives the
 * author under whom they are served.
 */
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

// In a Delta, line formats such as header and list sit on the newline after the text. The strings
// are raw, so \n reaches the JSON parser as an escape. An embed holds a second JSON text inside a
// string, which is why a line break in the details body needs \\n: the outer parse leaves \n, and
// the inner one makes the line break.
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

// Threads of the demo account written elsewhere: by the forum's web editor (its dialect only,
// no post HTML) and by an older client (post HTML of its own), with lists holding pictures,
// pictures at addresses without a scheme, lines broken by br and tables. "{img}" stands for the
// demo image host.
struct ForeignThread {
    const char* title;
    const char* webHtml;
    const char* postHtml;
};

// Each entry fills only one of the two HTML fields, so a reader of these threads has to cope with
// either one being empty.
const ForeignThread kForeignThreads[] = {
    {"网页版写的攻略（可编辑）",
     R"html(<h2 class="slate-h2" style="font-weight:bold;margin-top:20px;margin-bottom:0;font-size:18px">打法步骤</h2><ol class="slate-ol"><li class="slate-li"><p>第一步：清小怪</p><div class="slate-image" style="margin:0 auto"><img data-origin="http://{img}/demo/stage-31-640x360.png" src="http://{img}/demo/stage-31-640x360.png" /></div></li><li class="slate-li"><p>第二步：打首领</p><div class="slate-image" style="margin:0 auto"><img data-origin="http://{img}/demo/stage-32-640x360.png" src="http://{img}/demo/stage-32-640x360.png" /></div></li><li class="slate-li"><p>第三步：领奖励</p></li></ol><p>队伍配置：<br>主C 一位<br>辅助 两位</p><div class="slate-image" style="margin:0 auto"><img data-origin="//{img}/demo/stage-33-640x360.png" src="//{img}/demo/stage-33-640x360.png" /></div><p>网页版写的帖子到这里结束。</p>)html",
     ""},
    {"旧版客户端写的表格帖（可编辑）", "",
     R"html(<p>各角色等级：</p><table><tr><th>名字</th><th>等级</th></tr><tr><td>甲</td><td>80</td></tr><tr><td>乙</td><td>75</td></tr></table><ul><li><p>要点一</p><p>补充说明</p></li><li><p>要点二</p><img src="http://{img}/demo/stage-34-640x360.png"></li></ul><p>看图<img src="//{img}/demo/stage-35-640x360.png"> 之后的文字</p>)html"},
};

} // namespace

FakeThreadAuthor demoAccountAuthor(const QString& domain)
{
    // The first author field is the part of the cookie value before the first "|", or the whole
    // value if there is none. Taking it from there keeps the author in step with the account that
    // the passport site logs in.
    const QString cookie = FakePassportSite::userCookieValue;
    return FakeThreadAuthor{cookie.section(QLatin1Char('|'), 0, 0), QStringLiteral("2468135700001"),
                            QStringLiteral("演示账号"),
                            QStringLiteral("http://img.%1/demo/avatar-9.png").arg(domain)};
}

QList<FakeComposerState::Thread> demoOwnedThreads(const QString& domain)
{
    QList<FakeComposerState::Thread> threads;
    for (const OwnedThread& owned : kOwnedThreads) {
        // The placeholders are replaced in the raw text, before parsing. This also reaches
        // addresses inside the nested JSON strings, which are plain string values once the
        // document is parsed.
        const QString document =
            QString::fromUtf8(owned.document)
                .replace(QStringLiteral("{img}"), QStringLiteral("img.") + domain)
                .replace(QStringLiteral("{domain}"), domain);
        // Both exporters and toHtml below work from this one normalized body, so the content,
        // htmlV3 and jsonV3 of a thread describe the same text.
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
        threads.append(thread);
    }
    for (const ForeignThread& foreign : kForeignThreads) {
        // Replaces only {img}, the one placeholder the foreign texts use. A {domain} added to them
        // would stay in the text as it is.
        const auto fill = [&domain](const char* text) {
            return QString::fromUtf8(text).replace(QStringLiteral("{img}"),
                                                   QStringLiteral("img.") + domain);
        };
        FakeComposerState::Thread thread;
        thread.title = QString::fromUtf8(foreign.title);
        thread.content = fill(foreign.webHtml);
        // These threads carry no structured document, so jsonV3 is an empty object and editing has
        // to start from HTML. Their zone and tags keep the defaults of the Thread type.
        thread.format = Json{{"htmlV3", json::toStd(fill(foreign.postHtml))},
                             {"jsonV3", Json::object()},
                             {"imgList", Json::array()},
                             {"videoInfo", Json{{"extra", 1}}}};
        thread.visibleRange = QStringLiteral("ALL_SEE");
        threads.append(thread);
    }
    return threads;
}

void registerDemoOwnedThreads(FakeForumServer& server, const QString& domain,
                              const std::shared_ptr<FakeComposerState>& composer,
                              const std::shared_ptr<FakeThreadListState>& list)
{
    serveComposedThreads(server, domain, composer, list, demoAccountAuthor(domain));
    // A title holding "敏感词" is refused as the forum refuses a thread, to show a failed send.
    composer->screenThread =
        [](const FakeComposerState::Thread& thread) -> std::optional<FakeHttpResponse> {
        // Returning nullopt lets the thread pass. Otherwise the refusal travels in the JSON body,
        // as code 0 with a message for the user.
        if (!thread.title.contains(QStringLiteral("敏感词"))) {
            return std::nullopt;
        }
        return FakeHttpResponse::json(
            nlohmann::ordered_json{{"code", 0}, {"msg", "标题含有敏感词，请修改后再发送。"}});
    };
    // Added last, once serving and the title check are in place. None of the demo titles contains
    // the refused word.
    for (const FakeComposerState::Thread& thread : demoOwnedThreads(domain)) {
        composer->addThread(thread);
    }
}
